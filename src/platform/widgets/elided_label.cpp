// Painting a label's text shortened to its width.
#include "elided_label.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace zk {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

bool ElidedLabel::text_fits() const {
    return fontMetrics().horizontalAdvance(text()) <= contentsRect().width() - 2 * margin();
}

// Never wider than a few characters: a long text must not widen the window.
QSize ElidedLabel::minimumSizeHint() const {
    QSize hint = QLabel::minimumSizeHint();
    hint.setWidth(std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM"))));
    return hint;
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    if (text_fits()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event); // the frame, if any
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shown, foregroundRole());
}

} // namespace zk

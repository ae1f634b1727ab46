// The frame window and its background.
#include "setup/widgets/setup_frame.h"

#include "setup/installer.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace zk {

SetupFrame::SetupFrame(Installer& installer, QWidget* parent)
    : QWidget(parent), installer_(installer),
      logo_(QImage(QStringLiteral(":/setup/images/logo.png"))
                .convertToFormat(QImage::Format_RGB32)),
      mask_(QImage(QStringLiteral(":/setup/images/logo_mask.png"))
                .convertToFormat(QImage::Format_RGB32)) {
    setWindowTitle(tr("Zandrik Setup"));
    setObjectName(QStringLiteral("setup_frame"));
    // A first guess before any frame is known; fit_to_frame corrects it.
    setGeometry(SETUP_FRAME_RECT);
    // The background covers every pixel; nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SetupFrame::fit_to_frame() {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (frame == fitted_frame_)
        return;
    fitted_frame_ = frame;
    setGeometry(SETUP_FRAME_RECT.marginsRemoved(frame));
}

void SetupFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fit_to_frame();
}

void SetupFrame::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (isVisible())
        fit_to_frame();
}

void SetupFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible())
        fit_to_frame();
}

void SetupFrame::post_install() {
    QTimer::singleShot(0, this, &SetupFrame::run_install);
}

void SetupFrame::run_install() {
    installed_ = installer_.run_install();
    close();
}

QPoint SetupFrame::place_dialog(const QSize& size) const {
    const int x = std::max(0, (width() - size.width()) / 2);
    const int below_logo = logo_.height();
    const int y = std::max(0, below_logo + (height() - below_logo - size.height()) / 2);
    return mapToGlobal(QPoint(x, std::min(y, std::max(0, height() - size.height()))));
}

void SetupFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // 256 bands from blue at the top to black; a short window shows only
    // the upper, bluer ones.
    const int band = height() / 256 + 1;
    for (int i = 0; i < 256; ++i)
        painter.fillRect(0, i * band, width(), band, QColor(0, 0, 255 - i));
    // The logo through its mask: the mask blacks out the logo's shape (AND),
    // then the logo, black around its shape, is laid into it (OR).
    const QRect logo_rect(QPoint(0, 0), logo_.size());
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(logo_rect, mask_, QRect(QPoint(0, 0), logo_.size()));
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(logo_rect, logo_);
}

} // namespace zk

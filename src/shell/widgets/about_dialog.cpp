// The about box, placed control by control from its template.
#include "about_dialog.h"
#include "platform/widgets/right_to_left.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace zk {

namespace {

// The template, in dialog units.
constexpr int dialog_width = 239;
constexpr int dialog_height = 114;
constexpr int text_margin = 4; // room kept free at the right edge

// Where the picture goes and how large it is, in pixels.
constexpr int picture_x = 16;
constexpr int picture_y = 20;
constexpr int picture_width = 119;
constexpr int picture_height = 85;

const QString picture_resource = QStringLiteral(":/icons/about.svg");

} // namespace

AboutDialog::AboutDialog(const QString& version, const QString& sockets_description,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("About Zandrik"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // The platform's dialog base units: the mean width of the letters
    // (rounded half up) and the line height of the dialog font.
    const QFontMetrics metrics(font());
    const int letters_width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    unit_x_ = std::max(1, (letters_width / 26 + 1) / 2);
    unit_y_ = std::max(1, metrics.height());

    add_label(tr("Zandrik (tm) - TALK for Linux"), 101, 10, 110, 8);
    QLabel* version_caption = add_label(tr("Version"), 101, 25, 31, 8);
    QLabel* version_label = add_label(version, 127, 25, 110, 8);
    // Keep a blank's width after "Version" when the font runs wide.
    const int version_left =
        std::max(version_label->x(), version_caption->x() +
                                         version_caption->sizeHint().width() + unit_x_);
    const int right_edge = to_pixels(0, 0, dialog_width, 0).width() - text_margin;
    version_label->setGeometry(version_left, version_label->y(),
                               std::min(version_label->width(), right_edge - version_left),
                               version_label->height());
    version_label->setObjectName(QString::number(version_id));
    // The caption ends where the version begins (the template's overlap).
    version_caption->resize(std::min(version_caption->width(), version_left - version_caption->x()),
                            version_caption->height());
    add_label(tr("Written for Linux"), 101, 39, 80, 10);
    add_label(tr("Free to use and share."), 101, 52, 89, 17, true);
    add_label(tr("Sockets:"), 56, 72, 36, 8);
    QLabel* winsock = add_label(sockets_description, 101, 72, 126, 41, true);
    winsock->setObjectName(QString::number(winsock_id));

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QString::number(ok_id));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    QRect ok_rect = to_pixels(16, 95, 24, 14);
    // The desktop style may need more room for a button than the template gave.
    ok_rect.setWidth(std::max(ok_rect.width(), ok->sizeHint().width()));
    ok->setGeometry(ok_rect);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(to_pixels(0, 0, dialog_width, dialog_height).size());
    mirror_placed_children(*this);

    QImageReader reader(picture_resource);
    const qreal ratio = devicePixelRatioF();
    reader.setScaledSize(QSize(qRound(picture_width * ratio), qRound(picture_height * ratio)));
    picture_ = QPixmap::fromImage(reader.read());
    picture_.setDevicePixelRatio(ratio);

    centre();
    ok->setFocus();
}

QRect AboutDialog::to_pixels(int x, int y, int width, int height) const {
    return QRect(x * unit_x_ / 4, y * unit_y_ / 8, width * unit_x_ / 4, height * unit_y_ / 8);
}

QLabel* AboutDialog::add_label(const QString& text, int x, int y, int width, int height,
                               bool wraps) {
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(wraps);
    QRect area = to_pixels(x, y, width, height);
    const int right_edge = to_pixels(0, 0, dialog_width, 0).width() - text_margin;
    if (wraps) {
        // Take the lines the text needs, within the template's height.
        area.setWidth(std::min(area.width(), right_edge - area.left()));
    } else {
        // Desktop fonts run wider than the template's: let a one-line text
        // reach the dialog's edge rather than be cut.
        const int needed = label->sizeHint().width();
        area.setWidth(std::min(std::max(area.width(), needed), right_edge - area.left()));
        area.setHeight(std::max(area.height(), label->sizeHint().height()));
        // A longer translation than the edge allows takes a second line.
        if (needed > area.width()) {
            label->setWordWrap(true);
            area.setHeight(label->heightForWidth(area.width()));
        }
    }
    label->setGeometry(area);
    return label;
}

void AboutDialog::centre() {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QSize size = to_pixels(0, 0, dialog_width, dialog_height).size();
    QRect over;
    if (owner && owner->isVisible() && !owner->isMinimized()) {
        over = owner->frameGeometry();
    } else {
        const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        over = screen->availableGeometry();
    }
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(over.center());
    move(placed.topLeft());
}

void AboutDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(
        placed_for_direction(*this, QRect(picture_x, picture_y, picture_width, picture_height)),
        picture_);
}

} // namespace zk

// The window style dialog: the samples and their layout, the font and the
// palette, and "Set &Defaults", which writes the defaults in their order.
#include "window_style_dialog.h"

#include "config/settings.h"
#include "config/system_palette.h"
#include "platform/help.h"
#include "platform/widgets/dialog_units.h"
#include "platform/widgets/right_to_left.h"
#include "session/widgets/pane_style.h"

#include <QFontDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <vector>

namespace zk {

namespace {

// The dialog's help page, under its template number.
constexpr unsigned window_style_help_context = 0x20000 + 3669;

// The template, in dialog units: the sample area on top, the three style
// buttons under it, a line, and the four closing buttons at the bottom.
constexpr int template_width = 205;
constexpr int template_height = 78;
constexpr int margin = 5;
constexpr int sample_top = 5;
constexpr int sample_height = 36;
constexpr int style_row_y = 45;
constexpr int line_y = 60;
constexpr int closing_row_y = 63;
constexpr int button_height = 12;
constexpr int button_gap = 5;

// One button of a row. The text is stored untranslated: QT_TRANSLATE_NOOP only marks it under the
// dialog's context, and tr() in lay_out looks it up there.
struct ButtonRow {
    int id;
    const char* text;
    int width; // dialog units
};
// The widths fill the template exactly: 5 + 70 + 5 + 60 + 5 + 55 + 5 = 205. lay_out connects these
// buttons by index, so a new order here needs the same change there.
constexpr ButtonRow style_buttons[] = {
    {WindowStyleDialog::switch_id,
     QT_TRANSLATE_NOOP("zk::WindowStyleDialog", "&Switch orientation"), 70},
    {WindowStyleDialog::font_id, QT_TRANSLATE_NOOP("zk::WindowStyleDialog", "Choose &font..."), 60},
    {WindowStyleDialog::edit_colors_id, QT_TRANSLATE_NOOP("zk::WindowStyleDialog", "&Edit colors"),
     55},
};
// lay_out assigns apply_, defaults_, cancel_ and help_button_ from this order by index.
constexpr ButtonRow closing_buttons[] = {
    {WindowStyleDialog::apply_id, QT_TRANSLATE_NOOP("zk::WindowStyleDialog", "&Apply"), 45},
    {WindowStyleDialog::defaults_id, QT_TRANSLATE_NOOP("zk::WindowStyleDialog", "Set &Defaults"),
     50},
    {WindowStyleDialog::cancel_id, QT_TRANSLATE_NOOP("zk::WindowStyleDialog", "&Cancel"), 40},
    {WindowStyleDialog::help_id, QT_TRANSLATE_NOOP("zk::WindowStyleDialog", "&Help"), 45},
};

std::optional<QFont> default_choose_font(QWidget* parent, const QFont& initial) {
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, with_style_name(initial), parent);
    return chosen ? std::optional<QFont>(font) : std::nullopt;
}

QLabel* sample(const QString& text, int id, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks go to the dialog
    return label;
}

} // namespace

WindowStyleDialog::WindowStyleDialog(COLORREF their_text_color, COLORREF their_back_color,
                                     COLORREF my_text_color, COLORREF my_back_color,
                                     const LogFont& font, bool side_by_side, QWidget* owner,
                                     bool for_window)
    : QDialog(owner), choose_font(default_choose_font), their_text_color_(their_text_color),
      their_back_color_(their_back_color), my_text_color_(my_text_color),
      my_back_color_(my_back_color), font_(font), side_by_side_(side_by_side),
      for_window_(for_window) {
    setWindowTitle(tr("Window Style"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // lay_out comes first because it creates the labels that show_sample_style colours and the
    // area whose geometry lay_out_samples reads.
    lay_out();
    if (!for_window_)
        apply_->setEnabled(false);
    show_sample_style();
    lay_out_samples();
    centre();
}

WindowStyleDialog::~WindowStyleDialog() = default;

void WindowStyleDialog::lay_out() {
    // The base class is named because this class's own font() hides QWidget's and returns the
    // LogFont being edited.
    const DialogUnits units(QDialog::font());
    const int gap = units.width(button_gap);
    const int height = std::max(units.height(button_height), QPushButton().sizeHint().height());

    // Each row of buttons, left to right, each as wide as its template or its text.
    int widest_row = 0;
    // Places one row and appends its buttons to made in table order. A translated text wider than
    // the template widens its button and pushes the later ones right.
    auto place_row = [&](const auto& rows, int top, std::vector<QPushButton*>& made) {
        int left = units.width(margin);
        for (const ButtonRow& row : rows) {
            auto* button = new QPushButton(tr(row.text), this);
            button->setObjectName(QString::number(row.id));
            button->setAutoDefault(false);
            const int width = std::max(units.width(row.width), button->sizeHint().width());
            button->setGeometry(left, top, width, height);
            left += width + gap;
            made.push_back(button);
        }
        // After the loop left is one gap past the last button, so that gap is swapped for the
        // right margin. With margin and gap of 10 and widths of 100 and 80, left ends at 210 and
        // the row needs 210.
        widest_row = std::max(widest_row, left - gap + units.width(margin));
    };
    const int style_top = units.height(style_row_y);
    std::vector<QPushButton*> style_row;
    place_row(style_buttons, style_top, style_row);
    // With buttons of the template height the two sides agree: 45 + 12 + 3 = 60 for the line, 60 +
    // 3 = 63 for the closing row. Taller buttons push the line, the closing row and the bottom
    // edge down instead of overlapping.
    const int line_top = std::max(units.height(line_y), style_top + height + units.height(3));
    const int closing_top = std::max(units.height(closing_row_y), line_top + units.height(3));
    std::vector<QPushButton*> closing_row;
    place_row(closing_buttons, closing_top, closing_row);
    apply_ = closing_row[0];
    defaults_ = closing_row[1];
    cancel_ = closing_row[2];
    help_button_ = closing_row[3];
    // Opened without a talk window, no button is the default, as auto-default is off for each of
    // them.
    apply_->setDefault(for_window_);

    const int width = std::max(units.width(template_width), widest_row);
    sample_area_ = new QFrame(this);
    sample_area_->setObjectName(QString::number(sample_area_id));
    sample_area_->setFrameShape(QFrame::Box);
    sample_area_->setAttribute(Qt::WA_TransparentForMouseEvents);
    sample_area_->setGeometry(units.width(margin), units.height(sample_top),
                              width - 2 * units.width(margin), units.height(sample_height));
    sample_area_->lower();
    local_sample_ = sample(tr("A sample of local text"), local_sample_id, this);
    remote_sample_ = sample(tr("A sample of remote text"), remote_sample_id, this);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(units.width(margin), line_top, width - 2 * units.width(margin), 2);

    setFixedSize(width, std::max(units.height(template_height),
                                 closing_top + height + units.height(3)));
    // The samples still have no place here; lay_out_samples turns their rectangles for the
    // direction itself.
    mirror_placed_children(*this);

    connect(style_row[0], &QPushButton::clicked, this, [this] { switch_orientation(); });
    connect(style_row[1], &QPushButton::clicked, this, [this] { pick_font(); });
    connect(style_row[2], &QPushButton::clicked, this, [this] { toggle_colors(); });
    // Apply writes no settings; it only ends the dialog with OK, and the opener reads the choices
    // through the getters.
    connect(apply_, &QPushButton::clicked, this, &WindowStyleDialog::accept);
    connect(defaults_, &QPushButton::clicked, this, [this] { set_defaults(); });
    connect(cancel_, &QPushButton::clicked, this, &WindowStyleDialog::reject);
    connect(help_button_, &QPushButton::clicked, this, [this] { show_help(); });
}

// The sample rectangles by the orientation: the local sample on the left
// or on top, four pixels inside the area and one pixel off its middle.
void WindowStyleDialog::lay_out_samples() {
    const QRect area = sample_area_->geometry();
    const int x0 = area.left(), y0 = area.top();
    const int x1 = area.left() + area.width(), y1 = area.top() + area.height();
    const int mx = x0 + (x1 - x0) / 2;
    const int my = y0 + (y1 - y0) / 2;
    // Takes right and bottom as exclusive edges. QRect's two-corner constructor includes the
    // second corner, hence the - 1: span(4, 4, 10, 10) is 6 pixels wide and high.
    auto span = [](int left, int top, int right, int bottom) {
        return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    };
    // For an area from x0 = 10 to x1 = 310 the middle is 160: the local sample covers 14 to 158
    // and the remote one 161 to 305, each 145 wide.
    if (side_by_side_) {
        local_rect_ = span(x0 + 4, y0 + 4, mx - 1, y1 - 4);
        remote_rect_ = span(mx + 1, y0 + 4, x1 - 4, y1 - 4);
    } else {
        local_rect_ = span(x0 + 4, y0 + 4, x1 - 4, my - 1);
        remote_rect_ = span(x0 + 4, my + 1, x1 - 4, y1 - 4);
    }
    // local_rect_ and remote_rect_ stay in left-to-right coordinates; only the placed widgets and
    // the drawing are turned. mousePressEvent relies on this when it turns the click point back.
    local_sample_->setGeometry(placed_for_direction(*this, local_rect_));
    remote_sample_->setGeometry(placed_for_direction(*this, remote_rect_));
    // The dotted frame around the selected sample is painted by the dialog, so it has to be
    // redrawn at the new place.
    update();
}

void WindowStyleDialog::show_sample_style() {
    const QFont shown = to_qfont(font_);
    struct Sample {
        QLabel* label;
        COLORREF text, back;
    };
    // "My" colours belong to the local sample and "their" colours to the remote one; set_color
    // follows the same pairing.
    for (const Sample& s : {Sample{local_sample_, my_text_color_, my_back_color_},
                            Sample{remote_sample_, their_text_color_, their_back_color_}}) {
        QPalette palette = s.label->palette();
        // All three groups are set, or the sample would change colour when the dialog loses focus
        // or is disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Window, to_qcolor(s.back));
            palette.setColor(group, QPalette::WindowText, to_qcolor(s.text));
        }
        s.label->setPalette(palette);
        s.label->setFont(shown);
    }
}

void WindowStyleDialog::switch_orientation() {
    side_by_side_ = !side_by_side_;
    lay_out_samples();
}

void WindowStyleDialog::pick_font() {
    // An empty result means the choice was cancelled, and the font stays as it was.
    const std::optional<QFont> chosen = choose_font(this, to_qfont(font_));
    if (!chosen)
        return;
    font_ = to_log_font(*chosen, desktop().dots_per_inch_y());
    show_sample_style();
}

// Opens or closes the palette: the closing buttons move down or back up by
// the palette and its two lines of help, and the dialog grows or shrinks
// by as much.
void WindowStyleDialog::toggle_colors() {
    const int tm = fontMetrics().height();
    // The palette is ten cells wide with 3 pixels free on each side, and its cells are square. A
    // dialog 410 wide gives w = (410 - 6) / 10 = 40.
    const int w = (width() - 6) / 10;
    // Read before the buttons move, so on opening the palette takes the place of the closing row.
    // On closing this is the lowered position, so palette_rect_ has no use until the next opening;
    // painting and clicks test editing_colors_ first.
    const int top = apply_->y();
    palette_rect_ = QRect(QPoint(3, top), QPoint(width() - 3 - 1, top + 2 * w - 1));
    // Two text lines, two rows of cells and 12 pixels of spacing: with tm = 16 and w = 40 that is
    // 32 + 80 + 12 = 124. Closing computes it again, so the buttons return to their old place only
    // if the dialog's width and font height are unchanged.
    int d = 2 * tm + 2 * w + 12;
    if (editing_colors_)
        d = -d;
    for (QPushButton* button : {apply_, cancel_, defaults_, help_button_})
        button->move(button->x(), button->y() + d);
    setFixedSize(width(), height() + d);
    editing_colors_ = !editing_colors_;
    centre();
    update();
}

// Cells run left to right, ten to a row: entry 13 is column 3 of row 1, so with 40-pixel cells it
// starts 120 right of and 40 below the palette's corner. The result is not turned for
// right-to-left layouts; paintEvent does that.
QRect WindowStyleDialog::palette_cell(int entry) const {
    const int cell_width = palette_rect_.width() / 10;
    const int cell_height = palette_rect_.height() / 2;
    return QRect(palette_rect_.left() + (entry % 10) * cell_width,
                 palette_rect_.top() + (entry / 10) * cell_height, cell_width, cell_height);
}

void WindowStyleDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (!editing_colors_)
        return;
    QPainter painter(this);
    // A dotted frame one pixel outside the selected sample.
    const QRect selected = local_selected_ ? local_rect_ : remote_rect_;
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen reaches one pixel past the right and bottom edges already, so
    // only the left and top edges are moved out. The frame must stay outside the sample, since a
    // child label paints over its parent.
    painter.drawRect(placed_for_direction(*this, selected.adjusted(-1, -1, 0, 0)));

    painter.setPen(QPen(Qt::black, 1));
    for (int entry = 0; entry < SYSTEM_PALETTE_SIZE; ++entry) {
        const QRect cell = placed_for_direction(*this, palette_cell(entry));
        painter.setBrush(to_qcolor(palette_index(entry)));
        // Shrunk by one for the same reason, which keeps each outline inside its own cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    painter.setPen(palette().color(QPalette::WindowText));
    const int tm = fontMetrics().height();
    const int below = palette_rect_.top() + palette_rect_.height();
    painter.drawText(QRect(0, below + 5, width(), tm), Qt::AlignHCenter | Qt::AlignTop,
                     tr("Left click = Set text color"));
    painter.drawText(QRect(0, below + tm + 7, width(), tm), Qt::AlignHCenter | Qt::AlignTop,
                     tr("Right click = Set background color"));
}

void WindowStyleDialog::mousePressEvent(QMouseEvent* event) {
    if (!editing_colors_)
        return;
    // The point is turned back to left-to-right coordinates to match the stored rectangles.
    const QPoint point = left_to_right_point(*this, event->position().toPoint());
    const bool left = event->button() == Qt::LeftButton;
    // A left click on the sample that is already selected matches neither test and is dropped by
    // the palette check below.
    if (left && local_selected_ && remote_rect_.contains(point)) {
        local_selected_ = false;
        update();
        return;
    }
    if (left && !local_selected_ && local_rect_.contains(point)) {
        local_selected_ = true;
        update();
        return;
    }
    if (!palette_rect_.contains(point) || (!left && event->button() != Qt::RightButton))
        return;
    // Reverses palette_cell: a point 125 right and 45 down in 40-pixel cells gives column 3, row
    // 1, entry 13. The max keeps a tiny palette from dividing by zero.
    const int row = (point.y() - palette_rect_.top()) / std::max(1, palette_rect_.height() / 2);
    const int column = (point.x() - palette_rect_.left()) / std::max(1, palette_rect_.width() / 10);
    // A palette 404 wide has 4 pixels left over after ten 40-pixel cells. Without this test they
    // would count as column 10, and in the first row that would pick entry 10, the start of the
    // second row.
    if (row > 1 || column > 9)
        return; // the few pixels past the last whole cell
    set_color(left, row * 10 + column);
}

void WindowStyleDialog::set_color(bool text, int entry) {
    // The same palette_index value that painted the cell is stored, so the sample takes the colour
    // that was clicked.
    const COLORREF color = palette_index(entry);
    if (local_selected_)
        (text ? my_text_color_ : my_back_color_) = color;
    else
        (text ? their_text_color_ : their_back_color_) = color;
    show_sample_style();
}

// The choices become the program's defaults, written in their order; the
// dialog then ends with OK, so a talk window that opened it takes them too.
void WindowStyleDialog::set_defaults() {
    // Settings are written only here, so Cancel leaves the defaults as they were.
    write_talk_font(font_);
    write_orientation(side_by_side_);
    write_color(SettingKey::TheirBackColor, their_back_color_);
    write_color(SettingKey::MyBackColor, my_back_color_);
    write_color(SettingKey::TheirTextColor, their_text_color_);
    write_color(SettingKey::MyTextColor, my_text_color_);
    accept();
}

void WindowStyleDialog::centre() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Before the dialog is shown its frame size may not be known yet, so the larger of the frame
    // and the bare size is centred.
    QRect placed(QPoint(0, 0), frameGeometry().size().expandedTo(size()));
    placed.moveCenter(screen->geometry().center());
    move(placed.topLeft());
}

void WindowStyleDialog::show_help() { help().show_help(window_style_help_context); }

} // namespace zk

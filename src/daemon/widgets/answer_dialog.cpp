// The answer list, placed control by control from its template.
#include "answer_dialog.h"

#include "daemon/ring_presenter.h"
#include "platform/help.h"
#include "platform/printable_text.h"
#include "platform/widgets/bring_forward.h"
#include "platform/widgets/dialog_units.h"
#include "platform/widgets/right_to_left.h"
#include "platform/widgets/screen_placement.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <vector>

namespace zk {

namespace {

// The template, in dialog units.
constexpr int template_width = 204;
constexpr int template_height = 71;
constexpr int bottom_margin = 6;

// Dialogs without a help number of their own use 0x20000 plus their
// template number; the answer list's page is the one on answering calls.
constexpr unsigned answer_list_help_context = 0x20000 + 4000;

// The template's places: the list with the answering buttons centred
// under it, and Close and Help in a column at the right.
constexpr int margin = 6;
constexpr int heading_y = 4;
constexpr int list_x = 17;
constexpr int list_y = 16;
constexpr int list_width = 139;
constexpr int list_height = 36;
constexpr int column_gap = 8;     // between the list and the right column
constexpr int button_gap = 14;    // between the answering buttons
constexpr int row_gap = 3;        // between the list and the answering buttons
constexpr int column_y = 5;       // Close, then Help below it
constexpr int column_step = 17;
constexpr int button_width = 34;
constexpr int button_height = 14;

struct ButtonRow {
    int id;
    const char* text;
};
constexpr ButtonRow answer_rows[] = {
    {AnswerDialog::talk_id, QT_TRANSLATE_NOOP("zk::AnswerDialog", "&Talk")},
    {AnswerDialog::refuse_id, QT_TRANSLATE_NOOP("zk::AnswerDialog", "&Refuse")},
    {AnswerDialog::ignore_id, QT_TRANSLATE_NOOP("zk::AnswerDialog", "&Ignore")},
};
constexpr ButtonRow column_rows[] = {
    {AnswerDialog::close_id, QT_TRANSLATE_NOOP("zk::AnswerDialog", "&Close")},
    {AnswerDialog::help_id, QT_TRANSLATE_NOOP("zk::AnswerDialog", "&Help")},
};

// The outcome a button gives, for the three answering buttons.
RingOutcome outcome_of(int id) {
    switch (id) {
    case AnswerDialog::talk_id:
        return RingOutcome::Accepted;
    case AnswerDialog::refuse_id:
        return RingOutcome::Refused;
    default:
        return RingOutcome::Ignored;
    }
}

} // namespace

AnswerDialog::AnswerDialog(RingAnswerer& answerer, QWidget* parent)
    : QDialog(parent), answerer_(answerer) {
    setWindowTitle(tr("Answer"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    lay_out();
    for (Ring* ring : answerer_.ringing())
        append_line(*ring);
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    centre_on_screen(*this);
    list_->setFocus();
}

AnswerDialog::~AnswerDialog() = default;

void AnswerDialog::lay_out() {
    const DialogUnits units(font());

    // Every button is one size, the template's or what the texts need.
    QSize button_size = units.to_pixels(0, 0, button_width, button_height).size();
    std::vector<QPushButton*> answer_buttons;
    std::vector<QPushButton*> column_buttons;
    for (const ButtonRow& row : answer_rows)
        answer_buttons.push_back(add_button(row.id, tr(row.text)));
    for (const ButtonRow& row : column_rows)
        column_buttons.push_back(add_button(row.id, tr(row.text)));
    for (const QPushButton* button : answer_buttons)
        button_size = button_size.expandedTo(button->sizeHint());
    for (const QPushButton* button : column_buttons)
        button_size = button_size.expandedTo(button->sizeHint());

    auto* heading = new QLabel(this);
    heading->setTextFormat(Qt::PlainText);
    heading->setText(tr("You have talk requests from:"));
    heading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QRect heading_area = units.to_pixels(margin, heading_y, 0, 8);
    heading_area.setSize(heading_area.size().expandedTo(heading->sizeHint()));
    heading->setGeometry(heading_area);
    heading_ = heading;
    heading_base_ = heading_area;

    // The list is as wide as the template's, or as the row of buttons under it.
    const int row_width = 3 * button_size.width() + 2 * units.width(button_gap);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(list_id));
    list_->setAccessibleName(tr("Talk requests"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSortingEnabled(false);
    list_->setUniformItemSizes(true);
    list_->setTextElideMode(Qt::ElideMiddle);
    QRect list_area = units.to_pixels(list_x, list_y, list_width, list_height);
    list_area.setWidth(std::max(list_area.width(), row_width));
    // Below the heading even where the font runs tall.
    list_area.moveTop(std::max(list_area.top(), heading_area.bottom() + 1 + units.height(2)));
    list_->setGeometry(list_area);
    list_base_ = list_area;

    int left = list_area.center().x() + 1 - row_width / 2;
    const int row_top = list_area.bottom() + 1 + units.height(row_gap);
    for (QPushButton* button : answer_buttons) {
        button->setGeometry(QRect(QPoint(left, row_top), button_size));
        answer_base_.emplace_back(button, button->geometry());
        left += button_size.width() + units.width(button_gap);
    }
    const int column_left = list_area.right() + 1 + units.width(column_gap);
    int top = units.height(column_y);
    for (QPushButton* button : column_buttons) {
        button->setGeometry(QRect(QPoint(column_left, top), button_size));
        column_base_.emplace_back(button, button->geometry());
        top += std::max(units.height(column_step), button_size.height() + units.height(2));
    }
    column_buttons.front()->setDefault(true); // Close

    // The Help button's page is also on F1, as in the program's other windows.
    auto* help_key = new QShortcut(QKeySequence::HelpContents, this);
    connect(help_key, &QShortcut::activated, this, [this] { run_command(help_id); });

    const int width = std::max(units.width(template_width),
                               column_left + button_size.width() + units.width(margin));
    const int height = std::max(units.height(template_height),
                                row_top + button_size.height() + units.height(bottom_margin));
    base_size_ = QSize(width, height);
    setMinimumSize(base_size_);
    resize(base_size_);
}

void AnswerDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!list_ || base_size_.isEmpty())
        return;
    const int dx = std::max(0, width() - base_size_.width());
    const int dy = std::max(0, height() - base_size_.height());
    list_->setGeometry(list_base_.adjusted(0, 0, dx, dy));
    for (const auto& [button, place] : answer_base_)
        button->setGeometry(place.translated(dx / 2, dy));
    for (const auto& [button, place] : column_base_)
        button->setGeometry(place.translated(dx, 0));
    if (heading_)
        heading_->setGeometry(heading_base_);
    mirror_placed_children(*this);
}

QPushButton* AnswerDialog::add_button(int id, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(id));
    connect(button, &QPushButton::clicked, this, [this, id] { run_command(id); });
    return button;
}

void AnswerDialog::run_command(int id) {
    const QPointer<AnswerDialog> alive(this);
    ++answering_;
    if (id == close_id)
        close_list();
    else if (id == help_id)
        show_help();
    else
        answer(outcome_of(id));
    if (alive)
        --answering_;
}

void AnswerDialog::append_line(Ring& ring) {
    auto* item = new QListWidgetItem(printable_text(ring.caller_text()));
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(&ring)));
    list_->addItem(item);
}

Ring* AnswerDialog::ring_at(int row) const {
    const QListWidgetItem* item = list_->item(row);
    return item ? static_cast<Ring*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void AnswerDialog::add_ring(Ring& ring) {
    append_line(ring);
    if (list_->selectedItems().isEmpty())
        list_->setCurrentRow(0);
}

void AnswerDialog::remove_ring(Ring& ring) {
    bool selected_gone = false;
    for (int row = list_->count() - 1; row >= 0; --row) {
        if (ring_at(row) != &ring)
            continue;
        selected_gone = selected_gone || list_->item(row)->isSelected();
        delete list_->takeItem(row);
    }
    if (list_->count() == 0) {
        close_list();
        return;
    }
    // The selection does not move on to the next call: a second press of
    // the same button must not answer a call the user did not choose.
    if (selected_gone)
        list_->clearSelection();
}

void AnswerDialog::bring_forward() { zk::bring_forward(*this); }

void AnswerDialog::close_list() {
    if (closed_)
        return;
    closed_ = true;
    Q_EMIT closing();
    hide();
    if (answering_ > 0)
        deleteLater(); // a button of this list is still on the stack
    else
        delete this;
}

// Escape (and the title bar's close button): the list only hides.
void AnswerDialog::reject() { hide(); }

void AnswerDialog::answer(RingOutcome outcome) {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return;
    Ring* ring = static_cast<Ring*>(selected.first()->data(Qt::UserRole).value<void*>());
    if (ring)
        answerer_.finish_ring(ring, outcome);
}

void AnswerDialog::show_help() { help().show_help(answer_list_help_context); }

} // namespace zk

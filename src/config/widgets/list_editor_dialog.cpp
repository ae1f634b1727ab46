// The list editor: its two modes, add, update and delete, the list's
// notes, and OK, which is the only step that changes the real list.
#include "list_editor_dialog.h"

#include "config/settings.h"
#include "config/widgets/drag_list_box.h"
#include "platform/help.h"
#include "platform/widgets/screen_placement.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace zk {

namespace {

QLabel* plain_label(const QString& text, int id, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (id > 0)
        label->setObjectName(QString::number(id));
    return label;
}

QPushButton* button(const QString& text, int id, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QString::number(id));
    made->setAutoDefault(false);
    return made;
}

} // namespace

ListEditorDialog::ListEditorDialog(ProfileList& target, bool& update_option, bool& auto_option,
                                   const ListEditorTexts& texts, bool hotlist,
                                   unsigned help_context, QWidget* parent)
    : QDialog(parent), is_hotlist_(hotlist), help_context_(help_context), target_(target),
      update_option_(update_option), auto_option_(auto_option) {
    working_.CopyFrom(target_);
    setWindowTitle(texts.title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    lay_out(texts);
    update_check_->setChecked(update_option_);
    auto_check_->setChecked(auto_option_);
    list_box_->fill();

    // Centred on the screen's work area.
    adjustSize();
    centre_on_screen(*this);
    name_edit_->setFocus();
}

ListEditorDialog::~ListEditorDialog() = default;

void ListEditorDialog::lay_out(const ListEditorTexts& texts) {
    auto* edit_label = plain_label(texts.edit_label, edit_label_id, this);
    name_edit_ = new QLineEdit(this);
    name_edit_->setObjectName(QString::number(edit_id));
    edit_label->setBuddy(name_edit_);
    add_button_ = button(tr("&Add"), add_id, this);

    auto* list_label = plain_label(texts.list_label, list_label_id, this);
    list_box_ = new DragListBox(*this, this);
    list_box_->setObjectName(QString::number(list_id));
    list_label->setBuddy(list_box_);
    // A list view takes no name from its label: it is told its own.
    QString list_name = texts.list_label;
    list_box_->setAccessibleName(
        list_name.remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed());

    QLayout* buttons = make_buttons();

    auto_check_ = new QCheckBox(tr("Auto-add"), this);
    auto_check_->setObjectName(QString::number(auto_id));
    update_check_ = new QCheckBox(tr("Move last used to top"), this);
    update_check_->setObjectName(QString::number(update_id));

    auto* layout = new QGridLayout(this);
    layout->addWidget(edit_label, 0, 0, 1, 2);
    layout->addWidget(name_edit_, 1, 0);
    layout->addWidget(add_button_, 1, 1);
    layout->addWidget(list_label, 2, 0, 1, 2);
    layout->addWidget(list_box_, 3, 0);
    layout->addLayout(buttons, 3, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(auto_check_);
    checks->addWidget(update_check_);
    checks->addStretch(1);
    layout->addLayout(checks, 4, 0, 1, 2);
    add_notes(layout, 5);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(3, 1);
    list_box_->setMinimumHeight(list_box_->fontMetrics().height() * 10);
    name_edit_->setMinimumWidth(name_edit_->fontMetrics().averageCharWidth() * 30);

    connect(name_edit_, &QLineEdit::textChanged, this, [this] { edit_changed(); });
    connect(add_button_, &QPushButton::clicked, this, [this] { add_or_update(); });
    make_default(ok_button_);
}

QLayout* ListEditorDialog::make_buttons() {
    ok_button_ = button(tr("&OK"), ok_id, this);
    auto* cancel = button(tr("&Cancel"), cancel_id, this);
    auto* help_button = button(tr("&Help"), help_id, this);
    delete_button_ = button(tr("&Delete"), delete_id, this);
    delete_button_->setEnabled(false);
    flag_button_ = button(QString(), flag_id, this);
    flag_button_->setEnabled(false);
    flag_button_->hide();

    connect(delete_button_, &QPushButton::clicked, this, [this] { delete_selected(); });
    connect(flag_button_, &QPushButton::clicked, this, [this] { toggle_selected_flag(); });
    connect(ok_button_, &QPushButton::clicked, this, &ListEditorDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ListEditorDialog::reject);
    connect(help_button, &QPushButton::clicked, this, [this] { show_help(); });

    auto* column = new QVBoxLayout;
    column->addWidget(ok_button_);
    column->addWidget(cancel);
    column->addWidget(help_button);
    column->addSpacing(12);
    column->addWidget(delete_button_);
    column->addStretch(1);
    return column;
}

void ListEditorDialog::add_notes(QGridLayout* layout, int row) {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line, row, 0, 1, 2);
    // The hotlist has no flag note: its flag is toggled, the local list's is not.
    if (!is_hotlist_)
        layout->addWidget(plain_label(tr("First name is default"), flag_label_id, this), row + 1, 0,
                          1, 2);
    layout->addWidget(plain_label(tr("Click to select/deselect, drag to change order"), -1, this),
                      row + 2, 0, 1, 2);
}

// An offered name is what OK keeps: Return takes it and closes at once,
// where a typed one would only be added.
void ListEditorDialog::offer_text(const QString& text) {
    name_edit_->setText(text);
    make_default(ok_button_);
}

int ListEditorDialog::selected_entry() const { return list_box_->selected_entry(); }

void ListEditorDialog::make_default(QPushButton* button) {
    add_button_->setDefault(button == add_button_);
    ok_button_->setDefault(button == ok_button_);
}

void ListEditorDialog::enter_add_mode() {
    add_button_->setText(tr("Add"));
    delete_button_->setEnabled(false);
    list_box_->select_entry(-1);
    name_edit_->clear();
    make_default(ok_button_);
}

void ListEditorDialog::enter_update_mode(int index) {
    list_box_->select_entry(index);
    delete_button_->setEnabled(true);
    setting_text_ = true;
    name_edit_->setText(working_.at(index).name);
    setting_text_ = false;
    add_button_->setText(tr("Update"));
}

// Typing: an emptied edit leaves Update mode and makes OK the default;
// anything typed makes the add button the default.
void ListEditorDialog::edit_changed() {
    if (setting_text_)
        return;
    if (name_edit_->text().isEmpty()) {
        add_button_->setText(tr("Add"));
        delete_button_->setEnabled(false);
        list_box_->select_entry(-1);
        make_default(ok_button_);
    } else {
        make_default(add_button_);
    }
}

void ListEditorDialog::add_or_update() {
    const QString text = name_edit_->text();
    if (text.isEmpty())
        return;
    if (ValidateEntry(text))
        put_in(text);
    // Accepted or not, the edit is cleared and Add mode comes back.
    enter_add_mode();
    name_edit_->setFocus();
}

// Adds the text as a new entry in Add mode, renames the selected one in Update mode.
void ListEditorDialog::put_in(const QString& text) {
    const int selected = selected_entry();
    if (selected < 0) {
        working_.append(std::make_unique<ListEntry>(text));
        list_box_->append_row();
        list_box_->scrollToBottom();
    } else {
        working_.at(selected).name = text;
        refresh_row(selected);
    }
}

void ListEditorDialog::delete_selected() {
    const int selected = selected_entry();
    if (selected >= 0 && CanDelete(selected)) {
        delete list_box_->takeItem(selected);
        working_.remove(selected);
        enter_add_mode();
    }
    name_edit_->setFocus();
}

void ListEditorDialog::toggle_selected_flag() {
    const int selected = selected_entry();
    if (selected >= 0)
        ToggleFlag(selected);
}

void ListEditorDialog::entry_clicked(int index) {
    if (index == selected_entry())
        enter_add_mode();
    else
        enter_update_mode(index);
}

void ListEditorDialog::entry_double_clicked(int index) { ToggleFlag(index); }

// Only the two entries change places; the selection follows the dragged one.
void ListEditorDialog::entries_swapped(int a, int b) {
    const bool something_selected = selected_entry() >= 0;
    working_.swap_entries(a, b);
    refresh_row(a);
    refresh_row(b);
    if (something_selected)
        list_box_->select_entry(b);
}

void ListEditorDialog::refresh_row(int index) { list_box_->refresh_row(index); }

bool ListEditorDialog::ValidateEntry(const QString& text) { return working_.find(text) < 0; }

void ListEditorDialog::ToggleFlag(int) {}

bool ListEditorDialog::CanDelete(int) { return true; }

void ListEditorDialog::show_help() { help().show_help(help_context_); }

// A name typed but not yet added (the first run's offered login name, say)
// is what the user means OK to keep: it goes in as Add or Update would put
// it. False when it was refused with a message, so the dialog stays open.
bool ListEditorDialog::take_waiting_text() {
    const QString text = name_edit_->text();
    const int selected = selected_entry();
    if (text.isEmpty() || (selected >= 0 && working_.at(selected).name == text))
        return true;
    if (ValidateEntry(text)) {
        put_in(text);
        return true;
    }
    // A duplicate is refused silently: that name is in the list already.
    const bool duplicate = working_.find(text) >= 0;
    enter_add_mode();
    name_edit_->setFocus();
    return duplicate;
}

// OK: the options first, then the list replaced and saved in one step.
void ListEditorDialog::accept() {
    if (!take_waiting_text())
        return;
    update_option_ = update_check_->isChecked();
    auto_option_ = auto_check_->isChecked();
    write_yes_no(is_hotlist_ ? SettingKey::UpdateHotlist : SettingKey::UpdateLocals,
                 update_option_);
    write_yes_no(is_hotlist_ ? SettingKey::AutoHotlist : SettingKey::AutoLocals, auto_option_);
    target_.CopyFrom(working_);
    target_.Save();
    QDialog::accept();
}

} // namespace zk

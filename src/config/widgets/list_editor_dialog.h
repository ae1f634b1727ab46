// ListEditorDialog: the modal editor of one user list, the local user
// names or the hotlist.
//
// It works on a copy of the list (working). The user adds names (Add
// mode: nothing selected) or renames the selected one (Update mode), deletes
// it, reorders by dragging and sets the list's "Move last used to top" and
// "Auto-add" options. OK writes the options, then copies the working list
// over the real one and saves it; Cancel changes nothing. The two kinds
// differ in three operations: which texts they accept, what a double-click
// does and what may be deleted. Controls carry their template ids as
// object names.
#pragma once

#include "config/profile_list.h"

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace zk {

class DragListBox;

// The texts that tell the two kinds apart.
struct ListEditorTexts {
    QString title;
    QString list_label;
    QString edit_label;
};

class ListEditorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int edit_label_id = 1045;
    static constexpr int edit_id = 1028;
    static constexpr int add_id = 111;
    static constexpr int list_label_id = 1044;
    static constexpr int list_id = 1006;
    static constexpr int ok_id = 1;
    static constexpr int cancel_id = 2;
    static constexpr int help_id = 1004;
    static constexpr int flag_id = 1017;
    static constexpr int delete_id = 112;
    static constexpr int auto_id = 1069;
    static constexpr int update_id = 1068;
    static constexpr int flag_label_id = 1062;

    ~ListEditorDialog() override;

    // Writes text into the edit as if typed, with OK the default button
    // (the first run offers the login name there: Return keeps it).
    void offer_text(const QString& text);

    ProfileList& working() { return working_; }
    DragListBox* list_box() const { return list_box_; }
    QLineEdit* name_edit() const { return name_edit_; }
    bool is_hotlist() const { return is_hotlist_; }
    // The selected entry, or -1 in Add mode.
    int selected_entry() const;

    // The list's notes: a click on an entry (-1: none), and two entries
    // that changed places while dragging.
    void entry_clicked(int index);
    void entry_double_clicked(int index);
    void entries_swapped(int a, int b);

public Q_SLOTS:
    void accept() override;

protected:
    ListEditorDialog(ProfileList& target, bool& update_option, bool& auto_option,
                     const ListEditorTexts& texts, bool hotlist, unsigned help_context,
                     QWidget* parent);

    // Accepts or rejects a new or changed entry; the base rule rejects,
    // silently, a duplicate of any entry (letter case ignored).
    virtual bool ValidateEntry(const QString& text);
    // Toggles the entry's flag; the base does nothing.
    virtual void ToggleFlag(int index);
    // May the entry be deleted; the base allows it.
    virtual bool CanDelete(int index);

    // The hidden flag button, whose caption tells the selected flag.
    QPushButton* flag_button() const { return flag_button_; }
    // Shows the entry's current name in its row.
    void refresh_row(int index);

private:
    void lay_out(const ListEditorTexts& texts);
    // OK, Cancel, Help and Delete in a column (and the hidden flag button).
    QLayout* make_buttons();
    // The separator and the notes under it, from row on.
    void add_notes(QGridLayout* layout, int row);
    // Add mode: caption "Add", "&Delete" disabled, the edit cleared.
    void enter_add_mode();
    // Update mode for entry index: its name in the edit, caption "Update".
    void enter_update_mode(int index);
    void edit_changed();
    void add_or_update();
    void put_in(const QString& text);
    bool take_waiting_text();
    void delete_selected();
    void toggle_selected_flag();
    void show_help();
    void make_default(QPushButton* button);

    bool setting_text_ = false; // the program writes into the edit
    bool is_hotlist_;
    unsigned help_context_;
    ProfileList working_;
    ProfileList& target_;
    bool& update_option_;
    bool& auto_option_;
    DragListBox* list_box_ = nullptr;
    QLineEdit* name_edit_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    QPushButton* flag_button_ = nullptr;
    QCheckBox* update_check_ = nullptr;
    QCheckBox* auto_check_ = nullptr;
};

} // namespace zk

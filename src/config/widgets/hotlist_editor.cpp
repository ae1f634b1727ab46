// The hotlist's rules in the list editor.
#include "hotlist_editor.h"

#include "config/hot_list.h"
#include "config/settings.h"
#include "platform/user_interface.h"

#include <QPushButton>

namespace zk {

// Runs the list editor on the hotlist: text must pass the address check, then the base's duplicate
// test, and VIP toggles stay in the working copy until OK.
HotlistEditor::HotlistEditor(QWidget* parent)
    : ListEditorDialog(hotlist, settings.update_hotlist, settings.auto_hotlist,
                       {tr("Talk hotlist"), tr("Addresses:"), tr("New address (user@host):")}, true,
                       HELP_HOTLIST, parent) {}

QString HotlistEditor::flag_caption() const { return flag_button()->text(); }

bool HotlistEditor::ValidateEntry(const QString& text) {
    if (const QString problem = check_editor_address(text); !problem.isEmpty()) {
        message_box(problem, tr("Bad address"), MB_OK | MB_ICONERROR);
        return false;
    }
    return ListEditorDialog::ValidateEntry(text);
}

void HotlistEditor::ToggleFlag(int index) {
    ListEntry& entry = working().at(index);
    // Any flag but 1 becomes 1, so 0 gives 1 and 1 gives 0.
    entry.flag = entry.flag == 1 ? 0 : 1;
    // The caption offers the opposite step: flag 1 reads "Unset VIP".
    flag_button()->setText(entry.flag == 1 ? tr("Unset VIP") : tr("Set VIP"));
    refresh_row(index);
}

} // namespace zk

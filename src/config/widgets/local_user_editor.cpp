// The local user names' rules in the list editor.
#include "local_user_editor.h"

#include "config/local_user_list.h"
#include "config/settings.h"
#include "platform/user_interface.h"

namespace zk {

// Runs the list editor on the local user names, checking text before it enters the working copy
// and names before they leave it.
LocalUserEditor::LocalUserEditor(QWidget* parent)
    : ListEditorDialog(local_users, settings.update_locals, settings.auto_locals,
                       {tr("Local usernames"), tr("Local usernames:"), tr("New name:")}, false,
                       HELP_LOCAL_USERS, parent) {}

bool LocalUserEditor::ValidateEntry(const QString& text) {
    if (const QString problem = check_editor_local_name(text); !problem.isEmpty()) {
        message_box(problem, tr("Bad username"), MB_OK | MB_ICONERROR);
        return false;
    }
    // A duplicate returns false with no message.
    return ListEditorDialog::ValidateEntry(text);
}

bool LocalUserEditor::CanDelete(int) {
    // Asked before the entry is removed, so the count includes it: at 2 the delete goes ahead, at
    // 1 it stops.
    if (working().count() == 1) {
        message_box(tr("You must leave at least one username configured!"), tr("Can't delete"),
                    MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace zk

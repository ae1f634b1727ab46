// The first-run question, one name at a time.
#include "prompt_list_editor.h"

#include "config/local_user_list.h"
#include "platform/user_interface.h"

#include <QCoreApplication>
#include <memory>

namespace zk {

// Asks until a usable name is given; true once it is stored.
bool PromptListEditor::edit_first_local_users(const QString& offered, const QString& notice) {
    message_box(notice, app_title, MB_OK);
    // The question starts with the offered name, and after a refusal with the text just typed, so
    // it can be corrected.
    QString initial = offered;
    for (;;) {
        const std::optional<QString> answer = user_interface().ask_text(
            QCoreApplication::translate("zk::LocalUserEditor", "Local usernames"),
            QCoreApplication::translate("zk::LocalUserEditor", "New name:"), initial);
        // A cancelled question and an answer of blanks alone both end here, with the list
        // untouched.
        if (!answer || answer->trimmed().isEmpty())
            return false;
        const QString name = *answer;
        // The check returns the text of the problem, empty when the name is usable. It sees the
        // name as typed, since trimming serves only the test for an empty answer.
        if (const QString problem = check_editor_local_name(name); !problem.isEmpty()) {
            message_box(problem, QCoreApplication::translate("zk::LocalUserEditor", "Bad username"),
                        MB_OK | MB_ICONERROR);
            initial = name;
            continue;
        }
        local_users.append(std::make_unique<ListEntry>(name, 1));
        local_users.Save();
        return true;
    }
}

} // namespace zk

// The slot of the first-run editor. Until the program installs the list
// editor dialog (and in engine tests that install nothing), a one-line
// question per name stands in: it asks until a name passes the editor's
// rules, then adds it as the only local user name and saves the list. An
// empty answer or a cancelled question ends it without a name.
#include "list_editor_service.h"

#include "config/local_user_list.h"
#include "platform/service_slot.h"
#include "platform/user_interface.h"

#include <QCoreApplication>
#include <memory>

namespace zk {
namespace {

class PromptListEditor : public ListEditorService {
public:
    bool edit_first_local_users(const QString& offered, const QString& notice) override;
};

// Asks until a usable name is given; true once it is stored.
bool PromptListEditor::edit_first_local_users(const QString& offered, const QString& notice) {
    message_box(notice, app_title, MB_OK);
    QString initial = offered;
    for (;;) {
        const std::optional<QString> answer = user_interface().ask_text(
            QCoreApplication::translate("zk::LocalUserEditor", "Local usernames"),
            QCoreApplication::translate("zk::LocalUserEditor", "New name:"), initial);
        if (!answer || answer->trimmed().isEmpty())
            return false;
        const QString name = *answer;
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

PromptListEditor prompt_editor;
ServiceSlot<ListEditorService> editor_slot;

} // namespace

ListEditorService& list_editor_service() { return editor_slot.get(prompt_editor); }

ListEditorService* install_list_editor_service(ListEditorService* service) {
    return editor_slot.install(service);
}

} // namespace zk

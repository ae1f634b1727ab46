// The first-run editor: made, explained in a box, then run.
#include "widgets_list_editor_service.h"

#include "config/widgets/local_user_editor.h"
#include "platform/user_interface.h"

namespace zk {

bool WidgetsListEditorService::edit_first_local_users(const QString& offered,
                                                      const QString& notice) {
    LocalUserEditor editor;
    editor.offer_text(offered);
    message_box(notice, app_title, MB_OK);
    return editor.exec() == QDialog::Accepted;
}

} // namespace zk

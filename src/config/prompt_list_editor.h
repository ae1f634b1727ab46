// PromptListEditor: the first-run step without the list editor dialog.
//
// It asks for one name through the user interface's text question until a
// name passes the editor's rules, then adds it as the only local user name
// and saves the list. An empty answer or a cancelled question ends it
// without a name.
#pragma once

#include "config/list_editor_service.h"

namespace zk {

class PromptListEditor : public ListEditorService {
public:
    bool edit_first_local_users(const QString& offered, const QString& notice) override;
};

} // namespace zk

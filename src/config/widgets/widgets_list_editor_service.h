// WidgetsListEditorService: the first-run step through the local-user list
// editor, the login name offered in its edit.
#pragma once

#include "config/list_editor_service.h"

namespace zk {

class WidgetsListEditorService : public ListEditorService {
public:
    bool edit_first_local_users(const QString& offered, const QString& notice) override;
};

} // namespace zk

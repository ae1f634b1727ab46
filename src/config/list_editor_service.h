// How the first-run step has the user enter local user names.
//
// The program installs the list editor dialog; without it (engine tests,
// a build without widgets) a one-line question per name stands in.
#pragma once

#include <QString>

namespace zk {

class ListEditorService {
public:
    virtual ~ListEditorService() = default;
    // Prepares the local-user editor with offered in its edit, shows notice
    // in a box, then runs the editor. True when it ended with OK (the list
    // and its options are then replaced and saved, possibly empty).
    virtual bool edit_first_local_users(const QString& offered, const QString& notice) = 0;
};

// The installed editor, or the one-line question.
ListEditorService& list_editor_service();
// Installs an editor (nullptr: back to the question); returns the previous one.
ListEditorService* install_list_editor_service(ListEditorService* service);

} // namespace zk

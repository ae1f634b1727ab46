// LocalUserEditor: the list editor on the local user names.
//
// A name must not hold "@" or a blank, nor what the stored list cannot
// carry; the last name cannot be deleted; a double-click does nothing.
#pragma once

#include "config/widgets/list_editor_dialog.h"

namespace zk {

// The help page of the local user editor.
constexpr unsigned HELP_LOCAL_USERS = 0x1000;

class LocalUserEditor : public ListEditorDialog {
    Q_OBJECT
public:
    explicit LocalUserEditor(QWidget* parent = nullptr);

protected:
    bool ValidateEntry(const QString& text) override;
    bool CanDelete(int index) override;
};

} // namespace zk

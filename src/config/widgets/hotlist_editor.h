// HotlistEditor: the list editor on the hotlist.
//
// An address must hold "@" and nothing the stored list cannot carry; a
// double-click toggles the address's VIP flag; anything may be deleted.
#pragma once

#include "config/widgets/list_editor_dialog.h"

namespace zk {

// The help page of the hotlist editor.
constexpr unsigned HELP_HOTLIST = 0x1001;

class HotlistEditor : public ListEditorDialog {
    Q_OBJECT
public:
    explicit HotlistEditor(QWidget* parent = nullptr);

    // The hidden flag button's caption: "Set VIP" or "Unset VIP".
    QString flag_caption() const;

protected:
    bool ValidateEntry(const QString& text) override;
    void ToggleFlag(int index) override;
};

} // namespace zk

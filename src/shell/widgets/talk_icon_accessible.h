// TalkIconAccessible: how assistive technology sees the icon window.
//
// The window draws its icon and texts itself, so a screen reader would
// find only an unnamed client area; this names it as a window and offers
// "show menu", the action that opens the program's menu.
#pragma once

#include <QAccessibleWidget>

namespace zk {

class TalkIcon;

class TalkIconAccessible : public QAccessibleWidget {
public:
    explicit TalkIconAccessible(TalkIcon* icon);

    QStringList actionNames() const override;
    void doAction(const QString& action_name) override;

    // Makes the icon window answer with this interface (once per process).
    static void install();
};

} // namespace zk

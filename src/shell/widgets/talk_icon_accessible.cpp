// The icon window's accessible interface and its factory.
#include "talk_icon_accessible.h"

#include "shell/widgets/talk_icon.h"

namespace zk {
namespace {

// Qt passes the class name with its namespace, so the exact match is against zk::TalkIcon. A
// nullptr answer lets Qt go on to other factories.
QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(TalkIcon::staticMetaObject.className()))
        return nullptr;
    auto* icon = qobject_cast<TalkIcon*>(object);
    return icon ? new TalkIconAccessible(icon) : nullptr;
}

} // namespace

TalkIconAccessible::TalkIconAccessible(TalkIcon* icon)
    : QAccessibleWidget(icon, QAccessible::Window) {}

QStringList TalkIconAccessible::actionNames() const {
    return QAccessibleWidget::actionNames() << showMenuAction();
}

void TalkIconAccessible::doAction(const QString& action_name) {
    // Other names go to the base class, so the actions it added to actionNames() still work.
    if (action_name == showMenuAction())
        static_cast<TalkIcon*>(widget())->open_menu_from_keyboard();
    else
        QAccessibleWidget::doAction(action_name);
}

void TalkIconAccessible::install() {
    // A static local is initialised once, so later calls add no second factory.
    static const bool installed = [] {
        QAccessible::installFactory(make_interface);
        return true;
    }();
    (void)installed;
}

} // namespace zk

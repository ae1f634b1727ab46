// The first-run editor: made, explained in a box, then run.
#include "widgets_list_editor_service.h"

#include "config/widgets/local_user_editor.h"
#include "platform/user_interface.h"

#include <QApplication>
#include <QDialog>

namespace zk {

namespace {

// The program's main window on show (the icon window), if any. The editor
// is its dialog, so window managers treat it as one: a tiling compositor
// floats it over the screen instead of filling the screen with it.
QWidget* shown_main_window() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->isVisible() && window->windowType() == Qt::Window &&
            !qobject_cast<QDialog*>(window))
            return window;
    return nullptr;
}

} // namespace

bool WidgetsListEditorService::edit_first_local_users(const QString& offered,
                                                      const QString& notice) {
    LocalUserEditor editor(shown_main_window());
    editor.offer_text(offered);
    message_box(notice, app_title, MB_OK);
    return editor.exec() == QDialog::Accepted;
}

} // namespace zk

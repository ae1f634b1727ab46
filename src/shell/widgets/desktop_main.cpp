// The full program: what zndrk32 loads and runs when no running instance
// took its command line. Its start before any GUI exists is run_program's;
// the desktop sets up the desktop services, then runs start-up, the event
// loop and shutdown.
#include "config/list_editor_service.h"
#include "config/widgets/widgets_list_editor_service.h"
#include "platform/desktop/canberra_sound.h"
#include "platform/help.h"
#include "platform/session_end_watcher.h"
#include "platform/sound.h"
#include "platform/translations.h"
#include "platform/user_interface.h"
#include "platform/widgets/help_window.h"
#include "platform/widgets/qt_desktop.h"
#include "platform/widgets/widgets_user_interface.h"
#include "shell/app_globals.h"
#include "shell/desktop_module.h"
#include "shell/program_start.h"
#include "shell/widgets/talk_app.h"
#include "shell/widgets/talk_icon.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool starting_gui = false;

// Without a display Qt would abort with a core dump; say so in one line.
void quiet_start_messages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (starting_gui) {
        if (type == QtFatalMsg) {
            std::fputs("zndrk32: cannot open the graphical display; Zandrik needs a desktop "
                       "session (check DISPLAY or WAYLAND_DISPLAY).\n",
                       stderr);
            std::fflush(stderr);
            _exit(1);
        }
        return;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg)
        std::abort();
}

int run_desktop(int& argc, char** argv) {
    qInstallMessageHandler(quiet_start_messages);
    starting_gui = true;
    QApplication app(argc, argv);
    starting_gui = false;
    qInstallMessageHandler(nullptr);
    QApplication::setApplicationName(QStringLiteral("Zandrik"));
    // Ties the windows to the menu entry (zandrik.desktop) on Wayland and in notifications.
    QGuiApplication::setDesktopFileName(QStringLiteral("zandrik"));
    QApplication::setQuitOnLastWindowClosed(false);
    zk::install_translations();

    zk::WidgetsUserInterface user_interface;
    zk::install_user_interface(&user_interface);
    zk::HelpWindow help_window;
    zk::install_help(&help_window);
    zk::QtDesktop desktop;
    zk::install_desktop(&desktop);
    zk::CanberraSound canberra_sound;
    zk::install_sound(&canberra_sound);
    zk::WidgetsListEditorService list_editor;
    zk::install_list_editor_service(&list_editor);

    zk::quit_message_loop = [](int code) { QCoreApplication::exit(code); };
    zk::SessionEndWatcher session_end([] {
        if (zk::main_icon)
            zk::main_icon->post_close();
        else
            QCoreApplication::exit(0);
    });

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    int code = 0;
    {
        zk::TalkApp talk_app;
        code = talk_app.init_instance(arguments) ? QApplication::exec()
                                                 : talk_app.start_exit_code();
        talk_app.exit_instance();
    }
    // Help offered by a box just before closing stays up until the user is done.
    help_window.keep_open_until_closed();
    zk::install_list_editor_service(nullptr);
    zk::install_sound(nullptr);
    zk::install_desktop(nullptr);
    zk::install_help(nullptr);
    zk::install_user_interface(nullptr);
    return code;
}

} // namespace

int zk_program_main(int* argc, char** argv, const zk::BoundPorts* ports) {
    return zk::run_program(*argc, argv, run_desktop, ports);
}

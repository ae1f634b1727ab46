// Start of the installer: choose the file set, show the frame window, and
// let it run the installation. Ends with status 0 when everything was
// installed, 1 otherwise.
#include "setup/installer.h"
#include "setup/setup_platform.h"
#include "setup/setup_translations.h"
#include "setup/widgets/setup_frame.h"
#include "setup/widgets/widgets_setup_dialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    zk::install_setup_translations();
    zk::SetupPlatform platform;
    zk::WidgetsSetupDialogs dialogs;
    zk::Installer installer(platform, dialogs);
    if (!installer.choose_file_set())
        return 1;

    zk::SetupFrame frame(installer);
    dialogs.set_frame(&frame);
    frame.show();
    frame.post_install();
    app.exec();
    return frame.installed() ? 0 : 1;
}

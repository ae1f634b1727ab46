// zndrk32: the talk program's entry point. Answers the terminal's long
// options, hands a second start's target over, checks for a display, then
// loads the desktop part and runs it. Until then only Qt Core is loaded,
// so a second start is quick.
#include "platform/session_end_watcher.h"
#include "shell/desktop_module.h"
#include "shell/long_option.h"
#include "shell/second_start.h"

#include <QStringList>
#include <cstdio>
#include <optional>

namespace {

// Answers --help, --version and unknown "--" options on the terminal;
// -1 when the line is the program's own.
int answer_long_option(const QStringList& arguments) {
    const zk::LongOptionFound found = zk::find_long_option(arguments);
    switch (found.kind) {
    case zk::LongOption::Help:
        std::fputs(zk::terminal_usage().toLocal8Bit().constData(), stdout);
        return 0;
    case zk::LongOption::Version:
        std::printf("%s\n", zk::version_line().toLocal8Bit().constData());
        return 0;
    case zk::LongOption::Unknown:
        std::fprintf(stderr, "zndrk32: unknown option %s\n%s",
                     found.text.toLocal8Bit().constData(),
                     zk::terminal_usage().toLocal8Bit().constData());
        return 2;
    case zk::LongOption::None:
        break;
    }
    return -1;
}

bool display_named() {
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const int code = answer_long_option(arguments); code >= 0)
        return code;
    // A second start hands its target over before any GUI exists.
    if (const std::optional<int> code = zk::hand_over_before_gui(arguments))
        return *code;
    if (!display_named()) {
        std::fputs("zndrk32: no graphical display (DISPLAY is not set); Zandrik needs a desktop "
                   "session.\n",
                   stderr);
        return 1;
    }
    // The desktop part catches the session's end again once it can handle it.
    zk::SessionEndWatcher::release_signals();
    return zk::run_desktop_module(argc, argv);
}

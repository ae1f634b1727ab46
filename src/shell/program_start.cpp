// The program's start before its GUI exists.
#include "program_start.h"

#include "platform/signal_pipe.h"
#include "shell/long_option.h"
#include "shell/second_start.h"

#include <QStringList>
#include <cstdio>
#include <optional>

namespace zk {
namespace {

// Answers --help, --version and unknown "--" options on the terminal;
// -1 when the line is the program's own.
int answer_long_option(const QStringList& arguments) {
    const LongOptionFound found = find_long_option(arguments);
    switch (found.kind) {
    case LongOption::Help:
        std::fputs(terminal_usage().toLocal8Bit().constData(), stdout);
        return 0;
    case LongOption::Version:
        std::printf("%s\n", version_line().toLocal8Bit().constData());
        return 0;
    case LongOption::Unknown:
        std::fprintf(stderr, "zndrk32: unknown option %s\n%s",
                     found.text.toLocal8Bit().constData(),
                     terminal_usage().toLocal8Bit().constData());
        return 2;
    case LongOption::None:
        break;
    }
    return -1;
}

bool display_named() {
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

int run_program(int& argc, char** argv, DesktopMain desktop) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const int code = answer_long_option(arguments); code >= 0)
        return code;
    // A second start hands its target over before any GUI exists.
    if (const std::optional<int> code = hand_over_before_gui(arguments))
        return *code;
    if (!display_named()) {
        std::fputs("zndrk32: no graphical display (DISPLAY is not set); Zandrik needs a desktop "
                   "session.\n",
                   stderr);
        return 1;
    }
    // The desktop catches the session's end again once it can handle it.
    release_end_signals();
    return desktop(argc, argv);
}

} // namespace zk

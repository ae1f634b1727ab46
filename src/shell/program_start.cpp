// The program's start before its GUI exists.
#include "program_start.h"

#include "platform/plain/signal_pipe.h"
#include "shell/second_start.h"

#include <QStringList>
#include <cstdio>
#include <optional>

namespace zk {
namespace {

// Process-wide and not program state: the sockets came with the process.
std::optional<BoundPorts> launcher_ports;

bool display_named() {
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

std::optional<BoundPorts> take_launcher_ports() {
    std::optional<BoundPorts> ports = launcher_ports;
    launcher_ports.reset();
    return ports;
}

int run_program(int& argc, char** argv, DesktopMain desktop, const BoundPorts* ports) {
    if (ports)
        launcher_ports = *ports;
    // The launcher has answered the terminal's long options already.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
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

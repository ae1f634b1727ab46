// The full program's start, as the launcher runs it when no running
// instance took its command line (the launcher has answered the terminal's
// long options and bound the talk ports): the second start's hand-over of
// its target, the display check, then the desktop.
#pragma once

#include "platform/plain/bound_ports.h"

#include <optional>

namespace zk {

// The desktop program's main: the GUI, start-up, the event loop, shutdown.
using DesktopMain = int (*)(int& argc, char** argv);

// Runs the program for main's argc and argv with the ports the launcher
// bound (nullptr: none, the daemon binds its own); the exit status.
int run_program(int& argc, char** argv, DesktopMain desktop, const BoundPorts* ports = nullptr);

// The talk ports the launcher bound, once: whoever takes them owns the
// sockets. nullopt when the launcher bound none (or they were taken).
std::optional<BoundPorts> take_launcher_ports();

} // namespace zk

// The full program's start, as the launcher runs it when no running
// instance took its command line: the terminal's long options, the second
// start's hand-over of its target, the display check, then the desktop.
#pragma once

namespace zk {

// The desktop program's main: the GUI, start-up, the event loop, shutdown.
using DesktopMain = int (*)(int& argc, char** argv);

// Runs the program for main's argc and argv; the exit status.
int run_program(int& argc, char** argv, DesktopMain desktop);

} // namespace zk

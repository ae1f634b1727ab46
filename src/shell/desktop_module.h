// The program's full part: all of the program but its launcher lives in a
// module of its own, zndrk32-desktop.so, which zndrk32 loads only when no
// running instance took its command line. A second start that hands its
// line over never maps Qt or the C++ runtime library.
//
// The module is found by absolute paths from the program's own folder
// (with file capabilities the loader ignores $ORIGIN and LD_LIBRARY_PATH):
// beside the program (the build folder, a folder setup copied to), then in
// the private library folder of an installed tree.
#pragma once

#include "platform/plain/bound_ports.h"

#include <climits>

namespace zk {

// The module's file name.
inline constexpr char desktop_module_name[] = "zndrk32-desktop.so";
// The entry point the module exports: the whole program's main, given the
// talk ports the launcher bound.
inline constexpr char desktop_module_entry[] = "zk_program_main";
using ProgramMain = int (*)(int* argc, char** argv, const BoundPorts* ports);

// Where the module is looked for, in order, for a program in folder.
struct DesktopModulePaths {
    char beside[PATH_MAX];
    char installed[PATH_MAX];
};
// False when a path does not fit.
bool desktop_module_paths(const char* folder, DesktopModulePaths& paths);

// Loads the module and runs its main with ports; 1, having said why on
// stderr, when it is missing or cannot be loaded.
int run_desktop_module(int& argc, char** argv, const BoundPorts& ports);

} // namespace zk

// The module's main (argc is main's own, alive as long as the program).
extern "C" __attribute__((visibility("default"))) int zk_program_main(int* argc, char** argv,
                                                                     const zk::BoundPorts* ports);

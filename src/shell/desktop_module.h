// The program's desktop part: everything that needs Qt's GUI libraries
// (widgets, the display, D-Bus, sound) lives in a module of its own,
// zndrk32-desktop.so, which zndrk32 loads only when it runs the GUI. A
// second start that hands its target over never maps those libraries.
//
// The module is found by absolute paths from the program's own folder
// (with file capabilities the loader ignores $ORIGIN and LD_LIBRARY_PATH):
// beside the program (the build folder, a folder setup copied to), then in
// the private library folder of an installed tree.
#pragma once

#include <QString>
#include <QStringList>

namespace zk {

// The module's file name.
inline const QString desktop_module_name = QStringLiteral("zndrk32-desktop.so");
// The entry point the module exports: the GUI program's main.
inline constexpr char desktop_module_entry[] = "zk_desktop_main";
using DesktopMain = int (*)(int* argc, char** argv);

// Where the module is looked for, in order, for a program in folder.
QStringList desktop_module_paths(const QString& folder);

// Loads the module and runs its main; 1, having said why on stderr, when
// it is missing or cannot be loaded.
int run_desktop_module(int& argc, char** argv);

} // namespace zk

// The module's main (argc is main's own, alive as long as the application).
extern "C" __attribute__((visibility("default"))) int zk_desktop_main(int* argc, char** argv);

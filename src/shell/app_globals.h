// Process-wide values of the application shell. Each subsystem keeps its
// own (settings and lists in config, own_address in protocol);
// reset_process_state() in talk_app.h puts them all back.
#pragma once

#include "shell/command_line.h"

#include <QString>
#include <functional>

namespace zk {

// The program's version text: "1.26" and the build's word size.
inline QString version_text;
// A notification area is available on this desktop.
inline bool shell_95 = false;
// The icon window lives only in the notification area.
inline bool tray_only = false;
// What the command line (or the last hand-over) said.
inline CommandLine command_line;
// A ring pop-up runs modally; the tray menu stays shut meanwhile.
inline bool modal_ring_running = false;

// Ends the message loop; set by the program's main. Tests leave it empty,
// since ending the loop of a test run would end every later nested loop.
inline std::function<void()> quit_message_loop;

// The window class that names the running instance.
inline const QString icon_class_name = QStringLiteral("Zandrik_IconClass");

// "1.26, 64-bit" on a 64-bit build, "1.26, 32-bit" on a 32-bit one.
QString make_version_text();

} // namespace zk

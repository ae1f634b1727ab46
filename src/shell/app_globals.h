// Process-wide values of the application shell. Each subsystem keeps its
// own (settings and lists in config, own_address in protocol) the same way,
// as ProcessValues that a ProgramState puts back together; the command
// line's lives with its reader (command_line.h), the hand-over's class name
// with the second start (second_start.h).
#pragma once

#include "platform/process_value.h"

#include <QString>
#include <functional>

namespace zk {

// The program's version text: "1.26" and the build's word size.
inline ProcessValue<QString> version_text_state;
inline QString& version_text = version_text_state.value;
// The desktop has a notification area (a system tray) for the tray icon.
inline ProcessValue<bool> notification_area_state;
inline bool& notification_area_exists = notification_area_state.value;
// The icon window lives only in the notification area.
inline ProcessValue<bool> tray_only_state;
inline bool& tray_only = tray_only_state.value;

// The icon window is hidden and only the tray icon shows it.
inline bool tray_only_mode() { return notification_area_exists && tray_only; }

// Ends the message loop; set by the program's main. Tests leave it empty,
// since ending the loop of a test run would end every later nested loop.
// Not program state: it belongs to the process's main, not to an instance.
inline std::function<void(int exit_code)> quit_message_loop;

// "1.26, 64-bit" on a 64-bit build, "1.26, 32-bit" on a 32-bit one.
QString make_version_text();

} // namespace zk

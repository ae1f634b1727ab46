// A second start of the program: it hands its target to the running
// instance before any GUI exists, so it needs no display, connects to no
// desktop service and loads no GUI library. The running instance reads a
// command line handed over by the launcher the same way.
#pragma once

#include "shell/hand_over.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zk {

// The window class that names the running instance.
inline const QString icon_class_name = QString::fromLatin1(icon_class_text);

// The target a second start with these arguments hands over, read as in
// directory (the process's own when empty); nullopt when it would not
// hand over: the command line asks for a box (the ordinary start-up shows
// it first), ends start-up, or names a settings file that may not be read.
std::optional<QString> target_to_hand_over(const QStringList& arguments,
                                           const QString& directory = {});

// The running instance's answer to a command line the launcher handed over
// from directory: the target to take, or nullopt to decline the line,
// whenever the second start itself would not hand over (a long option, any
// reason of target_to_hand_over, a target too long to hand over).
std::optional<QString> target_of_handed_line(const QStringList& arguments,
                                             const QString& directory);

// Hands the command line's target to the running instance (waiting at most
// wait_ms). Gives the exit code when the process is to end (0 handed over,
// 1 the running instance did not answer, the target is too long or the
// hand-over's folder is not safe, 128 + the signal's number when a
// signal ended the wait), nullopt when no instance runs or the command line
// asks for a box, which the ordinary start-up shows before it hands over.
std::optional<int> hand_over_before_gui(const QStringList& arguments,
                                        int wait_ms = HANDOVER_WAIT_MS);

} // namespace zk

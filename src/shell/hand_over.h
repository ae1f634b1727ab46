// A second start's hand-over in the program's own terms, without Qt: the
// launcher's quick path (the whole command line to the running instance,
// which reads it as this start would) and how a hand-over's outcome ends
// the process. Both the launcher and the full program use it.
#pragma once

#include "platform/plain/instance_socket.h"

#include <optional>

namespace zk {

// The window class under which the running instance listens for hand-overs.
inline constexpr char icon_class_text[] = "Zandrik_IconClass";

// How long a second start waits for the running instance to take its target.
constexpr int HANDOVER_WAIT_MS = 10'000;

// What a hand-over came to: the process's exit code (saying on stderr why
// when it is not 0), or nullopt when no instance runs and this one starts.
std::optional<int> hand_over_outcome(HandOver result, int wait_ms);

// Hands the command line (program name excluded) and this process's
// directory to the running instance, which reads the line and takes its
// target, waiting at most wait_ms; Ctrl-C and SIGTERM end the wait. Gives
// the exit code when the process is to end (as hand_over_outcome; 1 when
// the socket's folder is not safe, so no hand-over can be made), nullopt
// when it is to start the full program: no instance runs, it declined the
// line (it needs a box, ends start-up, or the settings file may not be
// read), or it does not know this request. Signals are caught meanwhile;
// they get their default action back before nullopt is returned.
std::optional<int> hand_line_over(int count, const char* const* arguments,
                                  int wait_ms = HANDOVER_WAIT_MS);

} // namespace zk

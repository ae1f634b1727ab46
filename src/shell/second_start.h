// A second start of the program: it hands its target to the running
// instance before any GUI exists, so it needs no display, connects to no
// desktop service and loads no GUI library.
#pragma once

#include "platform/instance_socket.h"

#include <QStringList>
#include <optional>

namespace zk {

// How long a second start waits for the running instance to take its target.
constexpr int HANDOVER_WAIT_MS = 10'000;

// Hands the command line's target to the running instance (waiting at most
// wait_ms). Gives the exit code when the process is to end (0 handed over,
// 1 the running instance did not answer, 128 + the signal's number when a
// signal ended the wait), nullopt when no instance runs or the command line
// asks for a box, which the ordinary start-up shows before it hands over.
std::optional<int> hand_over_before_gui(const QStringList& arguments,
                                        int wait_ms = HANDOVER_WAIT_MS);

// What a hand-over came to: the process's exit code (saying on stderr why
// when it is not 0), or nullopt when no instance runs and this one starts.
std::optional<int> hand_over_outcome(HandOver result, int wait_ms);

} // namespace zk

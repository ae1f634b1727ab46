// SIGTERM (the session's end, a plain kill) and SIGINT (Ctrl+C) caught into
// a self-pipe: the handler only writes the signal's number, so a blocking
// wait can poll the pipe and an event loop can watch it. No Qt, so the
// launcher can end its wait for the running instance on a signal.
#pragma once

namespace zk {

// Catches SIGTERM and SIGINT into the signal pipe; false when the pipe
// cannot be made.
bool catch_end_signals();
// The read end of the signal pipe (readable once a signal came), or -1
// while signals are not caught.
int end_signal_fd();
// Reads the signals that came and returns the last one's number, 0 when none.
int take_end_signal();
// Gives SIGTERM and SIGINT their default action again and closes the pipe:
// until they are caught anew, a signal ends the process at once.
void release_end_signals();

} // namespace zk

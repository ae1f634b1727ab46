// TalkApp: the program's start-up and shutdown, in their fixed order.
//
// Start-up decides the settings file, the log options and whether another
// instance already runs (then it hands its target over and ends); otherwise
// it opens the log and creates the icon window. Shutdown writes the closing
// log line and releases what start-up took.
#pragma once

#include "shell/program_state.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace zk {

class InstanceServer;

class TalkApp {
public:
    // How long a second start waits for the running instance to take its target.
    static constexpr int HANDOVER_WAIT_MS = 10'000;

    // Before any GUI exists: a second start hands its target to the running
    // instance (waiting at most wait_ms), so it needs no display and
    // connects to no desktop service. Gives the exit code when the process
    // is to end (0 handed over, 1 the running instance did not answer,
    // 128 + the signal's number when a signal ended the wait), nullopt when
    // no instance runs or the command line asks for a box, which the
    // ordinary start-up shows before it hands over.
    static std::optional<int> hand_over_before_gui(const QStringList& arguments,
                                                   int wait_ms = HANDOVER_WAIT_MS);

    TalkApp();
    ~TalkApp();

    // Runs start-up; false means the process should end (after exit_instance).
    bool init_instance(const QStringList& arguments);
    // Runs shutdown.
    void exit_instance();
    // The process's exit code after a start-up that returned false: 0 when
    // the target went to the running instance, 1 when start-up failed or
    // the running instance did not answer, 128 + the signal's number when a
    // signal ended the wait for the hand-over.
    int start_exit_code() const { return start_exit_code_; }

private:
    bool read_command_line(const QStringList& arguments);
    void read_log_options();
    void take_hand_over(const QString& target);

    std::unique_ptr<InstanceServer> server_;
    bool exited_ = false;
    int start_exit_code_ = 1;
};

} // namespace zk

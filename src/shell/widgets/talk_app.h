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

namespace zk {

class InstanceServer;

class TalkApp {
public:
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

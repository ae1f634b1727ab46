// DaemonHost: what the talk daemon needs of the window it lives in. The
// icon window implements it; the daemon's socket events, look-up
// completions and its two timers arrive at that window, which hands them
// back to the daemon. Tests implement it with a small recorder.
#pragma once

#include "platform/message_target.h"
#include "protocol/talk_call.h"

#include <QString>
#include <netinet/in.h>

namespace zk {

class DaemonHost {
public:
    virtual ~DaemonHost() = default;

    // Where socket events and reverse look-up completions are posted.
    virtual MessageTarget* event_target() = 0;
    // ANSWER_MODE_ENABLED or ANSWER_MODE_DISABLED, read at each announcement.
    virtual unsigned answer_mode() const = 0;
    // Starts or stops one of the window's timers (ids 7 and 8 are the daemon's).
    virtual void start_timer(unsigned timer_id, unsigned interval_ms) = 0;
    virtual void stop_timer(unsigned timer_id) = 0;
    // Enables or grays the "&Answer" command.
    virtual void enable_answer_command(bool enabled) = 0;
    // Opens a talk window for call (the answering side, for an accepted ring).
    virtual void open_talk_window(const TalkCall& call) = 0;
    // A new call from the very party a talk window of ours is ringing (a
    // crossing call): true when that window takes it, looking up the
    // caller's invitation and connecting, so it is not rung. listening is
    // where the caller says it listens (a window's own announcement, when
    // it calls this machine, names that window's socket).
    virtual bool take_crossing_call(const TalkCall& call, const sockaddr_in& listening) {
        static_cast<void>(call);
        static_cast<void>(listening);
        return false;
    }
    // Asks for the program to close through its normal close path.
    virtual void post_close() = 0;
    // A ring ended unanswered (it timed out, or the caller gave up).
    virtual void record_missed_call(const QString& caller, const QString& host,
                                    const QString& callee) {
        static_cast<void>(caller);
        static_cast<void>(host);
        static_cast<void>(callee);
    }
};

} // namespace zk

// FakeHost: the window a talk daemon lives in, for tests: it hands messages
// and timers to the daemon and records what the daemon asks of it.
#pragma once

#include "config/settings.h"
#include "daemon/daemon_host.h"
#include "daemon/talk_daemon.h"
#include "platform/message_target.h"

#include <vector>

namespace zk::test {

class FakeHost : public DaemonHost, public MessageTarget {
public:
    TalkDaemon* daemon = nullptr;
    unsigned mode = ANSWER_MODE_ENABLED;
    bool answer_enabled = false;
    std::vector<bool> answer_changes;
    std::vector<TalkCall> talk_windows;
    int close_requests = 0;

    MessageTarget* event_target() override { return this; }
    unsigned answer_mode() const override { return mode; }
    void start_timer(unsigned timer_id, unsigned interval_ms) override;
    void stop_timer(unsigned timer_id) override;
    void enable_answer_command(bool enabled) override;
    void open_talk_window(const TalkCall& call) override { talk_windows.push_back(call); }
    void post_close() override { ++close_requests; }
    // Crossing calls asked about, and whether a window of ours takes them.
    std::vector<TalkCall> crossing_calls;
    bool takes_crossing_calls = false;
    bool take_crossing_call(const TalkCall& call, const sockaddr_in& listening) override {
        static_cast<void>(listening);
        crossing_calls.push_back(call);
        return takes_crossing_calls;
    }
    // Each missed call as "caller@host>callee".
    std::vector<QString> missed_calls;
    void record_missed_call(const QString& caller, const QString& host,
                            const QString& callee) override {
        missed_calls.push_back(caller + QLatin1Char('@') + host + QLatin1Char('>') + callee);
    }

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void handle_timer(unsigned timer_id) override;
    bool timer_running(unsigned timer_id) const;
};

} // namespace zk::test

// Helpers for the session's tests: a lab with the virtual clock, a box
// recorder, a scripted resolver, our own address 127.0.0.1, the daemon
// ports moved to free test ports, and a fake remote daemon (on
// 127.0.0.2) and a fake own daemon (on 127.0.0.1) on those ports. The
// log goes to a temporary file that the test reads back.
#pragma once

#include "platform/log.h"
#include "protocol/daemon_port.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "session/frame_clock.h"
#include "support/datagram_tap.h"
#include "support/log_reader.h"
#include "support/recording_talk_view.h"
#include "support/test_support.h"
#include "testing/message_box_recorder.h"
#include "testing/scripted_resolver.h"
#include "testing/virtual_clock.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <arpa/inet.h>

#include <QDebug>

#include <memory>
#include <optional>

namespace zk::test {

inline const std::uint32_t local_ip = inet_addr("127.0.0.1");
inline const std::uint32_t remote_host_ip = inet_addr("127.0.0.2");

// A log of its own for one test, and the text of the lines written since
// the last call, without stamps.
class LogLines {
public:
    LogLines() {
        log_level = 7;
        open_log(path_, true);
    }
    ~LogLines() {
        close_log();
        log_level = 0;
    }
    QStringList fresh() { return reader_.fresh(); }

private:
    QTemporaryDir dir_;
    QString path_ = dir_.filePath(QStringLiteral("session.log"));
    LogReader reader_{path_};
};

// Two fake daemons on the same port of two loopback addresses.
struct TapPair {
    std::unique_ptr<DatagramTap> remote;
    std::unique_ptr<DatagramTap> local;
    std::uint16_t port = 0;
};

// Finds a port free on both addresses (bounded tries).
inline TapPair make_tap_pair() {
    TapPair pair;
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto remote = std::make_unique<DatagramTap>(remote_host_ip, 0);
        if (!remote->ok())
            continue;
        auto local = std::make_unique<DatagramTap>(local_ip, remote->port());
        if (!local->ok())
            continue;
        pair.port = remote->port();
        pair.remote = std::move(remote);
        pair.local = std::move(local);
        return pair;
    }
    return pair;
}

class SessionLab {
public:
    SessionLab() {
        own_address = local_ip;
        saved_ports_[0] = daemon_port(VARIANT_NTALK);
        saved_ports_[1] = daemon_port(VARIANT_OTALK);
        ntalk = make_tap_pair();
        otalk = make_tap_pair();
        set_daemon_port(VARIANT_NTALK, ntalk.port);
        set_daemon_port(VARIANT_OTALK, otalk.port);
    }
    ~SessionLab() {
        set_daemon_port(VARIANT_NTALK, saved_ports_[0]);
        set_daemon_port(VARIANT_OTALK, saved_ports_[1]);
    }
    SessionLab(const SessionLab&) = delete;
    SessionLab& operator=(const SessionLab&) = delete;

    bool ok() const { return ntalk.remote && otalk.remote; }
    // Lets the loop deliver what is ready now, without moving time: a
    // request, its answer and the next request take several rounds.
    void settle() {
        for (int i = 0; i < 10; ++i)
            VirtualClock::process_events();
    }
    // Moves virtual time in short steps, settling after each, so answers
    // on loopback come in at the time they were asked for.
    void advance(std::int64_t ms) {
        while (ms > 0) {
            const std::int64_t step = ms < 250 ? ms : 250;
            clock.advance(step);
            settle();
            ms -= step;
        }
    }
    // Runs the loop until done() holds, without moving time (bounded).
    bool settle_until(const std::function<bool()>& done) { return pump_until(done, 200); }
    // Runs the loop and the panes' frames (a frame of virtual time a
    // round) until done() holds (bounded).
    bool show_until(const std::function<bool()>& done, int max_frames = 1000) {
        for (int i = 0; i < max_frames; ++i) {
            if (done())
                return true;
            settle();
            clock.advance(FrameClock::FRAME_MS);
        }
        return done();
    }

    LogLines log;
    VirtualClock clock;
    MessageBoxRecorder boxes;
    ScriptedResolver resolver;
    TapPair ntalk;
    TapPair otalk;

private:
    std::uint16_t saved_ports_[2] = {518, 517};
};

// What a withdrawal of both invitations must show; an id left out is not
// looked at.
struct Withdrawal {
    std::optional<std::uint32_t> remote_id; // the DELETE at the remote daemon
    std::optional<std::uint32_t> local_id;  // the DELETE at our own daemon
    bool local_first = false;               // ours went no later than theirs
};

// Both invitations are withdrawn over new talk, once each: waits for a
// DELETE at each daemon, lets the loop run on to catch a second one, and
// checks the ids and that the session no longer counts itself inviting.
// Says what differs.
template <typename Session>
bool both_withdrawn_once(SessionLab& lab, const Session& session, const Withdrawal& expected = {}) {
    DatagramTap& remote = *lab.ntalk.remote;
    DatagramTap& local = *lab.ntalk.local;
    lab.settle_until([&] { return remote.count(DELETE) >= 1 && local.count(DELETE) >= 1; });
    lab.settle();
    if (remote.count(DELETE) != 1 || local.count(DELETE) != 1) {
        qWarning() << "DELETEs: remote" << remote.count(DELETE) << "local" << local.count(DELETE);
        return false;
    }
    const auto theirs = remote.of_type(DELETE).front();
    const auto ours = local.of_type(DELETE).front();
    if (expected.remote_id && theirs.id_num() != *expected.remote_id) {
        qWarning() << "remote DELETE id" << theirs.id_num() << "expected" << *expected.remote_id;
        return false;
    }
    if (expected.local_id && ours.id_num() != *expected.local_id) {
        qWarning() << "local DELETE id" << ours.id_num() << "expected" << *expected.local_id;
        return false;
    }
    if (expected.local_first && ours.at_ms > theirs.at_ms) {
        qWarning() << "the local DELETE came after the remote one";
        return false;
    }
    if (session.inviting()) {
        qWarning() << "still inviting after both DELETEs";
        return false;
    }
    return true;
}

} // namespace zk::test

// DaemonLab: the bench the daemon's tests build their daemon on. A talk
// daemon in a fake host's window, on virtual time, with message boxes and
// sounds recorded and host look-ups scripted. A test class derives from it,
// makes the lab in init() and ends it in cleanup(), and its test functions
// name the pieces (daemon, host, clock, dns, boxes, sounds) directly.
//
// The daemon ends first and on its own (end_daemon), so a ring presenter
// the test made for it still takes the calls of the daemon's shutdown; the
// other pieces end after it, newest first (end_lab).
#pragma once

#include "daemon/talk_daemon.h"
#include "platform/host_lookup.h"
#include "protocol/talk_codes.h"
#include "support/fake_host.h"
#include "testing/message_box_recorder.h"
#include "testing/recording_sound.h"
#include "testing/scripted_resolver.h"
#include "testing/virtual_clock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zk::test {

class DaemonLab {
public:
    DaemonLab() = default;
    ~DaemonLab();
    DaemonLab(const DaemonLab&) = delete;
    DaemonLab& operator=(const DaemonLab&) = delete;

    // A look-up's answer: name, at the loopback address.
    static HostEntry named(const std::string& name);

protected:
    // Makes the clock, the recorders, the resolver, the host and its
    // daemon (sockets not yet open).
    void make_lab();
    // Ends the daemon, unlinked from its host first.
    void end_daemon();
    // Ends the daemon if it is still there, then the rest, newest first,
    // and fails the test if a timer is still armed or a socket the lab's
    // time opened is still open.
    void end_lab();
    // The port of the daemon's socket for a variant.
    std::uint16_t port(int variant = VARIANT_NTALK) const;

    std::unique_ptr<VirtualClock> clock;
    std::unique_ptr<MessageBoxRecorder> boxes;
    std::unique_ptr<ScriptedResolver> dns;
    std::unique_ptr<RecordingSound> sounds;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<TalkDaemon> daemon;

private:
    std::size_t sockets_before_ = 0;
};

} // namespace zk::test

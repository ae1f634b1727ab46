// Making and ending the daemon tests' bench, in the order its pieces need.
#include "daemon_lab.h"

#include "support/caller.h"
#include "support/request_fields.h"

#include <QTest>

namespace zk::test {

DaemonLab::~DaemonLab() { end_lab(); }

HostEntry DaemonLab::named(const std::string& name) {
    HostEntry entry;
    entry.name = name;
    entry.addresses = {loopback};
    return entry;
}

void DaemonLab::make_lab() {
    sockets_before_ = open_socket_count();
    clock = std::make_unique<VirtualClock>();
    boxes = std::make_unique<MessageBoxRecorder>();
    dns = std::make_unique<ScriptedResolver>();
    sounds = std::make_unique<RecordingSound>();
    host = std::make_unique<FakeHost>();
    daemon = std::make_unique<TalkDaemon>(*host);
    host->daemon = daemon.get();
}

void DaemonLab::end_daemon() {
    if (host)
        host->daemon = nullptr;
    daemon.reset();
}

void DaemonLab::end_lab() {
    end_daemon();
    host.reset();
    sounds.reset();
    dns.reset();
    boxes.reset();
    // The daemon gone, nothing of it may be left: no timer armed, no socket open.
    const std::size_t timers_left = clock ? clock->armed_timers() : 0;
    const bool made = clock != nullptr;
    clock.reset();
    if (made) {
        QCOMPARE(timers_left, std::size_t{0});
        QCOMPARE(open_socket_count(), sockets_before_);
    }
}

std::uint16_t DaemonLab::port(int variant) const {
    return port_of(variant == VARIANT_NTALK ? daemon->ntalkd_sock : daemon->otalkd_sock);
}

} // namespace zk::test

// Zandrik calls Zandrik on loopback, through our own daemon running in
// the test: the calling window scans, identifies the daemon, invites and
// rings; the ring is answered with Talk, and the answering window the
// daemon asks for finds the invitation, connects, and both talk and close.
#include "session/talk_session.h"

#include "config/settings.h"
#include "daemon/talk_daemon.h"
#include "session/session_test_support.h"
#include "support/caller.h"
#include "support/fake_host.h"

#include <QTest>

using namespace zk;
using namespace zk::test;

class TestTalkWithDaemon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zandrik_calls_zandrik();
};

void TestTalkWithDaemon::zandrik_calls_zandrik() {
    LogLines log;
    VirtualClock clock;
    MessageBoxRecorder boxes;
    ScriptedResolver resolver;
    own_address = local_ip;
    HostEntry localhost;
    localhost.name = "localhost";
    localhost.addresses = {local_ip};
    resolver.answer_address(local_ip, localhost);
    const unsigned saved_flags = settings.answer_flags;
    settings.answer_flags |= AF_ANYONE;
    const std::uint16_t saved_ports[2] = {daemon_port(VARIANT_NTALK), daemon_port(VARIANT_OTALK)};

    FakeHost host;
    TalkDaemon daemon(host);
    host.daemon = &daemon;
    QVERIFY(daemon.open_daemon_sockets(0, 0));
    set_daemon_port(VARIANT_NTALK, port_of(daemon.ntalkd_sock));
    set_daemon_port(VARIANT_OTALK, port_of(daemon.otalkd_sock));

    // The calling side.
    TalkCall call;
    call.remote_user = QStringLiteral("kim");
    call.local_user = QStringLiteral("alice");
    call.host = QStringLiteral("127.0.0.1");
    call.remote_address = local_ip;
    RecordingTalkView caller_view;
    TalkSession caller(caller_view, call);
    caller.Start_Talk();
    QVERIFY(pump_until([&] {
        return daemon.ring_count() == 1 &&
               caller_view.status == QStringLiteral("Waiting for your party to respond...");
    }));
    QCOMPARE(caller_view.wrap_pane, QStringLiteral("Remote Auto-Wrap: OFF (Zandrik detected)"));
    QCOMPARE(caller_view.remote_wrap_col, 0);
    QVERIFY(caller.inviting());

    // Talk on the ring opens the answering side.
    daemon.finish_ring(daemon.ring_at(0), RingOutcome::Accepted);
    QCOMPARE(host.talk_windows.size(), std::size_t{1});
    const TalkCall answer = host.talk_windows.front();
    QCOMPARE(answer.remote_user, QStringLiteral("alice"));
    QCOMPARE(answer.local_user, QStringLiteral("kim"));
    QVERIFY(!answer.initiator);
    RecordingTalkView callee_view;
    TalkSession callee(callee_view, answer);
    callee.Start_Talk();
    QVERIFY(pump_until([&] { return caller.connected() && callee.connected(); }));
    QCOMPARE(callee_view.wrap_pane, QStringLiteral("Remote Auto-Wrap: OFF (Zandrik detected)"));
    QVERIFY(callee_view.statuses.contains(QStringLiteral("Waiting to connect with caller")));
    QCOMPARE(callee_view.status, QStringLiteral("Connected!!"));
    QCOMPARE(caller_view.status, QStringLiteral("Connected!!"));
    QCOMPARE(callee_view.erase, 0x08);
    QCOMPARE(caller_view.kill, 0x15);
    // Both invitations are gone from the daemon once the caller is through.
    QVERIFY(pump_until([&] { return !caller.inviting(); }));
    QVERIFY(pump_until([&] { return daemon.table().size() == 0; }));

    // Keys on each side reach the other as bytes.
    for (char32_t key : {U'h', U'\u00e9', U'\r'})
        QVERIFY(callee.send_char(key));
    QVERIFY(pump_until([&] { return caller_view.received.size() == 4; }));
    QCOMPARE(caller_view.received, std::string("h\xc3\xa9\n"));
    QVERIFY(caller.send_char(U'o'));
    caller.send_block("k\nbye");
    QVERIFY(pump_until([&] { return callee_view.received == "ok\nbye"; }));

    // Closing one side ends the other.
    callee.close_connection();
    QVERIFY(pump_until([&] { return !caller.connected(); }));
    QCOMPARE(caller_view.status, QStringLiteral("Connection closed..."));
    QVERIFY(caller.can_retry());
    QVERIFY(callee.can_retry());
    QVERIFY(boxes.boxes.empty());

    settings.answer_flags = saved_flags;
    set_daemon_port(VARIANT_NTALK, saved_ports[0]);
    set_daemon_port(VARIANT_OTALK, saved_ports[1]);
}

QTEST_GUILESS_MAIN(TestTalkWithDaemon)
#include "test_talk_with_daemon.moc"

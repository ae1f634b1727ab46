// Announcements whose callers' reverse look-ups hang, through the daemon and
// the program's real resolver: a genuine caller who comes after them still
// rings at once, with the dotted address, instead of waiting a minute.
//
// Before Qt starts the test moves into namespaces of its own (loopback
// only, no route out) whose only name server listens in the test and never
// answers. Where namespaces cannot be made the test exits 77 (skipped).
#include "config/load_settings.h"
#include "config/local_user_list.h"
#include "daemon/talk_daemon.h"
#include "daemon_test_support.h"
#include "platform/worker_resolver.h"
#include "support/private_network.h"
#include "support/silent_name_server.h"
#include "testing/message_box_recorder.h"
#include "testing/recording_ring_presenter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace zk;
using namespace zk::test;

namespace {

// The C library's wait for each silent question; the test is done with the
// genuine caller long before it.
constexpr int resolver_timeout_s = 5;

} // namespace

class TestLookupFlood : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<LogReader> log;
    std::unique_ptr<MessageBoxRecorder> boxes;
    std::unique_ptr<RecordingSound> sounds;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<TalkDaemon> daemon;
    std::unique_ptr<RecordingRingPresenter> presenter;

    std::uint16_t port() const { return port_of(daemon->ntalkd_sock); }

private Q_SLOTS:
    void init() {
        QVERIFY(dir.isValid());
        QVERIFY(open_log(dir.filePath(QStringLiteral("zandrik.log")), true));
        log_level = LOG_WARNINGS;
        log = std::make_unique<LogReader>(dir.filePath(QStringLiteral("zandrik.log")));
        reset_config_state();
        local_users.append(std::make_unique<ListEntry>(QStringLiteral("kim")));
        boxes = std::make_unique<MessageBoxRecorder>();
        sounds = std::make_unique<RecordingSound>();
        host = std::make_unique<FakeHost>();
        daemon = std::make_unique<TalkDaemon>(*host);
        host->daemon = daemon.get();
        presenter = std::make_unique<RecordingRingPresenter>(daemon.get());
        daemon->set_ring_presenter(presenter.get());
        QVERIFY(daemon->open_daemon_sockets(0, 0));
    }
    void cleanup() {
        host->daemon = nullptr;
        daemon.reset();
        presenter.reset();
        host.reset();
        sounds.reset();
        boxes.reset();
        close_log();
        log_level = 0;
        reset_config_state();
    }

    void a_genuine_caller_rings_at_once_behind_hung_look_ups() {
        SilentNameServer server;
        QVERIFY(server.bound());
        QVERIFY(dynamic_cast<WorkerResolver*>(&resolver()) != nullptr);

        // Hosts with a call each, whose addresses only the silent server
        // could name: every look-up asks it. Their ctl_addr addresses do not
        // matter, as the caller is named from where its datagram came from.
        const int hung = static_cast<int>(WorkerResolver::max_workers) + 8; // the waiting line of 8
        std::vector<std::unique_ptr<Caller>> hosts;
        for (int n = 0; n < hung; ++n) {
            hosts.push_back(std::make_unique<Caller>(
                htonl(ntohl(inet_addr("127.0.9.1")) + static_cast<std::uint32_t>(n))));
            RequestFields fields = hosts.back()->request_fields(VARIANT_NTALK, ANNOUNCE);
            fields.ctl_address = htonl(ntohl(inet_addr("192.0.2.1")) + static_cast<std::uint32_t>(n));
            fields.l_name = "hung" + std::to_string(n);
            hosts.back()->send(request_image(fields), port());
        }
        QVERIFY(pump_until([&] { return daemon->host_requests().size() == std::size_t(hung); }));
        QVERIFY(pump_until([&] { return server.questions() >= int(WorkerResolver::max_workers); }));

        // The genuine caller: its look-up finds the resolver's line full and
        // fails at once, so it rings with its address while the others hang.
        log->fresh();
        Caller genuine;
        RequestFields call = genuine.request_fields(VARIANT_NTALK, ANNOUNCE);
        call.l_name = "genuine";
        genuine.send(request_image(call), port());
        const std::optional<Answer> answered = genuine.receive(VARIANT_NTALK);
        QVERIFY(answered.has_value());
        QCOMPARE(answered->answer(), SUCCESS);
        QCOMPARE(daemon->ring_count(), std::size_t{1});
        QCOMPARE(daemon->ring_at(0)->caller_text(), QStringLiteral("genuine@127.0.0.1"));
        QCOMPARE(daemon->host_requests().size(), std::size_t(hung)); // none has ended yet
        QVERIFY(log->fresh().contains(QStringLiteral("DNS error (11002), trying IP addr method.")));
    }
};

int main(int argc, char** argv) {
    // The namespaces first, while the process has one thread.
    const PrivateNetwork network({{"resolv.conf", silent_resolv_conf(resolver_timeout_s)},
                                  {"hosts", "127.0.0.1 localhost\n"},
                                  {"nsswitch.conf", "hosts: files dns\n"}});
    if (!network.why_not().empty()) {
        std::printf("SKIP: %s\n", network.why_not().c_str());
        return skip_exit_code;
    }
    QCoreApplication app(argc, argv);
    TestLookupFlood test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_lookup_flood.moc"

// The real resolver against a name server that never answers.
//
// Before Qt starts, the test moves into namespaces of its own (loopback
// only, no route out) with its own resolv.conf, hosts and nsswitch.conf, so
// the C library asks DNS at 127.0.0.1:53 of this namespace and nothing
// else. The test itself listens there, notes every question and answers
// none. Where namespaces cannot be made the test exits 77 (skipped) and
// says why.
#include "platform/host_lookup.h"
#include "platform/winsock.h"
#include "platform/worker_resolver.h"
#include "support/lookup_recorder.h"
#include "support/private_network.h"
#include "support/silent_name_server.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <map>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace zk;
using zk::test::pump_until;
using zk::test::SilentNameServer;

namespace {

constexpr unsigned resolved_message = 0x407;
// Seconds the C library waits for each silent question: long enough that the
// test has filed every look-up before the first worker comes free.
constexpr int resolver_timeout_s = 2;

// Records the look-up completions it is sent.
struct Recorder : zk::test::LookupRecorder {
    Recorder() : LookupRecorder(resolved_message) {}
};

std::uint32_t ip(const std::string& dotted_address) { return inet_addr(dotted_address.c_str()); }

// 192.0.2.n, documentation addresses that exist nowhere.
std::string test_net(int n) { return "192.0.2." + std::to_string(n); }

} // namespace

class TestWorkerResolver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_flood_of_silent_look_ups_is_bounded_and_cancels_never_ask() {
        SilentNameServer server;
        QVERIFY(server.bound());
        WorkerResolver real;
        Recorder r;
        std::map<int, TaskHandle> handle_of; // by the last byte of the address
        std::vector<HostEntry> buffers(64);
        std::size_t used = 0;
        auto look_up = [&](int n) {
            const TaskHandle handle =
                real.get_host_by_addr(&r, resolved_message, ip(test_net(n)), &buffers[used++]);
            handle_of[n] = handle;
            return handle;
        };

        // Every worker blocks on a question that is never answered.
        const int workers = static_cast<int>(WorkerResolver::max_workers);
        for (int n = 1; n <= workers; ++n)
            QVERIFY(look_up(n) != 0);
        QVERIFY(pump_until([&] {
            for (int n = 1; n <= workers; ++n)
                if (server.times_asked(test_net(n)) == 0)
                    return false;
            return true;
        }));

        // The waiting line of 8 fills; the same address again joins its query.
        const int waiting = 8;
        for (int n = 101; n < 101 + waiting; ++n)
            QVERIFY(look_up(n) != 0);
        const TaskHandle second_of_101 =
            real.get_host_by_addr(&r, resolved_message, ip(test_net(101)), &buffers[used++]);
        QVERIFY(second_of_101 != 0);

        // One more fails at once, long before any worker comes free.
        const TaskHandle refused = look_up(250);
        QVERIFY(refused != 0);
        QVERIFY(pump_until([&] { return !r.completions.empty(); }));
        QCOMPARE(r.handles(), std::vector<TaskHandle>{refused});
        QCOMPARE(r.completions[0].error, WSATRY_AGAIN);

        // A name the user calls has a line of its own: not refused, it waits.
        const TaskHandle users =
            real.get_host_by_name(&r, resolved_message, "talkhost.example", &buffers[used++]);
        QVERIFY(users != 0);
        pump_until([] { return false; }, 5);
        QCOMPARE(r.handles(), std::vector<TaskHandle>{refused});

        // Cancelled while waiting: these never start and never ask.
        const int last = 101 + waiting - 1;
        for (int n = last - 3; n <= last; ++n)
            QCOMPARE(real.cancel(handle_of[n]), 0);
        QCOMPARE(real.cancel(handle_of[101]), 0); // its twin still wants the answer

        // Everything left ends through the resolver's own time-outs.
        std::vector<TaskHandle> expected{refused, second_of_101, users};
        for (int n = 1; n <= workers; ++n)
            expected.push_back(handle_of[n]);
        for (int n = 102; n < last - 3; ++n)
            expected.push_back(handle_of[n]);
        std::sort(expected.begin(), expected.end());
        QVERIFY(pump_until(
            [&] { return r.completions.size() == expected.size() && real.wait_for_workers(0); },
            1500));
        std::vector<TaskHandle> answered;
        for (const auto& completion : r.completions) {
            answered.push_back(completion.handle);
            QVERIFY2(completion.error != 0, "a silent name server gives no name");
        }
        std::sort(answered.begin(), answered.end()); // each handle once
        QCOMPARE(answered, expected);

        // The user's line went first: its name ended before the last address.
        const std::vector<TaskHandle> order = r.handles();
        const auto at = [&](TaskHandle h) { return std::find(order.begin(), order.end(), h); };
        QVERIFY(at(users) < at(handle_of[last - 4]));

        QCOMPARE(server.times_asked(test_net(101)), 1); // shared by two look-ups
        for (int n = 102; n < last - 3; ++n)
            QCOMPARE(server.times_asked(test_net(n)), 1);
        for (int n = last - 3; n <= last; ++n)
            QCOMPARE(server.times_asked(test_net(n)), 0);
        QCOMPARE(server.times_asked(test_net(250)), 0);
    }
};

int main(int argc, char** argv) {
    // The namespaces first, while the process has one thread.
    const std::string resolv = zk::test::silent_resolv_conf(resolver_timeout_s);
    const zk::test::PrivateNetwork network({{"resolv.conf", resolv},
                                            {"hosts", "127.0.0.1 localhost\n"},
                                            {"nsswitch.conf", "hosts: files dns\n"}});
    if (!network.why_not().empty()) {
        std::printf("SKIP: %s\n", network.why_not().c_str());
        return zk::test::skip_exit_code;
    }
    QCoreApplication app(argc, argv);
    TestWorkerResolver test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_worker_resolver.moc"

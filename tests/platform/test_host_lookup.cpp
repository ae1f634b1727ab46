// Host look-ups: the scripted resolver's answers, failures, silence, delays
// and cancels, and the real resolver on names from /etc/hosts only.
#include "platform/host_lookup.h"
#include "platform/winsock.h"
#include "platform/worker_resolver.h"
#include "support/lookup_recorder.h"
#include "support/test_support.h"
#include "testing/scripted_resolver.h"
#include "testing/virtual_clock.h"

#include <QTest>
#include <algorithm>
#include <memory>
#include <arpa/inet.h>
#include <vector>

using namespace zk;
using zk::test::pump_until;

namespace {

// The recorder is built with this number and the look-ups are told to send it, so both must use
// the same one.
constexpr unsigned resolved_message = 0x406;
// In network byte order, as the addresses in a HostEntry and the arguments of address look-ups
// are.
const std::uint32_t loopback = htonl(INADDR_LOOPBACK);

// Records the look-up completions it is sent.
struct Recorder : zk::test::LookupRecorder {
    Recorder() : LookupRecorder(resolved_message) {}
};

// A buffer that shows whether a look-up wrote into it.
HostEntry untouched() {
    return HostEntry{"untouched", {}, {}};
}

// The condition is never met, so events are pumped for the whole limit. Tests call this before
// checking that nothing arrived; without it an answer still in the queue would go unnoticed.
void settle() {
    pump_until([] { return false; }, 10);
}

} // namespace

// A look-up returns a handle at once; later, from the event loop, the target gets a message and
// the caller's HostEntry is filled. The free functions go to whichever resolver is installed, so
// the scripted tests create their ScriptedResolver before asking. The tests of the real resolver
// call their own WorkerResolver directly. Most tests then check three things: the handle, the
// error and whether the buffer was written.
class TestHostLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_default_resolver_is_the_real_one_until_one_is_installed() {
        QVERIFY(dynamic_cast<WorkerResolver*>(&resolver()) != nullptr);
        {
            // Constructing it installs it, and leaving the block puts the real one back. A test
            // thus needs no clean-up to keep its script from the next one.
            ScriptedResolver scripted;
            QCOMPARE(&resolver(), static_cast<Resolver*>(&scripted));
        }
        QVERIFY(dynamic_cast<WorkerResolver*>(&resolver()) != nullptr);
    }

    void scripted_names_answer_on_the_next_round_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("address");
        QTest::newRow("scripted answer")
            << QStringLiteral("talkhost") << 0 << QStringLiteral("10.1.2.3");
        QTest::newRow("scripted failure") << QStringLiteral("v6only") << WSANO_DATA << QString();
        QTest::newRow("unknown name")
            << QStringLiteral("nowhere") << WSAHOST_NOT_FOUND << QString();
        // This address is not in the script; the name is parsed as an address and returned, where
        // any other unscripted name fails with WSAHOST_NOT_FOUND.
        QTest::newRow("dotted quad answers itself")
            << QStringLiteral("192.0.2.9") << 0 << QStringLiteral("192.0.2.9");
    }
    void scripted_names_answer_on_the_next_round() {
        QFETCH(QString, name);
        QFETCH(int, error);
        QFETCH(QString, address);
        ScriptedResolver scripted;
        std::uint32_t talkhost = 0;
        QVERIFY(parse_dotted("10.1.2.3", talkhost));
        scripted.answer("talkhost", HostEntry{"talkhost.example", {"th"}, {talkhost}});
        scripted.fail("v6only", WSANO_DATA);

        Recorder r;
        HostEntry entry = untouched();
        const TaskHandle handle =
            async_get_host_by_name(&r, resolved_message, name.toStdString(), &entry);
        QVERIFY(handle != 0);
        // The caller needs the handle to recognise its completion, so the answer has to wait until
        // the call has returned.
        QVERIFY(r.completions.empty()); // never inside the call
        VirtualClock::process_events();
        QCOMPARE(r.completions.size(), size_t{1});
        QCOMPARE(r.completions[0].handle, handle);
        QCOMPARE(r.completions[0].error, error);
        if (error == 0) {
            QCOMPARE(entry.addresses.size(), size_t{1});
            QCOMPARE(QString::fromStdString(dotted(entry.addresses[0])), address);
        } else {
            // A failed look-up reports its error in the message and leaves the buffer as it was.
            QCOMPARE(entry.name, std::string("untouched"));
        }
        QCOMPARE(scripted.requests(), 1);
        QCOMPARE(scripted.names_asked(), std::vector<std::string>{name.toStdString()});
        QVERIFY(scripted.pending().empty());
    }

    void scripted_addresses_answer_or_fail() {
        ScriptedResolver scripted;
        scripted.answer_address(loopback, HostEntry{"localhost", {}, {loopback}});
        Recorder r;
        HostEntry known = untouched(), unknown = untouched();
        const TaskHandle h1 = async_get_host_by_addr(&r, resolved_message, loopback, &known);
        const TaskHandle h2 =
            async_get_host_by_addr(&r, resolved_message, htonl(0x0A000001), &unknown);
        QVERIFY(h1 != 0 && h2 != 0 && h1 != h2);
        VirtualClock::process_events();
        QCOMPARE(r.completions.size(), size_t{2});
        QCOMPARE(r.completions[0].error, 0);
        QCOMPARE(known.name, std::string("localhost"));
        QCOMPARE(r.completions[1].error, WSAHOST_NOT_FOUND);
        QCOMPARE(scripted.addresses_asked().size(), size_t{2});
    }

    void a_silent_look_up_waits_until_completed() {
        ScriptedResolver scripted;
        scripted.stay_silent("quiet");
        Recorder r;
        HostEntry entry = untouched();
        const TaskHandle handle = async_get_host_by_name(&r, resolved_message, "quiet", &entry);
        settle();
        QVERIFY(r.completions.empty());
        QCOMPARE(scripted.pending(), std::vector<TaskHandle>{handle});

        // complete() only sets the answer on its way; it is delivered when events are next
        // processed. The refused second call carries an empty entry, and the address check below
        // shows that it did not replace the first.
        QVERIFY(scripted.complete(handle, HostEntry{"quiet", {}, {loopback}}));
        QVERIFY(!scripted.complete(handle, HostEntry{})); // once only
        VirtualClock::process_events();
        QCOMPARE(r.completions.size(), size_t{1});
        QCOMPARE(r.completions[0].error, 0);
        QCOMPARE(entry.addresses, std::vector<std::uint32_t>{loopback});
        QVERIFY(scripted.pending().empty());
        QCOMPARE(cancel_async_request(handle), SOCKET_ERROR); // already done
    }

    // The two rows cancel at different stages: one with a scripted answer waiting for the next
    // round, the other with a request that would wait until completed by hand. Both must end
    // without a message and without a write.
    void a_cancelled_look_up_never_answers_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("answer already on its way") << false;
        QTest::newRow("silent, then completed") << true;
    }
    void a_cancelled_look_up_never_answers() {
        QFETCH(bool, silent);
        ScriptedResolver scripted;
        if (silent)
            scripted.stay_silent("host");
        else
            scripted.answer("host", HostEntry{"host", {}, {loopback}});
        Recorder r;
        HostEntry entry = untouched();
        const TaskHandle handle = async_get_host_by_name(&r, resolved_message, "host", &entry);
        QCOMPARE(cancel_async_request(handle), 0);
        // A handle can be cancelled once. The failed second attempt is not counted, so cancels()
        // is still 1 at the end.
        QCOMPARE(cancel_async_request(handle), SOCKET_ERROR);
        QVERIFY(!scripted.complete(handle, HostEntry{"late", {}, {loopback}}));
        settle();
        QVERIFY(r.completions.empty());
        QCOMPARE(entry.name, std::string("untouched"));
        QCOMPARE(scripted.cancels(), 1);
        QVERIFY(scripted.pending().empty());
    }

    void a_delayed_answer_follows_virtual_time() {
        // The delays run on this clock, so no real time passes. It is declared before the resolver
        // and is therefore destroyed after it.
        VirtualClock clock;
        ScriptedResolver scripted;
        scripted.answer("slow", HostEntry{"slow", {}, {loopback}}, 20000);
        scripted.fail("slower", WSATRY_AGAIN, 30000);
        Recorder r;
        HostEntry slow = untouched(), slower = untouched();
        const TaskHandle h1 = async_get_host_by_name(&r, resolved_message, "slow", &slow);
        const TaskHandle h2 = async_get_host_by_name(&r, resolved_message, "slower", &slower);
        // One millisecond short of the 20000 set for "slow"; the single step that follows makes it
        // due, which pins the delay exactly.
        clock.advance(19999);
        QVERIFY(r.completions.empty());
        clock.advance(1);
        QCOMPARE(r.completions.size(), size_t{1});
        QCOMPARE(r.completions[0].handle, h1);
        QCOMPARE(cancel_async_request(h2), 0);
        // Takes the time to 80000, far beyond the 30000 at which "slower" would have answered had
        // it not been cancelled.
        clock.advance(60000);
        QCOMPARE(r.completions.size(), size_t{1});
        QCOMPARE(slower.name, std::string("untouched"));
    }

    void an_answer_for_a_gone_target_leaves_the_buffer_alone_data() {
        QTest::addColumn<bool>("scripted");
        QTest::newRow("scripted") << true;
        QTest::newRow("real, dotted quad") << false;
    }
    void an_answer_for_a_gone_target_leaves_the_buffer_alone() {
        // The buffer normally lives in the target; here it outlives it, so a
        // write after the target went shows.
        QFETCH(bool, scripted);
        std::unique_ptr<ScriptedResolver> script;
        WorkerResolver real;
        if (scripted)
            script = std::make_unique<ScriptedResolver>();
        // The cast gives both branches the common type Resolver&. script is dereferenced only on
        // the scripted row, as it is null on the other.
        Resolver& chosen = scripted ? static_cast<Resolver&>(*script) : real;
        HostEntry entry = untouched();
        auto r = std::make_unique<Recorder>();
        // A dotted quad succeeds with either resolver, without a script entry. A buffer left
        // untouched is then due to the missing target and not to a failed look-up.
        QVERIFY(chosen.get_host_by_name(r.get(), resolved_message, "127.0.0.1", &entry) != 0);
        // The target goes after the request and before any event is processed, so the answer finds
        // nobody to receive it.
        r.reset();
        QVERIFY(real.wait_for_workers(30000));
        settle();
        QCOMPARE(entry.name, std::string("untouched"));
    }

    void the_real_resolver_reads_localhost_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("name from /etc/hosts") << QStringLiteral("localhost");
        QTest::newRow("dotted quad") << QStringLiteral("127.0.0.1");
    }
    void the_real_resolver_reads_localhost() {
        QFETCH(QString, name);
        WorkerResolver real;
        Recorder r;
        HostEntry entry = untouched();
        const TaskHandle handle =
            real.get_host_by_name(&r, resolved_message, name.toStdString(), &entry);
        QVERIFY(handle != 0);
        QVERIFY(real.wait_for_workers(30000));
        // The worker being done does not mean the message has arrived: delivery still needs the
        // event loop of this thread, so the wait is followed by pumping.
        QVERIFY(pump_until([&] { return !r.completions.empty(); }));
        QCOMPARE(r.completions[0].handle, handle);
        QCOMPARE(r.completions[0].error, 0);
        // The exact name is left open because it depends on the machine's hosts file; it only has
        // to be there and differ from the marker.
        QVERIFY(!entry.name.empty() && entry.name != "untouched");
        // Searched for, not compared as a whole list, since the machine may give further addresses
        // for the name.
        QVERIFY(std::find(entry.addresses.begin(), entry.addresses.end(), loopback) !=
                entry.addresses.end());
    }

    void the_real_resolver_names_the_loopback_address() {
        WorkerResolver real;
        Recorder r;
        HostEntry entry = untouched();
        const TaskHandle handle = real.get_host_by_addr(&r, resolved_message, loopback, &entry);
        QVERIFY(real.wait_for_workers(30000));
        QVERIFY(pump_until([&] { return !r.completions.empty(); }));
        QCOMPARE(r.completions[0].handle, handle);
        QCOMPARE(r.completions[0].error, 0);
        QVERIFY(!entry.name.empty() && entry.name != "untouched");
        // Unlike a look-up by name, this one must return just the address that was asked about.
        QCOMPARE(entry.addresses, std::vector<std::uint32_t>{loopback});
    }

    // One row goes through a worker thread and the other is a dotted quad, which needs no name
    // look-up. Cancelling has to work alike for both.
    void the_real_resolver_drops_a_cancelled_answer_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("on a worker") << QStringLiteral("localhost");
        QTest::newRow("dotted quad") << QStringLiteral("127.0.0.1");
    }
    void the_real_resolver_drops_a_cancelled_answer() {
        QFETCH(QString, name);
        WorkerResolver real;
        Recorder r;
        HostEntry entry = untouched();
        const TaskHandle handle =
            real.get_host_by_name(&r, resolved_message, name.toStdString(), &entry);
        // No event has been processed since the request, so the answer can't have been delivered
        // yet. Cancelling must succeed even if the worker has already finished.
        QCOMPARE(real.cancel(handle), 0);
        // Waiting for the worker and then settling gives a wrongly kept answer every chance to
        // arrive; checking at once would pass merely because it was early.
        QVERIFY(real.wait_for_workers(30000));
        settle();
        QVERIFY(r.completions.empty());
        QCOMPARE(entry.name, std::string("untouched"));
        QCOMPARE(real.cancel(handle), SOCKET_ERROR);
    }
};

QTEST_GUILESS_MAIN(TestHostLookup)
#include "test_host_lookup.moc"

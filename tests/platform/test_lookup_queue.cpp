// The resolver's line of queries: sharing, the bound, and cancels that keep a
// waiting query from ever running.
#include "platform/lookup_queue.h"

#include <QTest>

using namespace zk;
using Admission = LookupQueue::Admission;

// Checks the bookkeeping of LookupQueue with plain calls; no worker threads or real look-ups are
// involved. The constructor takes the number of workers and the bound on waiting queries. add()
// files a handle under a query's text and tells whether the query starts, waits, joins an
// identical one or is refused. finish() frees the worker and returns the handles to answer, after
// which take_next() hands out the next waiting query, so the tests call them in that order.
class TestLookupQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queries_run_wait_or_are_refused() {
        LookupQueue queue(2, 2);
        QCOMPARE(queue.add("addr 192.0.2.1", 1), Admission::Start);
        QCOMPARE(queue.add("addr 192.0.2.2", 2), Admission::Start);
        QCOMPARE(queue.add("addr 192.0.2.3", 3), Admission::Waiting);
        QCOMPARE(queue.add("addr 192.0.2.4", 4), Admission::Waiting);
        QCOMPARE(queue.add("addr 192.0.2.5", 5), Admission::Refused);
        QCOMPARE(queue.running(), size_t{2});
        QCOMPARE(queue.waiting(), size_t{2});
        QVERIFY(!queue.remove(5)); // a refused look-up was never filed
        // Two queries wait, but both workers are busy, so nothing is handed out.
        QVERIFY(!queue.take_next()); // no free worker

        QCOMPARE(queue.finish("addr 192.0.2.1"), std::vector<LookupQueue::Handle>{1});
        QCOMPARE(queue.take_next(), std::optional<std::string>("addr 192.0.2.3"));
        QVERIFY(!queue.take_next());
        QCOMPARE(queue.add("addr 192.0.2.5", 6), Admission::Waiting); // room again
    }

    void the_users_line_goes_first_and_a_network_flood_cannot_fill_it() {
        using Lane = LookupQueue::Lane;
        LookupQueue queue(1, 2);
        QCOMPARE(queue.add("addr 192.0.2.1", 1), Admission::Start);
        QCOMPARE(queue.add("addr 192.0.2.2", 2), Admission::Waiting);
        QCOMPARE(queue.add("addr 192.0.2.3", 3), Admission::Waiting);
        QCOMPARE(queue.add("addr 192.0.2.4", 4), Admission::Refused); // the network's line is full
        // Each lane has its own bound of 2: the full network line does not keep the user's queries
        // out, and four can wait in all.
        QCOMPARE(queue.add("name talkhost", 5, Lane::User), Admission::Waiting);
        QCOMPARE(queue.add("name otherhost", 6, Lane::User), Admission::Waiting);
        QCOMPARE(queue.add("name third", 7, Lane::User), Admission::Refused); // its own bound
        QCOMPARE(queue.waiting(), size_t{4});

        queue.finish("addr 192.0.2.1");
        QCOMPARE(queue.take_next(), std::optional<std::string>("name talkhost"));
        QVERIFY(queue.remove(6)); // cancelled while waiting: it never runs
        queue.finish("name talkhost");
        // With handle 6 gone the user's line is empty, so the network's line gets its turn, oldest
        // first.
        QCOMPARE(queue.take_next(), std::optional<std::string>("addr 192.0.2.2"));
    }

    void identical_look_ups_share_one_query_data() {
        QTest::addColumn<bool>("waits"); // whether the shared query waits for a worker
        QTest::newRow("while it runs") << false;
        QTest::newRow("while it waits") << true;
    }
    void identical_look_ups_share_one_query() {
        QFETCH(bool, waits);
        LookupQueue queue(1, 1);
        const std::string shared = "addr 192.0.2.1", other = "addr 192.0.2.9";
        // Handle 100 takes the only worker and handle 1 the only waiting place; the row decides
        // which of the two queries is the shared one.
        QCOMPARE(queue.add(waits ? other : shared, 100), Admission::Start);
        QCOMPARE(queue.add(waits ? shared : other, 1), Admission::Waiting);
        // The line is full, yet the same address still gets in, for nothing.
        QCOMPARE(queue.add(shared, 2), Admission::Joined);
        QCOMPARE(queue.add(shared, 3), Admission::Joined);
        // A different address is still refused, which shows that the line was full while handles 2
        // and 3 joined.
        QCOMPARE(queue.add("addr 192.0.2.2", 4), Admission::Refused);
        // A waiting query has to be taken by a worker before it can be finished, so the other one
        // ends first.
        if (waits) {
            queue.finish(other);
            QCOMPARE(queue.take_next(), std::optional<std::string>(shared));
        }
        QVERIFY(queue.remove(2));
        const std::vector<LookupQueue::Handle> answered = queue.finish(shared);
        // The handle that filed the query comes first, then those that joined: 1 and 3 if it
        // waited, 100 and 3 if it ran. Handle 2 was cancelled and is left out.
        QCOMPARE(answered, (std::vector<LookupQueue::Handle>{waits ? 1u : 100u, 3}));
        QVERIFY(!queue.remove(3)); // answered: no longer filed
    }

    void a_cancelled_waiting_query_never_runs() {
        LookupQueue queue(1, 3);
        QCOMPARE(queue.add("addr 192.0.2.1", 1), Admission::Start);
        QCOMPARE(queue.add("addr 192.0.2.2", 2), Admission::Waiting);
        QCOMPARE(queue.add("addr 192.0.2.3", 3), Admission::Waiting);
        QCOMPARE(queue.add("addr 192.0.2.3", 4), Admission::Joined);
        std::string dropped;
        // The query's text is handed back only when its last handle leaves while it is still
        // waiting.
        QVERIFY(queue.remove(2, &dropped));
        QCOMPARE(dropped, std::string("addr 192.0.2.2"));
        dropped.clear();
        QVERIFY(queue.remove(3, &dropped));
        QVERIFY(dropped.empty()); // handle 4 still wants it
        QCOMPARE(queue.waiting(), size_t{1});

        queue.finish("addr 192.0.2.1");
        QCOMPARE(queue.take_next(), std::optional<std::string>("addr 192.0.2.3"));
        QVERIFY(!queue.take_next());
    }

    void a_cancelled_running_query_keeps_its_worker() {
        LookupQueue queue(1, 1);
        QCOMPARE(queue.add("addr 192.0.2.1", 1), Admission::Start);
        std::string dropped;
        QVERIFY(queue.remove(1, &dropped));
        // No text comes back for a running query, even when its last handle leaves.
        QVERIFY(dropped.empty());
        QCOMPARE(queue.running(), size_t{1}); // still blocking in the C library
        // A new look-up of the same address takes the query still in flight.
        QCOMPARE(queue.add("addr 192.0.2.1", 2), Admission::Joined);
        // The abandoned query still holds the only worker, so another address has to wait.
        QCOMPARE(queue.add("addr 192.0.2.2", 3), Admission::Waiting);
        // Only the handle that joined later is answered; the cancelled handle 1 is not.
        QCOMPARE(queue.finish("addr 192.0.2.1"), std::vector<LookupQueue::Handle>{2});
        QCOMPARE(queue.take_next(), std::optional<std::string>("addr 192.0.2.2"));
    }
};

QTEST_GUILESS_MAIN(TestLookupQueue)
#include "test_lookup_queue.moc"

// One log line per burst of refusals: the burst's edges, a sender let in
// again, and the bound on remembered senders.
#include "daemon/refusal_log.h"

#include <QTest>

using namespace zk;

class TestRefusalLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_burst_is_logged_once() {
        RefusalLog log;
        const std::uint32_t a = 1, b = 2;
        QVERIFY(log.refused(a, 1000));
        for (std::time_t t = 1000; t < 1300; t += 5)
            QVERIFY(!log.refused(a, t)); // a steady sender: one burst
        QVERIFY(log.refused(b, 1300));   // another sender has its own
    }

    // The README: a burst ends after 60 s without a refusal.
    void a_pause_of_61_seconds_ends_a_burst_data() {
        QTest::addColumn<int>("pause");
        QTest::addColumn<bool>("logged");
        QTest::newRow("59 s") << 59 << false;
        QTest::newRow("60 s") << 60 << false;
        QTest::newRow("61 s") << 61 << true;
        QTest::newRow("an hour") << 3600 << true;
    }
    void a_pause_of_61_seconds_ends_a_burst() {
        QFETCH(int, pause);
        QFETCH(bool, logged);
        RefusalLog log;
        QVERIFY(log.refused(9, 5000));
        QVERIFY(!log.refused(9, 5010));
        QCOMPARE(log.refused(9, 5010 + pause), logged);
        QVERIFY(!log.refused(9, 5010 + pause + 1)); // and the next burst goes on
    }

    void a_sender_let_in_starts_afresh() {
        RefusalLog log;
        QVERIFY(log.refused(7, 100));
        QVERIFY(!log.refused(7, 101));
        log.let_in(7);
        QVERIFY(log.refused(7, 102));
    }

    void many_senders_stay_bounded() {
        RefusalLog log;
        for (std::uint32_t s = 0; s < 5 * REFUSAL_LOG_SENDERS; ++s)
            QVERIFY(log.refused(s, static_cast<std::time_t>(s))); // each second a new one
        QVERIFY(log.senders() <= REFUSAL_LOG_SENDERS);
        // All at once: old ones cannot be told apart, so the memory starts over.
        for (std::uint32_t s = 0; s < 3 * REFUSAL_LOG_SENDERS; ++s)
            log.refused(100000 + s, 99999);
        QVERIFY(log.senders() <= REFUSAL_LOG_SENDERS);
    }
};

QTEST_GUILESS_MAIN(TestRefusalLog)
#include "test_refusal_log.moc"

// The program's timer service on Qt's real timers: ticks reach their
// target until killed, a target's timers go together, and a tick for a
// target that has gone stops its timer. Real waits, each bounded.
#include "platform/message_target.h"
#include "platform/qt_timer_service.h"

#include <QTimerEvent>
#include <QtTest>
#include <memory>

using namespace zk;

namespace {

struct Ticked : MessageTarget {
    LRESULT handle_message(unsigned, WPARAM, LPARAM) override { return 0; }
    void handle_timer(unsigned id) override { ids.push_back(id); }
    std::vector<unsigned> ids;
};

// Counts the Qt timer events the service gets, ticks or not.
class CountingService : public QtTimerService {
public:
    int events = 0;

protected:
    void timerEvent(QTimerEvent* event) override {
        ++events;
        QtTimerService::timerEvent(event);
    }
};

} // namespace

class TestQtTimerService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ticks_reach_the_target_until_the_timer_is_killed() {
        QtTimerService service;
        Ticked target;
        service.set_timer(&target, 7, 5);
        QVERIFY(service.timer_running(&target, 7));
        QVERIFY(QTest::qWaitFor([&] { return target.ids.size() >= 2; }, 5000));
        QCOMPARE(target.ids.front(), 7u);
        service.kill_timer(&target, 7);
        QVERIFY(!service.timer_running(&target, 7));
        const std::size_t seen = target.ids.size();
        QTest::qWait(50);
        QCOMPARE(target.ids.size(), seen);
    }

    void a_targets_timers_go_together_and_no_others() {
        QtTimerService service;
        Ticked one, two;
        service.set_timer(&one, 1, 1000);
        service.set_timer(&one, 2, 1000);
        service.set_timer(&two, 1, 1000);
        service.kill_timers_of(&one);
        QVERIFY(!service.timer_running(&one, 1));
        QVERIFY(!service.timer_running(&one, 2));
        QVERIFY(service.timer_running(&two, 1));
    }

    void a_tick_for_a_target_that_has_gone_stops_its_timer() {
        CountingService service;
        auto target = std::make_unique<Ticked>();
        // Not this service's business when the target goes (its end tells
        // the installed service only), so the next tick finds nobody.
        service.set_timer(target.get(), 3, 5);
        target.reset();
        QVERIFY(QTest::qWaitFor([&] { return service.events >= 1; }, 5000));
        QTest::qWait(50); // ten more periods
        QCOMPARE(service.events, 1);
    }
};

QTEST_GUILESS_MAIN(TestQtTimerService)
#include "test_qt_timer_service.moc"

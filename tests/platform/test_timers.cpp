// The timer service in use: the program's own Qt service unless a test
// installed one, and a target that goes stops its timers in whichever
// service is in use then, never in one that merely stands by.
#include "platform/message_target.h"
#include "platform/qt_timer_service.h"
#include "platform/timers.h"

#include <QtTest>
#include <memory>
#include <vector>

using namespace zk;

namespace {

struct Target : MessageTarget {
    LRESULT handle_message(unsigned, WPARAM, LPARAM) override { return 0; }
};

// Notes whose timers it was asked to stop.
struct Recorder : TimerService {
    void set_timer(MessageTarget*, unsigned, unsigned) override {}
    void kill_timer(MessageTarget*, unsigned) override {}
    void kill_timers_of(MessageTarget* target) override { gone.push_back(target->target_id()); }
    bool timer_running(const MessageTarget*, unsigned) const override { return false; }
    std::time_t calendar_time() const override { return 0; }
    std::int64_t monotonic_ms() const override { return 0; }
    std::vector<TargetId> gone;
};

} // namespace

class TestTimers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_programs_service_serves_unless_one_is_installed() {
        TimerService& own = timer_service();
        QVERIFY(dynamic_cast<QtTimerService*>(&own) != nullptr);
        Recorder recorder;
        TimerService* before = install_timer_service(&recorder);
        QCOMPARE(&timer_service(), &recorder);
        QCOMPARE(install_timer_service(before), &recorder);
        QCOMPARE(&timer_service(), &own);

        // The calls go to the service in use.
        Target target;
        set_timer(&target, 4, 60000);
        QVERIFY(own.timer_running(&target, 4));
        kill_timer(&target, 4);
        QVERIFY(!own.timer_running(&target, 4));
    }

    void a_target_that_goes_tells_the_service_in_use() {
        QFETCH(bool, own_set);
        QFETCH(bool, installed);
        QFETCH(bool, own_told);
        QFETCH(bool, installed_told);
        TimerService* const program = timer_service_in_use(); // the Qt service of the case above
        Recorder own, test;
        set_default_timer_service(own_set ? &own : nullptr);
        TimerService* before = install_timer_service(installed ? &test : nullptr);
        TargetId id = 0;
        {
            Target target;
            id = target.target_id();
        }
        install_timer_service(before);
        set_default_timer_service(program);
        const std::vector<TargetId> told{id}, untold;
        QCOMPARE(own.gone, own_told ? told : untold);
        QCOMPARE(test.gone, installed_told ? told : untold);
    }
    void a_target_that_goes_tells_the_service_in_use_data() {
        QTest::addColumn<bool>("own_set");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("own_told");
        QTest::addColumn<bool>("installed_told");
        QTest::newRow("none made yet") << false << false << false << false;
        QTest::newRow("the program's own") << true << false << true << false;
        QTest::newRow("installed, none made") << false << true << false << true;
        QTest::newRow("installed over the program's") << true << true << false << true;
    }
};

QTEST_GUILESS_MAIN(TestTimers)
#include "test_timers.moc"

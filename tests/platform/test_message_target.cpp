// Posted and sent messages, and window timers on virtual time.
#include "platform/message_target.h"
#include "platform/timers.h"
#include "testing/slow_clock.h"
#include "testing/virtual_clock.h"

#include <QCoreApplication>
#include <QEvent>

#include <QTest>
#include <memory>
#include <vector>

using namespace zk;

namespace {

// The tests here drive sent and posted messages and window timers through a target that keeps what
// reaches it. Posted messages wait until the event loop is run by VirtualClock::process_events or
// by advancing the clock, and timers fire as VirtualClock::advance moves the virtual time, so no
// test sleeps. The tick handler reads the clock pointer, which starts null, so a test must set it
// before a timer can fire. Each test with a clock declares it before its targets, so that the
// clock still exists while a target's destructor removes its timers.
struct Recorder : MessageTarget {
    struct Message {
        unsigned number;
        WPARAM wparam;
        LPARAM lparam;
    };
    std::vector<Message> messages;
    std::vector<std::pair<std::int64_t, unsigned>> ticks; // (virtual ms, timer id)
    VirtualClock* clock = nullptr;

    LRESULT handle_message(unsigned number, WPARAM wparam, LPARAM lparam) override {
        messages.push_back({number, wparam, lparam});
        // A value that is neither zero nor an argument of the tests, so that send_message
        // returning it shows the handler's own result came back.
        return 42;
    }
    void handle_timer(unsigned id) override { ticks.emplace_back(clock->monotonic_ms(), id); }
};

} // namespace

class TestMessageTarget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void send_delivers_at_once_and_post_later() {
        Recorder r;
        QCOMPARE(send_message(&r, 0x401, 7, 9), LRESULT{42});
        QCOMPARE(r.messages.size(), size_t{1});
        post_message(&r, 0x402, 1, 2);
        post_message(&r, 0x403, 3, 4);
        // Still one: posting only queues, and the handler runs when the events are processed.
        QCOMPARE(r.messages.size(), size_t{1});
        VirtualClock::process_events();
        QCOMPARE(r.messages.size(), size_t{3});
        QCOMPARE(r.messages[1].number, 0x402u); // in posting order
        QCOMPARE(r.messages[2].lparam, LPARAM{4});
    }

    void message_to_a_gone_target_is_dropped() {
        auto r = std::make_unique<Recorder>();
        // Taken while the target lives, because the lookup after the reset can go by the id alone.
        const TargetId id = r->target_id();
        post_message(r.get(), 0x401, 0, 0);
        r.reset();
        VirtualClock::process_events(); // must not touch the freed object
        QVERIFY(MessageTarget::find(id) == nullptr);
    }

    // Messages that take long (a flood's reads) give way to a Qt event that
    // came after them (a key): it is handled before the rest, which still
    // come, in order.
    void long_messages_give_way_to_events_that_came_after_them() {
        SlowClock clock; // each message takes longer than a pass may
        std::vector<int> order;
        // Messages and the key event write into one shared list, as only that shows their order
        // relative to each other; 0 stands for the key, 1 to 3 for the messages.
        struct Handler : Recorder {
            std::vector<int>* order = nullptr;
            LRESULT handle_message(unsigned number, WPARAM, LPARAM) override {
                order->push_back(static_cast<int>(number));
                return 0;
            }
        } messages;
        messages.order = &order;
        struct Key : QObject {
            std::vector<int>* order = nullptr;
            bool event(QEvent* event) override {
                if (event->type() != QEvent::User)
                    return QObject::event(event);
                order->push_back(0);
                return true;
            }
        } key;
        key.order = &order;
        for (unsigned n = 1; n <= 3; ++n)
            post_message(&messages, n, 0, 0);
        QCoreApplication::postEvent(&key, new QEvent(QEvent::User));
        // One pass may end with messages still queued, so several rounds are run. The key was
        // posted last, yet comes second: message 1 uses up its pass, the key goes next, then 2 and
        // 3.
        for (int round = 0; round < 5; ++round)
            VirtualClock::process_events();
        QCOMPARE(order, (std::vector<int>{1, 0, 2, 3}));
    }

    void select_words_pack_event_and_error() {
        const LPARAM word = make_select_lparam(16, 10061);
        QCOMPARE(select_event(word), 16u);
        QCOMPARE(select_error(word), 10061);
    }

    void timers_fire_in_time_order_on_the_deadline() {
        VirtualClock clock;
        Recorder r;
        r.clock = &clock;
        set_timer(&r, 1, 5000);
        set_timer(&r, 2, 30000);
        clock.advance(4999); // one tick before the deadline: nothing
        QVERIFY(r.ticks.empty());
        clock.advance(1);
        QCOMPARE(r.ticks.size(), size_t{1});
        QCOMPARE(r.ticks[0], std::make_pair(std::int64_t{5000}, 1u));
        clock.advance(25000); // 10000, 15000, ..., 30000 (timer 1 set first wins the tie)
        // One tick at 5000, five more of timer 1 from 10000 to 30000 and one of timer 2 make
        // seven, so the tie at 30000 sits at indexes 5 and 6.
        QCOMPARE(r.ticks.size(), size_t{7});
        QCOMPARE(r.ticks[5], std::make_pair(std::int64_t{30000}, 1u));
        QCOMPARE(r.ticks[6], std::make_pair(std::int64_t{30000}, 2u));
        QCOMPARE(clock.calendar_time(), std::time_t{1'800'000'030});
    }

    void killed_and_restarted_timers() {
        VirtualClock clock;
        Recorder r;
        r.clock = &clock;
        set_timer(&r, 7, 1000);
        clock.advance(1500);
        set_timer(&r, 7, 1000); // restarts from now
        // Set again at 1500, the timer is due at 2500 and no longer at 2000; at 2499 there is
        // still only the tick from 1000.
        clock.advance(999);
        QCOMPARE(r.ticks.size(), size_t{1});
        clock.advance(1);
        QCOMPARE(r.ticks.size(), size_t{2});
        kill_timer(&r, 7);
        QVERIFY(!clock.timer_running(&r, 7));
        clock.advance(10000);
        QCOMPARE(r.ticks.size(), size_t{2});
    }

    void a_tick_may_kill_its_own_timer_and_a_gone_target_stops_ticking() {
        VirtualClock clock;
        struct SelfKiller : Recorder {
            void handle_timer(unsigned id) override {
                Recorder::handle_timer(id);
                // The timer goes away while its own tick is being delivered, so the service must
                // not rely on it still being there once the handler returns.
                kill_timer(this, id);
            }
        } r;
        r.clock = &clock;
        set_timer(&r, 8, 1000);
        clock.advance(5000);
        // Left running, the timer would have ticked five times in 5000 ms.
        QCOMPARE(r.ticks.size(), size_t{1});

        auto gone = std::make_unique<Recorder>();
        gone->clock = &clock;
        set_timer(gone.get(), 3, 10);
        QCOMPARE(clock.armed_timers(), std::size_t{1}); // the self-killer has none left
        gone.reset();
        QCOMPARE(clock.armed_timers(), std::size_t{0});
        clock.advance(100); // the destructor removed its timers
        // The count covers the whole clock: the one tick is the self-killer's, and the 10 ms timer
        // of the gone target added none.
        QCOMPARE(clock.ticks_delivered(), std::int64_t{1});
    }

    void posted_messages_arrive_between_timer_firings() {
        VirtualClock clock;
        struct Poster : Recorder {
            void handle_timer(unsigned id) override {
                Recorder::handle_timer(id);
                post_message(this, 0x400 + id, 0, 0);
            }
        } r;
        r.clock = &clock;
        set_timer(&r, 1, 1000);
        clock.advance(2000);
        // A single advance covers the firings at 1000 and 2000, and both posted messages have
        // arrived when it returns, the last one too, without a separate process_events.
        QCOMPARE(r.messages.size(), size_t{2});
    }
};

QTEST_GUILESS_MAIN(TestMessageTarget)
#include "test_message_target.moc"

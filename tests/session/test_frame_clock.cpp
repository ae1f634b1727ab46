// The frame tick the panes share: how much one tick applies, with the
// user typing and not.
#include "session/frame_clock.h"

#include "testing/slow_clock.h"
#include "testing/stepping_clock.h"
#include "testing/virtual_clock.h"

#include <QtTest>
#include <array>
#include <string>

using namespace zk;

namespace {

// A pane with many parts waiting, one applied a call.
struct WaitingPane final : FrameClock::Client {
    int left = 100'000;
    int applied = 0;
    ~WaitingPane() { FrameClock::shared().forget(*this); }
    bool apply_frame() override {
        ++applied;
        return --left > 0;
    }
};

// A key press, as the event loop delivers it: noted in a log.
struct Key final : QObject {
    std::string* log = nullptr;
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        *log += 'k';
        return true;
    }
};

// A pane that only paints; how many times it did.
struct PaintingPane final : FrameClock::Client {
    int paints = 0;
    std::string* log = nullptr;
    bool active = false; // in the window the user works in
    ~PaintingPane() { FrameClock::shared().forget(*this); }
    bool apply_frame() override { return false; }
    void paint_frame() override {
        ++paints;
        if (log)
            *log += active ? 'a' : 'p';
    }
    bool first_to_paint() const override { return active; }
};

} // namespace

class TestFrameClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Work that fills the frames makes them grow, but a tick of a grown
    // frame still applies no more than a budget of the shortest frame, so
    // a key never waits behind a long tick. While the user types the rest
    // keeps to the ticks; otherwise it goes on behind the events, a budget
    // at a time.
    void a_tick_of_a_grown_frame_applies_one_budget() {
        SlowClock slow; // each share costs more than a budget
        FrameClock& frames = FrameClock::shared();
        {
            WaitingPane pane;
            frames.request(pane);
            for (int n = 0; n < 100 && frames.frame_ms() < 4 * FrameClock::FRAME_MS; ++n)
                slow.advance(frames.frame_ms());
            QVERIFY(frames.frame_ms() >= 4 * FrameClock::FRAME_MS);

            frames.note_key();
            int before = pane.applied;
            frames.handle_timer(FrameClock::FRAME_TIMER);
            QCOMPARE(pane.applied - before, 1);
            before = pane.applied;
            for (int round = 0; round < 5; ++round)
                VirtualClock::process_events();
            QCOMPARE(pane.applied, before); // typing: the rest waits for a tick

            slow.advance(FrameClock::TYPING_MS);
            before = pane.applied;
            frames.handle_timer(FrameClock::FRAME_TIMER);
            QCOMPARE(pane.applied - before, 1);
            for (int round = 0; round < 5; ++round)
                QCoreApplication::sendPostedEvents(); // one pass: one message
            QCOMPARE(pane.applied - before, 6); // a budget a message, no tick between
        }
        slow.advance(2 * FrameClock::LONGEST_FRAME_MS); // a quiet frame: the frames stop
        QCOMPARE(frames.frame_ms(), FrameClock::FRAME_MS);
    }

    // Text asked for while the frames run is applied behind the events
    // that wait, not held for the next tick.
    void text_while_the_frames_run_goes_in_behind_the_events() {
        VirtualClock clock;
        FrameClock& frames = FrameClock::shared();
        WaitingPane first, second;
        first.left = 1;
        second.left = 1;
        frames.request(first); // after a quiet frame: at once
        QCOMPARE(first.applied, 1);
        frames.request(second);
        QCOMPARE(second.applied, 0);
        VirtualClock::process_events();
        QCOMPARE(second.applied, 1);
        clock.advance(2 * FrameClock::FRAME_MS);
    }

    // While the user types a tick spends less than its usual budget, so
    // the keys find the program idle most of the time.
    void a_tick_spends_less_while_the_user_types() {
        SteppingClock clock(2000); // each reading: 2 ms gone
        FrameClock& frames = FrameClock::shared();
        {
            WaitingPane pane;
            frames.request(pane);
            int before = pane.applied;
            frames.handle_timer(FrameClock::FRAME_TIMER);
            QCOMPARE(pane.applied - before, 2);
            frames.note_key();
            before = pane.applied;
            frames.handle_timer(FrameClock::FRAME_TIMER);
            QCOMPARE(pane.applied - before, 1);
        }
        clock.advance(FrameClock::TYPING_MS + 2 * FrameClock::LONGEST_FRAME_MS);
    }

    // A pane paints once no paint was asked for a moment, and once a
    // frame however often it asks (the rest at the next tick); the paints
    // of several panes share the budget, so they are not one long piece.
    void paints_come_once_a_frame_and_share_the_budget() {
        {
            VirtualClock clock;
            clock.advance(FrameClock::TYPING_MS); // no key of an earlier case counts
            FrameClock& frames = FrameClock::shared();
            PaintingPane pane;
            frames.request_paint(pane); // the frames start
            VirtualClock::process_events();
            QCOMPARE(pane.paints, 0); // more text may come
            clock.advance(FrameClock::PAINT_LULL_MS);
            QCOMPARE(pane.paints, 1);
            frames.request_paint(pane);
            clock.advance(FrameClock::PAINT_LULL_MS);
            QCOMPARE(pane.paints, 1); // painted in this frame: at the tick
            clock.advance(FrameClock::FRAME_MS - 2 * FrameClock::PAINT_LULL_MS);
            QCOMPARE(pane.paints, 2);
            clock.advance(2 * FrameClock::FRAME_MS);
        }
        SlowClock slow; // each paint costs more than a budget
        slow.advance(FrameClock::TYPING_MS);
        FrameClock& frames = FrameClock::shared();
        std::array<PaintingPane, 3> panes;
        for (PaintingPane& pane : panes)
            frames.request_paint(pane);
        const auto painted = [&panes] {
            return panes[0].paints + panes[1].paints + panes[2].paints;
        };
        frames.handle_timer(FrameClock::LULL_TIMER);
        QCOMPARE(painted(), 1);
        for (int pass = 2; pass <= 3; ++pass) {
            QCoreApplication::sendPostedEvents(); // one message
            QCOMPARE(painted(), pass);
        }
        QCOMPARE(panes[2].paints, 1);
        slow.advance(2 * FrameClock::LONGEST_FRAME_MS);
    }

    // A pane whose text keeps coming paints at the tick; one whose text
    // paused paints after the lull, the other's flood notwithstanding.
    void a_flood_does_not_hold_another_panes_paint() {
        VirtualClock clock;
        clock.advance(FrameClock::TYPING_MS); // no key of an earlier case counts
        FrameClock& frames = FrameClock::shared();
        PaintingPane flood, typed;
        frames.request_paint(flood); // the frames start
        frames.request_paint(typed);
        for (int ms = 0; ms < FrameClock::FRAME_MS - 1; ++ms) {
            clock.advance(1);
            frames.request_paint(flood);
            if (ms + 1 >= FrameClock::PAINT_LULL_MS)
                QCOMPARE(typed.paints, 1);
        }
        QCOMPARE(flood.paints, 0);
        clock.advance(1); // the tick
        QCOMPARE(flood.paints, 1);
        QCOMPARE(typed.paints, 1);
        clock.advance(3 * FrameClock::FRAME_MS);
    }

    // While the user types, the paints of a tick go one at a time, each
    // behind the events that came meanwhile, so a key waits for one paint,
    // not for every pane's; the pane of the window the user works in goes
    // first, however many floods asked before it; what the frame's budget
    // does not reach waits for the next tick.
    void while_typing_a_key_waits_for_one_paint() {
        SteppingClock clock(100);
        FrameClock& frames = FrameClock::shared();
        std::string log;
        {
            std::array<PaintingPane, 20> panes;
            for (PaintingPane& pane : panes) {
                pane.log = &log;
                frames.request_paint(pane); // the frames start
            }
            panes.back().active = true;
            frames.note_key();
            frames.handle_timer(FrameClock::FRAME_TIMER);
            Key key;
            key.log = &log;
            QCoreApplication::postEvent(&key, new QEvent(QEvent::User));
            for (int round = 0; round < 40; ++round)
                VirtualClock::process_events();
            QVERIFY2(log.starts_with("apkp"), log.c_str());
            const std::size_t in_first_frame = log.size() - 1;
            QVERIFY(in_first_frame < panes.size()); // the budget ran out
            frames.handle_timer(FrameClock::FRAME_TIMER);
            for (int round = 0; round < 40; ++round)
                VirtualClock::process_events();
            QVERIFY(log.size() - 1 > in_first_frame);
        }
        clock.advance(FrameClock::TYPING_MS + 2 * FrameClock::LONGEST_FRAME_MS);
    }

    // A few typed characters paint at once, a burst after its lull; either
    // at most once a frame.
    void typed_characters_paint_at_once() {
        VirtualClock clock;
        clock.advance(FrameClock::TYPING_MS); // no key of an earlier case counts
        FrameClock& frames = FrameClock::shared();
        {
            PaintingPane typed, burst;
            frames.request_paint(burst); // the frames start
            frames.request_paint(typed, true);
            VirtualClock::process_events();
            QCOMPARE(typed.paints, 1);
            QCOMPARE(burst.paints, 0); // more of it may come
            frames.request_paint(typed, true);
            VirtualClock::process_events();
            QCOMPARE(typed.paints, 1); // painted in this frame: at the tick
            clock.advance(FrameClock::FRAME_MS);
            QCOMPARE(typed.paints, 2);
            QCOMPARE(burst.paints, 1);
        }
        clock.advance(3 * FrameClock::FRAME_MS);
    }

    // A typed key in one pane is applied before another pane's flood that
    // waits, and painted before the flood's next share.
    void a_typed_key_goes_before_a_flood() {
        SteppingClock clock(100);
        FrameClock& frames = FrameClock::shared();
        std::string log;
        {
            struct Flood final : FrameClock::Client {
                std::string* log = nullptr;
                ~Flood() { FrameClock::shared().forget(*this); }
                bool apply_frame() override {
                    *log += 'f';
                    return true;
                }
            } flood;
            struct Typed final : FrameClock::Client {
                std::string* log = nullptr;
                ~Typed() { FrameClock::shared().forget(*this); }
                bool apply_frame() override {
                    *log += 't';
                    FrameClock::shared().request_paint(*this, true);
                    return false;
                }
                void paint_frame() override { *log += 'p'; }
            } typed;
            flood.log = &log;
            typed.log = &log;
            frames.request(flood); // after a quiet frame: at once; the rest waits
            frames.request(typed, true);
            log.clear();
            QCoreApplication::sendPostedEvents(); // one pass
            QVERIFY2(log.starts_with("tp"), log.c_str());
        }
        clock.advance(3 * FrameClock::LONGEST_FRAME_MS);
    }
};

QTEST_GUILESS_MAIN(TestFrameClock)
#include "test_frame_clock.moc"

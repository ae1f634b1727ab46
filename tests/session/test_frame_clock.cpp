// The frame tick the panes share: how much one tick applies, with the
// user typing and not.
#include "session/frame_clock.h"

#include "testing/slow_clock.h"
#include "testing/virtual_clock.h"

#include <QtTest>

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

} // namespace

class TestFrameClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Work that fills the frames makes them grow. A tick of a grown frame
    // applies a budget of that frame while the user types (the keys have
    // the time between ticks); otherwise no more than a tick of the
    // shortest frame, the rest going on behind the events, so a first key
    // does not wait for a long tick.
    void a_grown_tick_applies_more_only_while_the_user_types() {
        SlowClock slow;
        FrameClock& frames = FrameClock::shared();
        {
            WaitingPane pane;
            frames.request(pane);
            for (int n = 0; n < 100 && frames.frame_ms() < 4 * FrameClock::FRAME_MS; ++n)
                slow.advance(frames.frame_ms());
            QVERIFY(frames.frame_ms() >= 4 * FrameClock::FRAME_MS);

            int before = pane.applied;
            frames.handle_timer(FrameClock::FRAME_TIMER);
            QCOMPARE(pane.applied - before, 1);

            frames.note_key();
            before = pane.applied;
            frames.handle_timer(FrameClock::FRAME_TIMER);
            QVERIFY2(pane.applied - before > 1, qPrintable(QString::number(pane.applied - before)));
        }
        slow.advance(2 * FrameClock::LONGEST_FRAME_MS); // a quiet frame: the frames stop
        QCOMPARE(frames.frame_ms(), FrameClock::FRAME_MS);
    }
};

QTEST_GUILESS_MAIN(TestFrameClock)
#include "test_frame_clock.moc"

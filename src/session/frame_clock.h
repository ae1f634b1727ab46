// FrameClock: the one frame tick that every talk pane's received text
// shares.
//
// Applying received text to a pane costs about the same however much text
// it is, and every pane that changed is painted again, so ten windows that
// each applied their text on their own frame did ten times the work of one
// window receiving as much. Panes with text waiting ask the clock; each
// tick applies the waiting panes in the order they asked, a part of each
// at a time, within one work budget; what the budget did not reach waits
// for the next tick while the user is typing, so the time between ticks is
// the keys' (the budget is then a share of the frame, so a grown frame
// applies more at its tick); otherwise the budget is that of the shortest
// frame and the rest goes on in a message of its own, a budget at a time,
// queued behind the reads and events that came meanwhile, so a first key
// waits for one budget at most. When the ticks' work (applying, and the
// painting the panes report) takes a large part of the frame, or the ticks
// come late because the program is busy, the frame grows (up to
// LONGEST_FRAME_MS), so fewer, larger edits and paints leave the program
// free for keys; it shrinks back once the work is light. A tick with
// nothing to apply stops the frames, and a pane that asks then is applied
// at once and starts them at the shortest. The tick is a timer of the
// platform's timer service, so tests drive it on their virtual clock.
#pragma once

#include "platform/message_target.h"
#include "platform/timer_service.h"

#include <cstdint>
#include <deque>

namespace zk {

class FrameClock : public MessageTarget {
public:
    class Client {
    public:
        // Applies (a share of) the text that waits; true when some still waits.
        virtual bool apply_frame() = 0;

    protected:
        ~Client() = default;
    };

    static constexpr unsigned FRAME_TIMER = 1;
    // The shortest frame: about one screen refresh.
    static constexpr int FRAME_MS = 16;
    // The longest a frame grows to: text still shows four times a second.
    static constexpr int LONGEST_FRAME_MS = 250;
    // How much of a frame one tick may spend applying before the rest
    // waits for the next tick: 4 ms of the shortest frame, so a key or a
    // read that comes meanwhile waits no longer than that.
    static constexpr std::int64_t BUDGET_SHARE_PERCENT = 25;
    // How long after a key the user counts as typing.
    static constexpr int TYPING_MS = 1000;

    // The clock every pane of the program shares.
    static FrameClock& shared();

    // client has text waiting: applied at once after a quiet frame, else at
    // the next tick. Asking again while it waits changes nothing.
    void request(Client& client);
    // client goes (or applies by itself): it is no longer waited for.
    void forget(Client& client);
    // Work done for the panes outside the tick (painting), in microseconds.
    void note_work(std::int64_t microseconds);
    // The user typed a key: for a while what waits keeps to the ticks.
    void note_key();
    int frame_ms() const { return frame_ms_; }
    bool is_waiting(const Client& client) const;

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void handle_timer(unsigned timer_id) override;

private:
    // What one tick of a frame frame_ms long may spend applying, in microseconds.
    static std::int64_t budget_us(int frame_ms);
    void start_frames(std::int64_t now);
    void tick();
    bool typing() const;
    // Applies waiting panes until budget (microseconds) is spent; what is
    // left goes on in a message unless the user is typing. The time spent.
    std::int64_t apply_waiting(std::int64_t budget);

    std::deque<Client*> waiting_;
    int frame_ms_ = FRAME_MS;
    std::int64_t due_ms_ = 0;
    std::int64_t outside_work_us_ = 0;
    bool continuing_ = false; // a WM_FRAME_CONTINUE is on its way
    const TimerService* typed_on_ = nullptr;
    std::int64_t typed_at_ms_ = 0;
};

} // namespace zk

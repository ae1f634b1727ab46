// FrameClock: the one frame tick that every talk pane's received text
// shares.
//
// Applying received text to a pane costs about the same however much text
// it is, and every pane that changed is painted again, so ten windows that
// each applied their text on their own frame did ten times the work of one
// window receiving as much. Panes with text waiting ask the clock; each
// tick applies the waiting panes in the order they asked, a part of each
// at a time, within the work budget of the shortest frame (a quarter of
// it), however long the frame has grown, so a key or a read waits for one
// budget at most. Text that comes while the frames run is applied behind
// the reads and events that came meanwhile, a budget at a time, not left
// for the next tick. While the user is typing a frame spends a small
// budget only, from its tick on, a piece (one paint or one share) at a
// time, each behind the events that came meanwhile, so a key waits for one
// piece at most. When the ticks' work (applying, and the painting the
// panes report) takes a large part of the frame, or the ticks come late
// because the program is busy, the frame grows (up to LONGEST_FRAME_MS),
// so fewer paints leave the program free for keys; it shrinks back once
// the work is light. A tick with nothing to apply stops the frames, and a
// pane that asks then is applied at once and starts them at the shortest;
// after much work the memory the floods left free goes back to the system
// then. Panes paint through the clock too, within the same budget: a
// pane's first paint of a frame once its text pauses for a moment, any
// more at the next tick, so it paints at most once a frame, and ten panes'
// paints are not one long piece. The tick is a timer of the platform's
// timer service, so tests drive it on their virtual clock.
#pragma once

#include "platform/message_target.h"
#include "platform/timer_service.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace zk {

class FrameClock : public MessageTarget {
public:
    class Client {
    public:
        // Applies (a share of) the text that waits; true when some still waits.
        virtual bool apply_frame() = 0;
        // Paints what it applied (at once: its time counts in the budget).
        virtual void paint_frame() {}
        // In the window the user works in: painted before the others, so
        // the party's answer shows while other windows flood.
        virtual bool first_to_paint() const { return false; }

    protected:
        ~Client() = default;
    };

    static constexpr unsigned FRAME_TIMER = 1;
    static constexpr unsigned LULL_TIMER = 2;
    // A paint waits for this long without new text (or for the next tick).
    static constexpr int PAINT_LULL_MS = 2;
    // The shortest frame: about one screen refresh.
    static constexpr int FRAME_MS = 16;
    // The longest a frame grows to: text still shows four times a second.
    static constexpr int LONGEST_FRAME_MS = 250;
    // How much of the shortest frame one tick, or one message, may spend
    // applying before the rest waits: 4 ms, so a key or a read that comes
    // meanwhile waits no longer than that.
    static constexpr std::int64_t BUDGET_SHARE_PERCENT = 25;
    // The work (applying and painting) after which the memory left free
    // goes back once the frames stop: a flood's, not a few typed keys'.
    static constexpr std::int64_t TRIM_AFTER_WORK_US = 50'000;
    // What a frame may spend while the user types: a few panes' paints and
    // shares, so the GUI thread is idle for most of each frame's keys.
    static constexpr std::int64_t TYPING_BUDGET_US = 1000;
    // How long after a key the user counts as typing.
    static constexpr int TYPING_MS = 1000;

    // The clock every pane of the program shares.
    static FrameClock& shared();

    // client has text waiting: applied at once after a quiet frame, else
    // behind the events that wait (at the next tick while the user types).
    // Asking again while it waits changes nothing. brief: what waits is a
    // few typed characters, applied before the floods that wait and
    // painted as soon as it is applied.
    void request(Client& client, bool brief = false);
    // client goes (or applies by itself): it is no longer waited for.
    void forget(Client& client);
    // client applied text and wants a paint (paint_frame): once it asked
    // for none for PAINT_LULL_MS, unless it painted in this frame already,
    // else at the next tick; so it paints at most once a frame
    // however many shares it applies. The paints of many clients share
    // the budget. brief: what it applied is a few typed characters, which
    // have no burst behind them to wait for: painted at once, unless it
    // painted in this frame already.
    void request_paint(Client& client, bool brief = false);
    // Work done for the panes outside the tick (painting), in microseconds.
    void note_work(std::int64_t microseconds);
    // The user typed a key: for a while frames spend TYPING_BUDGET_US only.
    void note_key();
    // A key came within TYPING_MS.
    bool typing() const;
    int frame_ms() const { return frame_ms_; }
    bool is_waiting(const Client& client) const;

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void handle_timer(unsigned timer_id) override;

private:
    // What one tick of a frame frame_ms long may spend applying, in microseconds.
    static std::int64_t budget_us(int frame_ms);
    void start_frames(std::int64_t now);
    void tick();
    // Applies waiting panes until budget (microseconds) is spent, painting
    // a brief client's text as soon as it is applied; what is left goes on
    // in a message (while the user types, if the frame's budget allows).
    // The time spent.
    std::int64_t apply_waiting(std::int64_t budget);
    // Paints waiting clients until budget is spent (at a tick, also those
    // that painted in the frame before). The time spent.
    std::int64_t paint_waiting(std::int64_t budget, bool tick);
    // Posts a WM_FRAME_CONTINUE unless one is on its way, or the user
    // types and the frame's budget is spent.
    void continue_later();
    // While the user types: one paint that is due, else one share, if
    // the frame's budget has some left; the next piece behind the events.
    void typing_piece();
    struct PaintAsk {
        Client* client;
        std::int64_t asked_us; // its last ask
    };
    bool painted_in_frame(const Client* client) const;
    // Not painted in this frame, and no ask for PAINT_LULL_MS.
    bool paint_due(const PaintAsk& ask, std::int64_t now_us) const;
    bool any_paint_due() const;
    // The lull timer: paints the clients whose text paused.
    void lull_check();

    std::deque<Client*> waiting_;
    std::deque<PaintAsk> unpainted_;
    std::vector<Client*> painted_; // in this frame
    int frame_ms_ = FRAME_MS;
    std::int64_t due_ms_ = 0;
    std::int64_t outside_work_us_ = 0;
    std::int64_t work_since_trim_us_ = 0;
    bool continuing_ = false; // a WM_FRAME_CONTINUE is on its way
    std::int64_t typing_left_us_ = 0; // of this frame's budget, while the user types
    bool brief_due_ = false;          // a brief paint was asked while applying
    const TimerService* typed_on_ = nullptr;
    std::int64_t typed_at_ms_ = 0;
};

} // namespace zk

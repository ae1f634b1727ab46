// The shared frame tick: who waits, the budget of a tick, and how long a
// frame lasts.
#include "session/frame_clock.h"

#include "platform/timers.h"
#include "platform/window_messages.h"

#include <algorithm>
#include <limits>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zk {

FrameClock& FrameClock::shared() {
    static FrameClock* clock = new FrameClock; // lives as long as the process
    return *clock;
}

std::int64_t FrameClock::budget_us(int frame_ms) {
    // A share of the frame: a longer frame applies more at its tick and
    // still leaves most of the frame to keys and reads.
    return std::int64_t{frame_ms} * 1000 * BUDGET_SHARE_PERCENT / 100;
}

bool FrameClock::is_waiting(const Client& client) const {
    return std::find(waiting_.begin(), waiting_.end(), &client) != waiting_.end();
}

void FrameClock::request(Client& client, bool brief) {
    if (is_waiting(client))
        return;
    TimerService& service = timer_service();
    if (!service.timer_running(this, FRAME_TIMER)) {
        // The frames stop after one with nothing to apply: a first read
        // after such a quiet frame shows at once, and what follows within
        // the next frame waits for its tick.
        painted_.clear();
        start_frames(service.monotonic_ms());
        const std::int64_t start = service.monotonic_us();
        const bool more = client.apply_frame();
        note_work(service.monotonic_us() - start);
        if (more)
            waiting_.push_back(&client);
        return;
    }
    // A typed key does not wait behind another pane's flood.
    if (brief)
        waiting_.push_front(&client);
    else
        waiting_.push_back(&client);
    // Applied behind the events that wait, not at the next tick, so a burst
    // is on screen by the next paint; while the user types it keeps to the
    // ticks.
    if (!continuing_ && !typing()) {
        continuing_ = true;
        post_message(this, WM_FRAME_CONTINUE, 0, 0);
    }
}

void FrameClock::forget(Client& client) {
    std::erase(waiting_, &client);
    std::erase_if(unpainted_, [&client](const PaintAsk& ask) { return ask.client == &client; });
    std::erase(painted_, &client);
}

void FrameClock::request_paint(Client& client, bool brief) {
    TimerService& service = timer_service();
    // The paint waits for a lull in the client's text, or for the next
    // tick: a burst that comes within a few milliseconds shows in one
    // paint.
    const std::int64_t now = service.monotonic_us();
    const auto it = std::find_if(unpainted_.begin(), unpainted_.end(),
                                 [&client](const PaintAsk& ask) { return ask.client == &client; });
    // A typed key has no burst behind it to wait for: due at once.
    const std::int64_t asked = brief ? std::numeric_limits<std::int64_t>::min() / 2 : now;
    if (it != unpainted_.end())
        it->asked_us = asked;
    else
        unpainted_.push_back({&client, asked});
    if (!service.timer_running(this, FRAME_TIMER)) {
        painted_.clear();
        start_frames(service.monotonic_ms());
    }
    if (brief && !painted_in_frame(&client)) {
        brief_due_ = true;
        continue_later();
    } else if (!service.timer_running(this, LULL_TIMER)) {
        set_timer(this, LULL_TIMER, PAINT_LULL_MS);
    }
}

bool FrameClock::painted_in_frame(const Client* client) const {
    return std::find(painted_.begin(), painted_.end(), client) != painted_.end();
}

bool FrameClock::paint_due(const PaintAsk& ask, std::int64_t now_us) const {
    return !painted_in_frame(ask.client) && now_us - ask.asked_us >= std::int64_t{PAINT_LULL_MS} * 1000;
}

bool FrameClock::any_paint_due() const {
    const std::int64_t now = timer_service().monotonic_us();
    return std::any_of(unpainted_.begin(), unpainted_.end(),
                       [&](const PaintAsk& ask) { return paint_due(ask, now); });
}

void FrameClock::lull_check() {
    const std::int64_t now = timer_service().monotonic_us();
    const bool waiting_lull = std::any_of(unpainted_.begin(), unpainted_.end(), [&](const PaintAsk& ask) {
        return !painted_in_frame(ask.client) && !paint_due(ask, now);
    });
    if (!waiting_lull)
        kill_timer(this, LULL_TIMER); // the rest wait for the tick
    if (typing() || !any_paint_due())
        return;
    paint_waiting(budget_us(FRAME_MS), false);
    if (any_paint_due())
        continue_later();
}

void FrameClock::continue_later() {
    if (!continuing_ && (!typing() || typing_left_us_ > 0)) {
        continuing_ = true;
        post_message(this, WM_FRAME_CONTINUE, 0, 0);
    }
}

std::int64_t FrameClock::paint_waiting(std::int64_t budget, bool tick) {
    TimerService& service = timer_service();
    const std::int64_t start = service.monotonic_us();
    std::int64_t spent = 0;
    std::stable_partition(unpainted_.begin(), unpainted_.end(),
                          [](const PaintAsk& ask) { return ask.client->first_to_paint(); });
    std::deque<PaintAsk> later;
    while (!unpainted_.empty() && spent < budget) {
        const PaintAsk ask = unpainted_.front();
        unpainted_.pop_front();
        if (!tick && !paint_due(ask, start)) {
            later.push_back(ask); // its text still comes, or it painted in this frame
            continue;
        }
        painted_.push_back(ask.client);
        ask.client->paint_frame();
        spent = service.monotonic_us() - start;
    }
    unpainted_.insert(unpainted_.end(), later.begin(), later.end());
    return spent;
}

void FrameClock::note_work(std::int64_t microseconds) {
    if (microseconds > 0)
        outside_work_us_ += microseconds;
}

void FrameClock::start_frames(std::int64_t now) {
    set_timer(this, FRAME_TIMER, static_cast<unsigned>(frame_ms_));
    due_ms_ = now + frame_ms_;
}

void FrameClock::note_key() {
    typed_on_ = &timer_service();
    typed_at_ms_ = typed_on_->monotonic_ms();
}

bool FrameClock::typing() const {
    // A key of a timer service no longer installed (a test's) is not ours.
    if (typed_on_ != &timer_service())
        return false;
    const std::int64_t since = timer_service().monotonic_ms() - typed_at_ms_;
    return since >= 0 && since < TYPING_MS;
}

std::int64_t FrameClock::apply_waiting(std::int64_t budget) {
    TimerService& service = timer_service();
    const std::int64_t start = service.monotonic_us();
    std::int64_t spent = 0;
    while (!waiting_.empty() && spent < budget) {
        Client* client = waiting_.front();
        waiting_.pop_front();
        if (client->apply_frame())
            waiting_.push_back(client); // the rest of it after the others
        if (std::exchange(brief_due_, false))
            paint_waiting(1, false); // typed text: on screen before the next share
        spent = service.monotonic_us() - start;
    }
    if (!waiting_.empty())
        continue_later();
    return spent;
}

LRESULT FrameClock::handle_message(unsigned message, WPARAM, LPARAM) {
    if (message != WM_FRAME_CONTINUE)
        return 0;
    continuing_ = false;
    if (typing()) {
        typing_piece();
        return 0;
    }
    // The paints due first (the panes' own time is noted by their paints),
    // then what waits to be applied, within one budget.
    const std::int64_t budget = budget_us(FRAME_MS);
    const std::int64_t painted = paint_waiting(budget, false);
    note_work(apply_waiting(std::max<std::int64_t>(1, budget - painted)));
    if (any_paint_due())
        continue_later();
    return 0;
}

void FrameClock::handle_timer(unsigned timer_id) {
    // A tick of a timer service no longer installed (a test's) is not ours.
    if (!timer_service().timer_running(this, timer_id))
        return;
    if (timer_id == FRAME_TIMER)
        tick();
    else if (timer_id == LULL_TIMER)
        lull_check();
}

void FrameClock::typing_piece() {
    if (typing_left_us_ <= 0)
        return; // the rest waits for the next tick
    TimerService& service = timer_service();
    const std::int64_t start = service.monotonic_us();
    if (any_paint_due())
        paint_waiting(1, false);
    else if (!waiting_.empty())
        note_work(apply_waiting(1));
    typing_left_us_ -= service.monotonic_us() - start;
    if (any_paint_due() || !waiting_.empty())
        continue_later();
}

void FrameClock::tick() {
    TimerService& service = timer_service();
    const std::int64_t now = service.monotonic_ms();
    const std::int64_t late = now - due_ms_;
    painted_.clear();
    // The paints that waited for this frame, then what waits to be
    // applied, within one budget of the shortest frame however long the
    // frame has grown, so a key never waits behind more than that; the
    // rest goes on in messages. While the user types the budget is smaller
    // and goes a piece at a time, so most keys wait for nothing.
    const bool typing_now = typing();
    const std::int64_t budget = typing_now ? TYPING_BUDGET_US : budget_us(FRAME_MS);
    typing_left_us_ = typing_now ? budget : 0;
    // While the user types the tick does one piece (a paint or a share)
    // and the rest of its budget goes in pieces behind the events.
    const std::int64_t painted = paint_waiting(typing_now ? 1 : budget, true);
    if (!unpainted_.empty()) {
        // What the budget did not reach is due now, lull or not.
        for (PaintAsk& ask : unpainted_)
            ask.asked_us = std::numeric_limits<std::int64_t>::min() / 2;
        continue_later();
    }
    if (waiting_.empty() && unpainted_.empty()) {
        // Nothing came within a frame: no more ticks until something does,
        // and the next text starts again at the shortest frame.
        kill_timer(this, FRAME_TIMER);
        work_since_trim_us_ += outside_work_us_;
        outside_work_us_ = 0;
        frame_ms_ = FRAME_MS;
        if (work_since_trim_us_ > TRIM_AFTER_WORK_US) {
            // The floods' shares and reads leave the heap full of free
            // blocks that the allocator keeps unless told.
            work_since_trim_us_ = 0;
#ifdef __GLIBC__
            malloc_trim(0);
#endif
        }
        return;
    }
    const std::int64_t share_budget =
        typing_now ? (painted > 0 ? 0 : 1) : std::max<std::int64_t>(1, budget - painted);
    const std::int64_t spent =
        waiting_.empty() || share_budget == 0 ? 0 : apply_waiting(share_budget);
    if (typing_now) {
        typing_left_us_ -= painted + spent;
        if (!waiting_.empty())
            continue_later();
    }
    const std::int64_t work = spent + outside_work_us_;
    outside_work_us_ = 0;
    work_since_trim_us_ += work;
    const std::int64_t frame_us = std::int64_t{frame_ms_} * 1000;
    int next = frame_ms_;
    if (late > frame_ms_ || 2 * work > frame_us)
        next = std::min(LONGEST_FRAME_MS, frame_ms_ * 2); // falling behind
    else if (8 * work < frame_us)
        next = std::max(FRAME_MS, frame_ms_ / 2);
    if (next != frame_ms_) {
        frame_ms_ = next;
        start_frames(now);
    } else {
        due_ms_ = now + frame_ms_;
    }
}

} // namespace zk

// Objects that receive the program's private messages and window timers.
//
// A MessageTarget is addressed by a small id rather than by pointer, so a
// message posted to an object that has since gone is dropped, never delivered
// to freed memory. post_message queues on the Qt event loop (so it is ordered
// with socket and timer events); send_message delivers at once.
#pragma once

#include <cstdint>

namespace zk {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using TargetId = std::uint64_t;

class MessageTarget {
public:
    MessageTarget();
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    // Handles one private message; the result is what send_message returns.
    virtual LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) = 0;
    // Handles one tick of a window timer set with set_timer.
    virtual void handle_timer(unsigned /*timer_id*/) {}

    TargetId target_id() const { return id_; }

    // The live target with this id, or nullptr once it has gone.
    static MessageTarget* find(TargetId id);

private:
    TargetId id_;
};

// Queues a message for target; dropped if the target is gone by delivery
// time. From the GUI thread only (worker threads answer by queued calls).
void post_message(MessageTarget* target, unsigned message, WPARAM wparam, LPARAM lparam);
void post_message(TargetId target, unsigned message, WPARAM wparam, LPARAM lparam);
// Delivers a message at once and returns the handler's result (0 if target is null).
LRESULT send_message(MessageTarget* target, unsigned message, WPARAM wparam, LPARAM lparam);

// Packs a socket or look-up event word the way the asynchronous socket
// services do: event in the low 16 bits, error in the high 16 bits.
constexpr LPARAM make_select_lparam(unsigned event, int error) {
    return static_cast<LPARAM>((static_cast<unsigned>(error) << 16) | (event & 0xFFFFu));
}
constexpr unsigned select_event(LPARAM lparam) { return static_cast<unsigned>(lparam) & 0xFFFFu; }
constexpr int select_error(LPARAM lparam) {
    return static_cast<int>((static_cast<unsigned>(lparam) >> 16) & 0xFFFFu);
}

} // namespace zk

// Delivery of private messages: a registry of live targets by id, and one
// dispatcher object on the Qt event loop that hands queued messages over.
#include "message_target.h"

#include "timer_service.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <deque>
#include <unordered_map>

namespace zk {
namespace {

// Targets enter an id map when built and leave it when destroyed, with ids counting up from 1. A
// posted message carries the id through the Qt event queue to one dispatcher object, which looks
// the target up only at delivery, so one destroyed in between is skipped. A sent message bypasses
// the queue and runs the handler inside the call, ahead of messages still queued.
std::unordered_map<TargetId, MessageTarget*>& live_targets() {
    static std::unordered_map<TargetId, MessageTarget*> targets;
    return targets;
}

TargetId next_target_id = 1;

// How long one pass over the queued messages may take before the input
// and sockets that wait get their turn.
constexpr std::int64_t DISPATCH_BUDGET_US = 100;

// Qt hands out a number no other registered event type has, so matching it is enough to justify
// the cast in Dispatcher::event.
const QEvent::Type posted_message_type = static_cast<QEvent::Type>(QEvent::registerEventType());

struct Posted {
    TargetId target;
    unsigned message;
    WPARAM wparam;
    LPARAM lparam;
};

// Messages wait in a queue of our own behind one Qt event: every Qt event
// posted wakes the event loop with a write to its wake-up descriptor, and
// a flood posts a message per read. One event stands for the messages
// queued before it is delivered, as many as fit in DISPATCH_BUDGET_US;
// the rest, and those posted while they are handled, wait for an event of
// their own, so they come after the input and socket events that arrived
// meanwhile, as a Qt event posted then would.
class Dispatcher : public QObject {
public:
    void post(const Posted& posted) {
        queue_.push_back(posted);
        if (!event_posted_) {
            event_posted_ = true;
            QCoreApplication::postEvent(this, new QEvent(posted_message_type));
        }
    }

    bool event(QEvent* event) override {
        if (event->type() != posted_message_type)
            return QObject::event(event);
        event_posted_ = false;
        // Ten floods' reads in one go would hold a key that came meanwhile
        // for half a millisecond. Each message is taken off before it is
        // handled, since handling may post more.
        const TimerService* clock = timer_service_in_use();
        const std::int64_t start = clock ? clock->monotonic_us() : 0;
        for (std::size_t count = queue_.size(); count > 0 && !queue_.empty(); --count) {
            const Posted posted = queue_.front();
            queue_.pop_front();
            if (MessageTarget* target = MessageTarget::find(posted.target))
                target->handle_message(posted.message, posted.wparam, posted.lparam);
            if (clock && clock->monotonic_us() - start >= DISPATCH_BUDGET_US)
                break;
        }
        if (!queue_.empty() && !event_posted_) {
            event_posted_ = true;
            QCoreApplication::postEvent(this, new QEvent(posted_message_type));
        }
        return true;
    }

private:
    std::deque<Posted> queue_;
    bool event_posted_ = false;
};

Dispatcher& dispatcher() {
    static Dispatcher* instance = new Dispatcher; // lives as long as the process
    return *instance;
}

} // namespace

MessageTarget::MessageTarget() : id_(next_target_id++) { live_targets().emplace(id_, this); }

MessageTarget::~MessageTarget() {
    live_targets().erase(id_);
    if (TimerService* timers = timer_service_in_use())
        timers->kill_timers_of(this);
}

MessageTarget* MessageTarget::find(TargetId id) {
    auto it = live_targets().find(id);
    return it == live_targets().end() ? nullptr : it->second;
}

void post_message(TargetId target, unsigned message, WPARAM wparam, LPARAM lparam) {
    dispatcher().post({target, message, wparam, lparam});
}

void post_message(MessageTarget* target, unsigned message, WPARAM wparam, LPARAM lparam) {
    if (target)
        post_message(target->target_id(), message, wparam, lparam);
}

LRESULT send_message(MessageTarget* target, unsigned message, WPARAM wparam, LPARAM lparam) {
    return target ? target->handle_message(message, wparam, lparam) : 0;
}

} // namespace zk

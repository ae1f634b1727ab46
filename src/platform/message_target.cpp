// Delivery of private messages: a registry of live targets by id, and one
// dispatcher object on the Qt event loop that hands queued messages over.
#include "message_target.h"

#include "timer_service.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <unordered_map>

namespace zk {
namespace {

std::unordered_map<TargetId, MessageTarget*>& live_targets() {
    static std::unordered_map<TargetId, MessageTarget*> targets;
    return targets;
}

TargetId next_target_id = 1;

const QEvent::Type posted_message_type = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessage : public QEvent {
public:
    PostedMessage(TargetId target, unsigned message, WPARAM wparam, LPARAM lparam)
        : QEvent(posted_message_type), target_(target), message_(message), wparam_(wparam),
          lparam_(lparam) {}

    void deliver() const {
        if (MessageTarget* target = MessageTarget::find(target_))
            target->handle_message(message_, wparam_, lparam_);
    }

private:
    TargetId target_;
    unsigned message_;
    WPARAM wparam_;
    LPARAM lparam_;
};

class Dispatcher : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != posted_message_type)
            return QObject::event(event);
        static_cast<PostedMessage*>(event)->deliver();
        return true;
    }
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
    QCoreApplication::postEvent(&dispatcher(), new PostedMessage(target, message, wparam, lparam));
}

void post_message(MessageTarget* target, unsigned message, WPARAM wparam, LPARAM lparam) {
    if (target)
        post_message(target->target_id(), message, wparam, lparam);
}

LRESULT send_message(MessageTarget* target, unsigned message, WPARAM wparam, LPARAM lparam) {
    return target ? target->handle_message(message, wparam, lparam) : 0;
}

} // namespace zk

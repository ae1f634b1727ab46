// Scripted look-ups. An answer due now is posted to the resolver itself and
// handed on when that message arrives; a delayed one waits on a window timer
// of the resolver. Either way a cancel before delivery stops it for good.
#include "scripted_resolver.h"

#include "platform/timers.h"
#include "platform/winsock.h"

namespace zk {
namespace {

// The resolver's own message: a look-up is due, wparam = its handle.
constexpr unsigned due_message = 1;

} // namespace

// previous_ is declared last, so the tables and counters are already built when install_resolver
// receives this object.
ScriptedResolver::ScriptedResolver() : previous_(install_resolver(this)) {}

ScriptedResolver::~ScriptedResolver() {
    // Lifetimes must nest: with two of these alive, the inner one has to go first, or the wrong
    // resolver is put back.
    install_resolver(previous_);
}

void ScriptedResolver::answer(const std::string& name, const HostEntry& entry, unsigned delay_ms) {
    // Scripting a name again replaces its earlier answer. Look-ups already started keep theirs,
    // because start copies the outcome into the task.
    by_name_[name] = Outcome{false, entry, 0, delay_ms};
}

void ScriptedResolver::answer_address(std::uint32_t address_net, const HostEntry& entry,
                                      unsigned delay_ms) {
    by_address_[address_net] = Outcome{false, entry, 0, delay_ms};
}

void ScriptedResolver::fail(const std::string& name, int error, unsigned delay_ms) {
    // The error must not be 0, since deliver takes 0 for success and would hand over the empty
    // entry.
    by_name_[name] = Outcome{false, {}, error, delay_ms};
}

void ScriptedResolver::fail_address(std::uint32_t address_net, int error, unsigned delay_ms) {
    by_address_[address_net] = Outcome{false, {}, error, delay_ms};
}

void ScriptedResolver::stay_silent(const std::string& name) {
    by_name_[name] = Outcome{true, {}, 0, 0};
}

void ScriptedResolver::stay_silent_address(std::uint32_t address_net) {
    by_address_[address_net] = Outcome{true, {}, 0, 0};
}

bool ScriptedResolver::complete(TaskHandle handle, const HostEntry& entry) {
    auto it = tasks_.find(handle);
    // An outcome that is already set means an answer is on its way, even a delayed one, so only a
    // silent look-up can be completed by hand.
    if (it == tasks_.end() || it->second.outcome)
        return false;
    it->second.outcome = Outcome{false, entry, 0, 0};
    schedule(handle, it->second);
    return true;
}

bool ScriptedResolver::complete_with_error(TaskHandle handle, int error) {
    auto it = tasks_.find(handle);
    if (it == tasks_.end() || it->second.outcome)
        return false;
    it->second.outcome = Outcome{false, {}, error, 0};
    schedule(handle, it->second);
    return true;
}

TaskHandle ScriptedResolver::get_host_by_name(MessageTarget* target, unsigned message,
                                              const std::string& name, HostEntry* result) {
    ++requests_;
    names_asked_.push_back(name);
    Outcome outcome{false, {}, WSAHOST_NOT_FOUND, 0};
    std::uint32_t address_net = 0;
    if (auto it = by_name_.find(name); it != by_name_.end())
        outcome = it->second;
    else if (parse_dotted(name, address_net))
        outcome = Outcome{false, HostEntry{name, {}, {address_net}}, 0, 0};
    return start(target, message, result, outcome);
}

TaskHandle ScriptedResolver::get_host_by_addr(MessageTarget* target, unsigned message,
                                              std::uint32_t address_net, HostEntry* result) {
    ++requests_;
    addresses_asked_.push_back(address_net);
    Outcome outcome{false, {}, WSAHOST_NOT_FOUND, 0};
    if (auto it = by_address_.find(address_net); it != by_address_.end())
        outcome = it->second;
    return start(target, message, result, outcome);
}

int ScriptedResolver::cancel(TaskHandle handle) {
    auto it = tasks_.find(handle);
    if (it == tasks_.end()) {
        set_last_socket_error(WSAEINVAL);
        return SOCKET_ERROR;
    }
    // Ids start at 1, so 0 means no timer. An answer that was already posted stays in the queue;
    // deliver ignores it because the task is gone.
    if (it->second.timer_id != 0) {
        kill_timer(this, it->second.timer_id);
        timers_.erase(it->second.timer_id);
    }
    tasks_.erase(it);
    ++cancels_;
    return 0;
}

std::vector<TaskHandle> ScriptedResolver::pending() const {
    std::vector<TaskHandle> handles;
    // Handles only count up and the map sorts by them, which gives oldest first.
    for (const auto& [handle, task] : tasks_)
        handles.push_back(handle);
    return handles;
}

TaskHandle ScriptedResolver::start(MessageTarget* target, unsigned message, HostEntry* result,
                                   const Outcome& outcome) {
    // The request has already been counted here. Handles start at 1, so 0 can only mean failure.
    if (!target || !result) {
        set_last_socket_error(WSAEINVAL);
        return 0;
    }
    const TaskHandle handle = next_handle_++;
    Task& task = tasks_[handle];
    // The target is kept as an id, not a pointer, so deliver can tell whether it still exists.
    task = Task{target->target_id(), message, result, std::nullopt, 0};
    if (!outcome.silent) {
        // The outcome must be stored before schedule, which reads the delay from it.
        task.outcome = outcome;
        schedule(handle, task);
    }
    return handle;
}

void ScriptedResolver::schedule(TaskHandle handle, Task& task) {
    const unsigned delay = task.outcome->delay_ms;
    if (delay == 0) {
        post_message(this, due_message, static_cast<WPARAM>(handle), 0);
        return;
    }
    // Each delayed answer gets its own timer id, and timers_ leads from that id back to the
    // look-up when the timer fires.
    task.timer_id = next_timer_id_++;
    timers_[task.timer_id] = handle;
    set_timer(this, task.timer_id, delay);
}

void ScriptedResolver::deliver(TaskHandle handle) {
    auto it = tasks_.find(handle);
    if (it == tasks_.end() || !it->second.outcome)
        return; // cancelled, or silent again after a stale message
    // The task is copied and removed before the message goes out, so the target's handler can
    // start or cancel look-ups freely; cancelling this handle there fails as already done.
    const Task task = it->second;
    tasks_.erase(it);
    // The buffer is the target's: once the target has gone, it may have gone too.
    MessageTarget* target = MessageTarget::find(task.target);
    if (!target)
        return;
    // The buffer is filled before the message is sent, so the handler can read it at once. On an
    // error it is left untouched.
    if (task.outcome->error == 0)
        *task.result = task.outcome->entry;
    send_message(target, task.message, static_cast<WPARAM>(handle),
                 make_select_lparam(0, task.outcome->error));
}

LRESULT ScriptedResolver::handle_message(unsigned message, WPARAM wparam, LPARAM) {
    if (message == due_message)
        deliver(static_cast<TaskHandle>(wparam));
    return 0;
}

void ScriptedResolver::handle_timer(unsigned timer_id) {
    // The timer is set with an interval, so it is killed on its first tick to make it fire once.
    kill_timer(this, timer_id);
    auto it = timers_.find(timer_id);
    if (it == timers_.end())
        return;
    const TaskHandle handle = it->second;
    timers_.erase(it);
    deliver(handle);
}

} // namespace zk

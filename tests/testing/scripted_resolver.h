// A resolver that answers from a script, for tests, benchmarks and fuzzers.
//
// It installs itself for its lifetime (the one before it comes back after).
// Each name or address can be answered with an entry, failed with an error
// code, or left silent (no answer until the test completes the look-up by
// hand). Answers come as a message on the next round of the event loop, or
// after a delay in virtual milliseconds through the timer service, so they
// follow a VirtualClock. A name not in the script fails with
// WSAHOST_NOT_FOUND at once, except a dotted quad, which answers itself as
// the real resolver does. The resolver counts requests and cancels.
#pragma once

#include "platform/host_lookup.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class ScriptedResolver : public Resolver, public MessageTarget {
public:
    ScriptedResolver();
    ~ScriptedResolver() override;

    // Scripts the answer for a name, or for an address in network order.
    void answer(const std::string& name, const HostEntry& entry, unsigned delay_ms = 0);
    void answer_address(std::uint32_t address_net, const HostEntry& entry, unsigned delay_ms = 0);
    // Scripts a failure (e.g. WSAHOST_NOT_FOUND, WSANO_DATA, WSATRY_AGAIN).
    void fail(const std::string& name, int error, unsigned delay_ms = 0);
    void fail_address(std::uint32_t address_net, int error, unsigned delay_ms = 0);
    // Scripts no answer at all; complete() or complete_with_error() ends it.
    void stay_silent(const std::string& name);
    void stay_silent_address(std::uint32_t address_net);

    // Ends a look-up that has not ended yet, on the next event-loop round.
    // False when the handle is unknown, done or cancelled.
    bool complete(TaskHandle handle, const HostEntry& entry);
    bool complete_with_error(TaskHandle handle, int error);

    TaskHandle get_host_by_name(MessageTarget* target, unsigned message, const std::string& name,
                                HostEntry* result) override;
    TaskHandle get_host_by_addr(MessageTarget* target, unsigned message, std::uint32_t address_net,
                                HostEntry* result) override;
    int cancel(TaskHandle handle) override;

    // Look-ups started but neither answered nor cancelled, oldest first.
    std::vector<TaskHandle> pending() const;
    int requests() const { return requests_; }
    // Cancels that stopped a live look-up.
    int cancels() const { return cancels_; }
    // Every name and address asked for, in order.
    const std::vector<std::string>& names_asked() const { return names_asked_; }
    const std::vector<std::uint32_t>& addresses_asked() const { return addresses_asked_; }

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void handle_timer(unsigned timer_id) override;

private:
    struct Outcome {
        bool silent = false;
        HostEntry entry;
        int error = 0;
        unsigned delay_ms = 0;
    };
    struct Task {
        TargetId target;
        unsigned message;
        HostEntry* result;
        std::optional<Outcome> outcome; // empty while silent
        unsigned timer_id = 0;
    };

    TaskHandle start(MessageTarget* target, unsigned message, HostEntry* result,
                     const Outcome& outcome);
    void schedule(TaskHandle handle, Task& task);
    void deliver(TaskHandle handle);

    std::map<std::string, Outcome> by_name_;
    std::map<std::uint32_t, Outcome> by_address_;
    std::map<TaskHandle, Task> tasks_;
    std::map<unsigned, TaskHandle> timers_;
    TaskHandle next_handle_ = 1;
    unsigned next_timer_id_ = 1;
    int requests_ = 0;
    int cancels_ = 0;
    std::vector<std::string> names_asked_;
    std::vector<std::uint32_t> addresses_asked_;
    Resolver* previous_;
};

} // namespace zk

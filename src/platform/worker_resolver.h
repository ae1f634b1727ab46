// The program's resolver: getaddrinfo and getnameinfo on worker threads.
//
// The blocking call runs on a small thread pool; its answer comes back to the
// GUI thread as a queued call, where the buffer is filled and the target told,
// unless the look-up was cancelled in the meantime. A dotted quad needs no
// look-up and is answered on the next round of the event loop.
#pragma once

#include "host_lookup.h"

#include <QObject>
#include <QThreadPool>
#include <map>

namespace zk {

class WorkerResolver : public Resolver {
public:
    // Made on the GUI thread, whose event loop receives the answers.
    WorkerResolver();
    // Waits for look-ups still running; their answers are dropped.
    ~WorkerResolver() override;

    TaskHandle get_host_by_name(MessageTarget* target, unsigned message, const std::string& name,
                                HostEntry* result) override;
    TaskHandle get_host_by_addr(MessageTarget* target, unsigned message, std::uint32_t address_net,
                                HostEntry* result) override;
    int cancel(TaskHandle handle) override;

    // Waits up to timeout_ms for the worker threads; true when none is busy.
    bool wait_for_workers(int timeout_ms);

private:
    struct Task {
        TargetId target;
        unsigned message;
        HostEntry* result;
    };

    TaskHandle start_task(MessageTarget* target, unsigned message, HostEntry* result);
    // Hands an answer back to the GUI thread.
    void send_back(TaskHandle handle, const HostEntry& entry, int error);
    // On the GUI thread: fills the buffer and tells the target, if still wanted.
    void finish(TaskHandle handle, const HostEntry& entry, int error);

    std::map<TaskHandle, Task> tasks_;
    TaskHandle next_handle_ = 1;
    QObject context_;
    QThreadPool pool_; // after context_, so it is drained before context_ goes
};

} // namespace zk

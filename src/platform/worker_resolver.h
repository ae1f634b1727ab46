// The program's resolver: getaddrinfo and getnameinfo on worker threads.
//
// The blocking call runs on a small thread pool; its answer comes back to the
// GUI thread as a queued call, where the buffer is filled and the target told,
// unless the look-up was cancelled in the meantime. A dotted quad needs no
// look-up and is answered on the next round of the event loop.
//
// Look-ups of the same name or address share one query, a query waits for a
// free worker in a bounded line, and a cancelled look-up whose query has not
// started takes it out of the line (LookupQueue). A look-up that finds its
// line full fails at once with WSATRY_AGAIN. Names (what the user calls)
// wait in a line of their own that goes first; addresses (the callers'
// reverse look-ups) in the other.
#pragma once

#include "lookup_queue.h"
#include "resolver.h"

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <map>

namespace zk {

class WorkerResolver : public Resolver {
public:
    // Workers that may block in the C library at once. A look-up that hangs
    // holds one for the system resolver's whole time-out (5 s times 2
    // attempts per name server by default), so a few are enough for a desktop
    // and a flood cannot take more threads than this.
    static constexpr std::size_t max_workers = 4;
    // Queries that may wait for a worker, in each of the two lines. Two rounds of hung workers is at
    // most 20 s with one name server, well inside the daemon's 60 s for a
    // caller's look-up; beyond that a wait helps nobody, so the look-up fails
    // at once and the daemon uses the dotted address.
    static constexpr std::size_t max_waiting = 2 * max_workers;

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
    // The blocking call of one query; returns 0 or a WinSock look-up error.
    using Job = std::function<int(HostEntry&)>;

    TaskHandle start_task(MessageTarget* target, unsigned message, HostEntry* result);
    // Files a look-up under its query's key, running, queueing or failing it.
    void file(TaskHandle handle, const std::string& key, LookupQueue::Lane lane, Job job);
    // Hands a query to a worker.
    void run(const std::string& key);
    // Starts waiting queries while workers are free.
    void run_waiting();
    // On the GUI thread: a query ended; its look-ups get the answer.
    void query_done(const std::string& key, const HostEntry& entry, int error);
    // Answers one look-up on the next round of the event loop.
    void post_answer(TaskHandle handle, const HostEntry& entry, int error);
    // On the GUI thread: fills the buffer and tells the target, if still wanted.
    void finish(TaskHandle handle, const HostEntry& entry, int error);

    std::map<TaskHandle, Task> tasks_;
    TaskHandle next_handle_ = 1;
    LookupQueue queue_{max_workers, max_waiting};
    std::map<std::string, Job> jobs_; // queries filed and not yet ended
    QObject context_;
    QThreadPool pool_; // after context_, so it is drained before context_ goes
};

} // namespace zk

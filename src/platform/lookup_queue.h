// The book-keeping of a resolver whose look-ups block a worker each.
//
// Look-ups are queries keyed by what they ask ("addr 192.0.2.1", "name
// host"); one query serves every look-up of the same key while it is in
// flight. A query runs on a worker when one is free, otherwise it waits in
// arrival order; a waiting query whose look-ups have all been cancelled is
// dropped and never runs. A running query cannot be stopped, so it keeps its
// worker until it ends, wanted or not. When every worker is busy and the
// waiting line is full, a new query is refused and its look-up fails at
// once: a flood of look-ups that hang can then delay the others by at most
// one bounded line. The user's own look-ups (the names they call) wait in a
// line of their own, bounded the same way, which goes first: a flood from
// the network can slow them but never turn them away. No threads here; the
// resolver that owns it does the work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class LookupQueue {
public:
    using Handle = std::uintptr_t;

    enum class Admission {
        Start,   // a new query that the caller must run now
        Joined,  // the look-up shares a query already in flight
        Waiting, // a new query in the waiting line
        Refused, // no room: the look-up must fail at once
    };

    // Whose look-up it is, and so which waiting line it joins.
    enum class Lane { Network = 0, User = 1 };

    // At most max_running queries run; each line holds max_waiting.
    LookupQueue(std::size_t max_running, std::size_t max_waiting);

    // Files the look-up handle for key.
    Admission add(const std::string& key, Handle handle, Lane lane = Lane::Network);
    // Takes a look-up off its query; a waiting query left with no look-up is
    // dropped, and its key given in dropped_key. False when the handle is not
    // filed.
    bool remove(Handle handle, std::string* dropped_key = nullptr);
    // Ends the running query of key; returns the look-ups it answers.
    std::vector<Handle> finish(const std::string& key);
    // The next waiting query when a worker is free, now counted as running.
    std::optional<std::string> take_next();

    std::size_t running() const { return running_; }
    std::size_t waiting() const { return waiting_[0].size() + waiting_[1].size(); }

private:
    struct Query {
        bool running = false;
        Lane lane = Lane::Network;
        std::vector<Handle> handles;
    };

    std::size_t max_running_;
    std::size_t max_waiting_;
    std::size_t running_ = 0;
    std::map<std::string, Query> queries_;
    std::deque<std::string> waiting_[2]; // by Lane
    std::deque<std::string>& line(Lane lane) { return waiting_[static_cast<int>(lane)]; }
    std::map<Handle, std::string> key_of_;
};

} // namespace zk

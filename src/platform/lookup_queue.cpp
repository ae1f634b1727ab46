// Queries, their look-ups and the waiting line. Everything is counted in
// queries, not look-ups: look-ups that share a query cost nothing more.
#include "lookup_queue.h"

#include <algorithm>

namespace zk {

LookupQueue::LookupQueue(std::size_t max_running, std::size_t max_waiting)
    : max_running_(max_running), max_waiting_(max_waiting) {}

// Joining comes before the capacity checks, so a known key is accepted even when its line is full.
// With max_running 2 and max_waiting 1, a third distinct key waits and a fourth in the same lane
// is refused before anything is filed.
LookupQueue::Admission LookupQueue::add(const std::string& key, Handle handle, Lane lane) {
    if (auto it = queries_.find(key); it != queries_.end()) {
        it->second.handles.push_back(handle);
        key_of_[handle] = key;
        return Admission::Joined;
    }
    Admission admission = Admission::Waiting;
    if (running_ < max_running_)
        admission = Admission::Start;
    else if (line(lane).size() >= max_waiting_)
        return Admission::Refused;
    Query& query = queries_[key];
    query.lane = lane;
    query.handles.push_back(handle);
    key_of_[handle] = key;
    if (admission == Admission::Start) {
        query.running = true;
        ++running_;
    } else {
        line(lane).push_back(key);
    }
    return admission;
}

bool LookupQueue::remove(Handle handle, std::string* dropped_key) {
    auto filed = key_of_.find(handle);
    if (filed == key_of_.end())
        return false;
    // A copy, because the erase below destroys the string that filed refers to.
    const std::string key = filed->second;
    key_of_.erase(filed);
    auto it = queries_.find(key);
    if (it == queries_.end())
        return true;
    std::vector<Handle>& handles = it->second.handles;
    handles.erase(std::remove(handles.begin(), handles.end(), handle), handles.end());
    // A running query stays even with no handles left: its worker is still counted in running_,
    // and a later add of the same key can join it.
    if (handles.empty() && !it->second.running) {
        std::deque<std::string>& waiting = line(it->second.lane);
        queries_.erase(it);
        waiting.erase(std::remove(waiting.begin(), waiting.end(), key), waiting.end());
        if (dropped_key)
            *dropped_key = key;
    }
    return true;
}

std::vector<LookupQueue::Handle> LookupQueue::finish(const std::string& key) {
    auto it = queries_.find(key);
    // An unknown or still waiting key changes nothing, so running_ drops once per started query
    // and cannot wrap below zero.
    if (it == queries_.end() || !it->second.running)
        return {};
    std::vector<Handle> handles = std::move(it->second.handles);
    queries_.erase(it);
    --running_;
    // Once unfiled here, a late remove of an answered handle returns false.
    for (const Handle handle : handles)
        key_of_.erase(handle);
    return handles;
}

std::optional<std::string> LookupQueue::take_next() {
    if (running_ >= max_running_)
        return std::nullopt;
    std::deque<std::string>& waiting = line(Lane::User).empty() ? line(Lane::Network)
                                                                : line(Lane::User);
    if (waiting.empty())
        return std::nullopt;
    std::string key = waiting.front();
    waiting.pop_front();
    // The entry exists already, since remove drops a waiting query from the map and its line
    // together.
    queries_[key].running = true;
    ++running_;
    return key;
}

} // namespace zk

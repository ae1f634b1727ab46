// RefusalLog: decides which refusals of a sender reach the log, so that a
// sender refused over and over writes one line per burst, not one per
// datagram.
//
// A burst is a run of refusals of one sender with no pause longer than
// REFUSAL_BURST_GAP between them; the first refusal of a burst is logged.
// A sender that is let in again starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>

namespace zk {

// Refusals of one sender closer together than this are one burst: an
// invitation lives a minute, so a sender that keeps its share filled
// refreshes well within it.
constexpr std::time_t REFUSAL_BURST_GAP = 60;
// Senders remembered at most; beyond, those whose burst is over are
// forgotten first, so many senders cannot grow the memory without bound.
constexpr std::size_t REFUSAL_LOG_SENDERS = 1024;

class RefusalLog {
public:
    // Notes a refusal of sender (network order) at now; true when it starts
    // a burst and should be logged.
    bool refused(std::uint32_t sender, std::time_t now);
    // The sender was let in: its next refusal starts a burst.
    void let_in(std::uint32_t sender) { last_refusal_.erase(sender); }

    std::size_t senders() const { return last_refusal_.size(); }

private:
    // Forgets the senders whose burst is over at now; all when none is.
    void forget_old(std::time_t now);

    std::map<std::uint32_t, std::time_t> last_refusal_;
};

} // namespace zk

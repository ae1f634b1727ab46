// InvitationTable: the daemon's memory of the invitations left with it
// (LEAVE_INVITE) and of the announcements that rang its user (ANNOUNCE).
//
// The table owns its entries, kept in arrival order. Searches drop entries
// older than INVITE_LIFETIME on their way. An entry made but not yet added
// (an announcement waiting for its caller's host name) is held through a
// TabentHandle, which destroys it the same way the table does.
#pragma once

#include "daemon/tabent.h"

#include <cstdint>
#include <cstddef>
#include <ctime>
#include <memory>
#include <vector>

namespace zk {

struct CtlRequest;
class InvitationTable;
class RingAnswerer;

// An entry older than this many seconds is dropped by the next search.
constexpr std::time_t INVITE_LIFETIME = 60;
// At most this many live entries (filed and pending together): a flood of
// distinct requests must not grow memory, nor every scan, without bound.
constexpr std::size_t MAX_LIVE_ENTRIES = 1024;
// At most this many of them from one source address. A host's users seldom
// have more than a few calls to this PC at once, so 32 leaves a busy
// multi-user host plenty, and one sender can take only a 32nd of the table:
// filling it takes 32 senders.
constexpr std::size_t MAX_ENTRIES_PER_SOURCE = 32;
// Ids run 1 to INVITE_ID_LIMIT - 1 and then start again at 1.
constexpr std::uint32_t INVITE_ID_LIMIT = 16000;

// Returns the next invitation id: 1, 2, ..., 15999, 1, ... (never 0); one
// counter for the whole process.
std::uint32_t next_invite_id();
// Sets the counter, so that the next id is last + 1 (tests start afresh with 0).
void reset_invite_ids(std::uint32_t last = 0);

// Destroys an entry through the table it was made by.
struct TabentDestroyer {
    InvitationTable* table = nullptr;
    void operator()(Tabent* entry) const;
};
using TabentHandle = std::unique_ptr<Tabent, TabentDestroyer>;

class InvitationTable {
public:
    InvitationTable() = default;
    // Destroys the entries left, from the front.
    ~InvitationTable();
    InvitationTable(const InvitationTable&) = delete;
    InvitationTable& operator=(const InvitationTable&) = delete;

    // Who finishes the ring of an announcement that is destroyed while ringing.
    void set_ring_answerer(RingAnswerer* answerer) { answerer_ = answerer; }

    // Makes an entry from a request whose datagram came from source (its own
    // copy, a fresh id, no mark, now); the entry is not in the table yet.
    TabentHandle make_entry(const CtlRequest& request, std::uint32_t source);
    // Appends the entry at the end; the table owns it from now on.
    Tabent* add(TabentHandle entry);
    // Unlinks the entry from its slot, if it has one; it is not destroyed.
    void remove(Tabent* entry);
    // Destroys an entry: finishes its ring as withdrawn, unlinks and frees it.
    void destroy(Tabent* entry);
    // Destroys every entry, always the first, until the table is empty.
    void destroy_all();

    // The live invitation that answers a LOOK_UP, or nullptr.
    Tabent* match_invite(const CtlRequest& request);
    // The entry an earlier copy of the same request from the same source
    // made, or nullptr; a found entry's time is refreshed.
    Tabent* find_repeat(const CtlRequest& request, std::uint32_t source);
    // Destroys the entry with the request's id and variant: SUCCESS, or NOT_HERE.
    std::uint8_t delete_by_id(const CtlRequest& request);

    // True when entry was made by an earlier copy of request (same names,
    // type and pid, from the same source: a third host that copies a call
    // must not make the genuine caller's requests count as repeats).
    static bool is_repeat(const Tabent& entry, const CtlRequest& request, std::uint32_t source);
    // True when entry is older than INVITE_LIFETIME at time now.
    static bool expired(const Tabent& entry, std::time_t now) {
        return now - entry.time > INVITE_LIFETIME;
    }

    // The entries that came from source (expired ones included until a
    // search drops them).
    std::size_t count_from(std::uint32_t source) const;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    Tabent* at(std::size_t index) const { return entries_[index]; }

private:
    // Destroys the entry in slot index.
    void destroy_at(std::size_t index);
    // Finishes the ring of a ringing announcement before it goes.
    void withdraw_ring(Tabent& entry);
    // The entry's final steps: the log line and the memory.
    static void free_entry(Tabent* entry);

    std::vector<Tabent*> entries_;
    RingAnswerer* answerer_ = nullptr;
};

} // namespace zk

// The invitation table's searches, with expiry on the way, and the
// lifetime of its entries.
#include "invitation_table.h"

#include "daemon/ring_presenter.h"
#include "platform/log.h"
#include "platform/process_value.h"
#include "platform/timers.h"
#include "protocol/ctl_request.h"
#include "protocol/talk_codes.h"

#include <algorithm>
#include <string>

namespace zk {
namespace {

// Holds the last id given out. After a reset to 0 the next id is 1.
ProcessValue<std::uint32_t> invite_counter_state;
std::uint32_t& invite_counter = invite_counter_state.value;

// The id of an entry (its copy's id_num).
std::uint32_t id_of(const Tabent& entry) { return entry.request.id_num; }

// Returns a 64-bit FNV-1a hash of the whole name; equal names give equal hashes.
std::uint64_t hash_name(const std::string& name) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : name) {
        // Without the cast, a byte above 127 would be sign-extended where char is signed and
        // change the upper bits too. The multiplication wraps modulo 2^64, as unsigned arithmetic
        // does.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

// Returns the search key of a request, as make_entry files it.
Tabent::Key key_of(const CtlRequest& request) {
    return Tabent::Key{hash_name(request.l_name), hash_name(request.r_name), request.pid,
                       request.type};
}

// True when entry was made by an earlier copy of request from source, whose
// key is key: the cheap key first, then the names exactly.
bool repeats(const Tabent& entry, const CtlRequest& request, const Tabent::Key& key,
             std::uint32_t source) {
    // Different hashes prove the names differ, but equal hashes may collide, so the strings
    // decide. The id is not compared, because make_entry gives the stored copy an id of its own.
    const Tabent::Key& filed = entry.key;
    return entry.source == source && filed.type == key.type && filed.pid == key.pid &&
           filed.r_hash == key.r_hash &&
           filed.l_hash == key.l_hash && entry.request.r_name == request.r_name &&
           entry.request.l_name == request.l_name;
}

} // namespace

std::uint32_t next_invite_id() {
    // After 15999 the sum 16000 wraps to 0, which is skipped, so the next id is 1.
    invite_counter = (invite_counter + 1) % INVITE_ID_LIMIT;
    if (invite_counter == 0)
        invite_counter = 1;
    return invite_counter;
}

void reset_invite_ids(std::uint32_t last) { invite_counter = last % INVITE_ID_LIMIT; }

// Runs when a handle still owns its entry, so a pending announcement also has its ring withdrawn.
// The table must outlive its handles.
void TabentDestroyer::operator()(Tabent* entry) const {
    if (table)
        table->destroy(entry);
}

// Entries still ringing are finished through answerer_, so a set answerer must still exist here.
InvitationTable::~InvitationTable() { destroy_all(); }

TabentHandle InvitationTable::make_entry(const CtlRequest& request, std::uint32_t source) {
    TabentHandle entry(new Tabent, TabentDestroyer{this});
    entry->source = source;
    entry->request = request;
    // The request's own id is overwritten before the entry can be filed, and the number is used up
    // even if the entry never is.
    entry->request.id_num = next_invite_id();
    entry->mark = Tabent::Mark::None;
    entry->ring = nullptr;
    entry->time = calendar_time();
    entry->key = key_of(entry->request);
    log_message(LOG_TRACE, "New table entry at %p", static_cast<void*>(entry.get()));
    return entry;
}

// Counts filed entries only; one still held by a TabentHandle is not among them.
std::size_t InvitationTable::count_from(std::uint32_t source) const {
    std::size_t count = 0;
    for (const Tabent* entry : entries_)
        if (entry->source == source)
            ++count;
    return count;
}

Tabent* InvitationTable::add(TabentHandle entry) {
    // Releasing keeps the handle's destroyer from destroying the entry that is now filed.
    Tabent* added = entry.release();
    entries_.push_back(added);
    return added;
}

void InvitationTable::remove(Tabent* entry) {
    const auto slot = std::find(entries_.begin(), entries_.end(), entry);
    if (slot == entries_.end())
        return; // never filed
    log_message(LOG_TRACE, "Removing entry at %p from table...", static_cast<void*>(entry));
    entries_.erase(slot);
}

// Does nothing unless the entry is a ringing announcement and an answerer is set. Finishing the
// ring may change entries_, so callers must not rely on a slot found earlier.
void InvitationTable::withdraw_ring(Tabent& entry) {
    if (entry.ring && entry.request.type == ANNOUNCE && answerer_)
        answerer_->finish_ring(entry.ring, RingOutcome::Withdrawn);
}

void InvitationTable::free_entry(Tabent* entry) {
    log_message(LOG_TRACE, "Deleting table entry at %p", static_cast<void*>(entry));
    delete entry;
}

// The ring is finished while the entry is still alive and filed. Its slot is looked up only
// afterwards, and an entry never filed is simply freed.
void InvitationTable::destroy(Tabent* entry) {
    if (!entry)
        return;
    withdraw_ring(*entry);
    remove(entry);
    free_entry(entry);
}

// Needs index below size(). The slot is checked again after the ring ends: if C is in slot 2 of A,
// B, C and A goes meanwhile, C is now in slot 1 and remove must find it.
void InvitationTable::destroy_at(std::size_t index) {
    Tabent* entry = entries_[index];
    withdraw_ring(*entry);
    if (index < entries_.size() && entries_[index] == entry) {
        log_message(LOG_TRACE, "Removing entry at %p from table...", static_cast<void*>(entry));
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        remove(entry); // the ring's ending moved it
    }
    free_entry(entry);
}

void InvitationTable::destroy_all() {
    // The size is read anew each time round, since ending a ring may change the table.
    while (!entries_.empty())
        destroy_at(0);
}

bool InvitationTable::is_repeat(const Tabent& entry, const CtlRequest& request,
                                std::uint32_t source) {
    return repeats(entry, request, key_of(request), source);
}

// Compares names only, not the request's type or pid, and the earliest matching invitation wins.
// An invitation from ann to bob is found by a request whose l_name is bob and r_name is ann. Its
// time is not refreshed.
Tabent* InvitationTable::match_invite(const CtlRequest& request) {
    const std::time_t now = calendar_time();
    // The caller's names swap sides: the invitation's l_name is our r_name.
    const std::uint64_t l_hash = hash_name(request.r_name);
    const std::uint64_t r_hash = hash_name(request.l_name);
    for (std::size_t i = 0; i < entries_.size();) {
        Tabent* entry = entries_[i];
        // An entry 60 seconds old still counts, one of 61 is destroyed.
        if (expired(*entry, now)) {
            destroy_at(i); // the next entry moves into this slot
            continue;
        }
        const Tabent::Key& filed = entry->key;
        if (filed.type == LEAVE_INVITE && filed.l_hash == l_hash && filed.r_hash == r_hash &&
            entry->request.l_name == request.r_name && entry->request.r_name == request.l_name)
            return entry;
        ++i;
    }
    return nullptr;
}

Tabent* InvitationTable::find_repeat(const CtlRequest& request, std::uint32_t source) {
    const std::time_t now = calendar_time();
    // The key is computed once for the whole scan, so the names are not hashed again for each
    // entry.
    const Tabent::Key key = key_of(request);
    for (std::size_t i = 0; i < entries_.size();) {
        Tabent* entry = entries_[i];
        if (expired(*entry, now)) {
            destroy_at(i);
            continue;
        }
        if (repeats(*entry, request, key, source)) {
            // Expiry was tested first, so only a live entry gets another full lifetime; an expired
            // one is destroyed, not revived.
            entry->time = now;
            return entry;
        }
        ++i;
    }
    return nullptr;
}

// Expiry is not checked here, so an old entry no search has dropped yet can still be deleted by
// id. A pending entry is not found.
std::uint8_t InvitationTable::delete_by_id(const CtlRequest& request) {
    const std::uint32_t id = request.id_num;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Tabent* entry = entries_[i];
        if (id_of(*entry) == id && entry->request.variant == request.variant) {
            // Returning at once means the loop never goes on over slots that have shifted.
            destroy_at(i);
            return SUCCESS;
        }
    }
    return NOT_HERE;
}

} // namespace zk

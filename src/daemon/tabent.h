// tabent: one entry of the invitation table, an invitation left with this
// daemon (LEAVE_INVITE) or an announcement that rings the user (ANNOUNCE).
#pragma once

#include "protocol/ctl_request.h"

#include <cstdint>
#include <ctime>
#include <memory>

namespace zk {

struct Ring;

struct Tabent {
    // What searches compare before the names themselves, kept in the entry so
    // a scan need not follow request for every entry. Filled when the entry
    // is made; the copy's type, pid and names never change afterwards.
    struct Key {
        std::uint64_t l_hash = 0; // of request.l_name
        std::uint64_t r_hash = 0; // of request.r_name
        std::uint32_t pid = 0;
        std::uint8_t type = 0;
    };

    // The request as it arrived; its id_num is the entry's id.
    CtlRequest request;
    // The user's answer to an announcement, which its re-announcements get.
    enum class Mark { None = -1, Refused = 0, NotHere = 1, Ignored = 3 };
    Mark mark = Mark::None;
    // The ring ringing for this entry, or none (not owned).
    Ring* ring = nullptr;
    // When the entry was made or last matched by find_repeat.
    std::time_t time = 0;
    Key key;
    // The address the request's datagram came from, network order: who the
    // caller is, what repeats are matched on and what a sender's share of the
    // table is counted by. Its ctl_addr says nothing, as a sender may write
    // any address there.
    std::uint32_t source = 0;
};

} // namespace zk

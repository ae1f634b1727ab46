// HostRequest: an announcement that waits for its caller's host name.
//
// It holds the reverse look-up (its result buffer, its task handle and the
// ticks left before it is given up), the announcement's table entry until
// the entry is filed, and the response held back from the caller.
// Destroying it cancels a look-up still running and frees what it holds,
// the response unsent.
#pragma once

#include "daemon/invitation_table.h"
#include "platform/host_lookup.h"
#include "protocol/ctl_response.h"

#include <cstdint>
#include <memory>

namespace zk {

// Ticks of the one-second timer 7 before a reverse look-up is given up.
constexpr int LOOKUP_TICKS = 60;

class HostRequest {
public:
    HostRequest(std::uint32_t caller_address, TabentHandle announcement,
                std::unique_ptr<CtlResponse> held_response, std::uint32_t arrived_at);
    ~HostRequest();
    HostRequest(const HostRequest&) = delete;
    HostRequest& operator=(const HostRequest&) = delete;

    std::uint32_t caller;         // the address the announcement came from, network order
    HostEntry host_entry;         // receives the reverse look-up's answer
    TaskHandle handle = 0;        // the running look-up; 0 = none
    int countdown = LOOKUP_TICKS; // ticks left
    TabentHandle entry;           // the announcement, until it is filed
    std::unique_ptr<CtlResponse> response; // the caller's answer, until it is sent
    // The local address the (latest) announcement arrived at, so the answer
    // leaves from there; network order, 0 = the system's choice.
    std::uint32_t reply_from;
};

} // namespace zk

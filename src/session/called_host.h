// CalledHost: the host a talk window calls or answers, and whom the set-up
// may therefore connect to or accept a connection from.
//
// A LOOK_UP answer names where the other party's invitation waits; only the
// called host itself may be reached that way (its address, or another one
// its name resolves to), never this machine's own services unless the
// called host is this machine, nor a third host. A connection accepted
// while inviting must come from the called host; when that host is this
// machine, from any of this machine's addresses.
#pragma once

#include "session/machine_addresses.h"

#include <cstdint>
#include <vector>

namespace zk {

class CalledHost {
public:
    // address_net: the called host's address; name_addresses: every address
    // its name resolved to (none when no name was looked up). Network order.
    explicit CalledHost(std::uint32_t address_net, std::vector<std::uint32_t> name_addresses = {});

    bool is_this_machine(const MachineAddresses& machine) const;
    // The invitation's talk address may be connected to.
    bool may_connect_to(std::uint32_t address_net, const MachineAddresses& machine) const;
    // A connection from peer_net may be taken as the called party's.
    bool may_accept_from(std::uint32_t peer_net, const MachineAddresses& machine) const;

private:
    std::uint32_t address_net_;
    std::vector<std::uint32_t> name_addresses_;
};

} // namespace zk

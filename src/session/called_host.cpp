// CalledHost: the connect and accept rules.
#include "session/called_host.h"

#include <algorithm>

namespace zk {

CalledHost::CalledHost(std::uint32_t address_net, std::vector<std::uint32_t> name_addresses)
    : address_net_(address_net), name_addresses_(std::move(name_addresses)) {}

bool CalledHost::is_this_machine(const MachineAddresses& machine) const {
    return machine.is_own(address_net_);
}

bool CalledHost::may_connect_to(std::uint32_t address_net, const MachineAddresses& machine) const {
    // This machine's services are reached only when this machine was called,
    // also when the called host's name lists one of its addresses.
    if (machine.is_own(address_net))
        return is_this_machine(machine);
    return address_net == address_net_ ||
           std::find(name_addresses_.begin(), name_addresses_.end(), address_net) !=
               name_addresses_.end();
}

bool CalledHost::may_accept_from(std::uint32_t peer_net, const MachineAddresses& machine) const {
    if (peer_net == address_net_)
        return true;
    return is_this_machine(machine) && machine.is_own(peer_net);
}

} // namespace zk

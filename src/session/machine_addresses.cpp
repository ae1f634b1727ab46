// MachineAddresses: the interface list, read once per question.
#include "session/machine_addresses.h"

#include "protocol/socket_helpers.h"

#include <netinet/in.h>

namespace zk {

MachineAddresses::MachineAddresses() : interfaces_(list_interfaces()) {}

bool MachineAddresses::is_own(std::uint32_t address_net) const {
    if (address_net == INADDR_ANY)
        return true;
    if (address_net == own_address && own_address != 0)
        return true;
    for (const NetInterface& i : interfaces_) {
        if (!i.up)
            continue;
        if (address_net == i.address_net)
            return true;
        // All of 127.0.0.0/8 answers on the loopback interface, not only 127.0.0.1.
        if (i.loopback && (address_net & i.netmask_net) == (i.address_net & i.netmask_net))
            return true;
    }
    return false;
}

} // namespace zk

// MachineAddresses: the interface list, read once per question.
#include "session/machine_addresses.h"

#include "protocol/socket_helpers.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace zk {
namespace {

const std::vector<std::uint32_t>* fixed_addresses = nullptr;

} // namespace

void MachineAddresses::set_fixed_for_tests(const std::vector<std::uint32_t>* addresses) {
    fixed_addresses = addresses;
}

MachineAddresses::MachineAddresses() {
    if (fixed_addresses)
        return;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_UP) == 0)
            continue;
        interfaces_.push_back(
            reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
    }
    ::freeifaddrs(list);
}

bool MachineAddresses::is_own(std::uint32_t address_net) const {
    if (fixed_addresses)
        return std::find(fixed_addresses->begin(), fixed_addresses->end(), address_net) !=
               fixed_addresses->end();
    if ((ntohl(address_net) >> 24) == 127)
        return true;
    if (address_net == own_address && own_address != 0)
        return true;
    return std::find(interfaces_.begin(), interfaces_.end(), address_net) != interfaces_.end();
}

} // namespace zk

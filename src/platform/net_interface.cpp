// Listing the interfaces through getifaddrs.
#include "platform/net_interface.h"

#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace zk {

// Gives the described interfaces when a description is set, even an empty one, and otherwise walks
// the system's list. There is one entry per IPv4 address, so an interface with two addresses
// appears twice and one with only IPv6 not at all. A failed system call gives an empty list.
std::vector<NetInterface> list_interfaces() {
    if (described_interfaces_state.value)
        return *described_interfaces_state.value;
    std::vector<NetInterface> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in address{};
        std::memcpy(&address, i->ifa_addr, sizeof address);
        NetInterface entry;
        entry.name = i->ifa_name ? i->ifa_name : "";
        entry.address_net = address.sin_addr.s_addr;
        if (i->ifa_netmask && i->ifa_netmask->sa_family == AF_INET) {
            sockaddr_in mask{};
            std::memcpy(&mask, i->ifa_netmask, sizeof mask);
            entry.netmask_net = mask.sin_addr.s_addr;
        }
        entry.up = (i->ifa_flags & IFF_UP) != 0;
        entry.carrier = (i->ifa_flags & IFF_RUNNING) != 0;
        entry.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        result.push_back(entry);
    }
    freeifaddrs(list);
    return result;
}

void describe_interfaces(std::optional<std::vector<NetInterface>> interfaces) {
    described_interfaces_state.value = std::move(interfaces);
}

} // namespace zk

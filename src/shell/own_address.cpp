// The own-address test and the loopback correction. On Linux the connect
// test always reports 127.0.0.1, so the program falls back to looking up
// its host name, which Debian maps to 127.0.1.1: hence the correction.
#include "own_address.h"

#include "platform/winsock.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <cstring>
#include <net/if.h>

namespace zk {
namespace {

bool is_loopback(std::uint32_t address_net) { return (ntohl(address_net) >> 24) == 127; }

} // namespace

bool is_usable_test_address(std::uint32_t address_net) {
    const std::uint32_t host = ntohl(address_net);
    return host != INADDR_ANY && host != INADDR_LOOPBACK && host != INADDR_BROADCAST;
}

std::uint32_t correct_loopback_address(std::uint32_t resolved_net,
                                       const std::vector<std::uint32_t>& interface_addresses) {
    if (!is_loopback(resolved_net))
        return resolved_net;
    for (std::uint32_t candidate : interface_addresses)
        if (!is_loopback(candidate) && candidate != htonl(INADDR_ANY))
            return candidate;
    return resolved_net;
}

std::vector<std::uint32_t> up_interface_addresses() {
    std::vector<std::uint32_t> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        sockaddr_in address{};
        std::memcpy(&address, i->ifa_addr, sizeof address);
        result.push_back(address.sin_addr.s_addr);
    }
    freeifaddrs(list);
    return result;
}

std::uint32_t address_from_connect_test(int& socket_error) {
    socket_error = 0;
    SOCKET s = ws_socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) {
        socket_error = last_socket_error();
        return 0;
    }
    std::uint32_t result = 0;
    sockaddr_in local{};
    if (ws_connect(s, make_address(htonl(INADDR_LOOPBACK), htons(16415))) == 0 &&
        ws_getsockname(s, &local) == 0)
        result = local.sin_addr.s_addr;
    ws_closesocket(s);
    return result;
}

} // namespace zk

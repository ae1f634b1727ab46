// The own-address choice and the two system facts it is made from.
#include "own_address.h"

#include "platform/winsock.h"

#include <arpa/inet.h>

namespace zk {
namespace {

// Where the connect test points: TEST-NET-1 (RFC 5737), routed like any
// other host but never anyone's address.
constexpr const char* route_probe_address = "192.0.2.1";
constexpr std::uint16_t route_probe_port = 16415;

bool is_loopback(std::uint32_t address_net) { return (ntohl(address_net) >> 24) == 127; }

} // namespace

bool is_usable_test_address(std::uint32_t address_net) {
    const std::uint32_t host = ntohl(address_net);
    return host != INADDR_ANY && host != INADDR_LOOPBACK && host != INADDR_BROADCAST;
}

std::optional<std::uint32_t> choose_own_address(std::uint32_t route_source_net,
                                                const std::vector<NetInterface>& interfaces) {
    if (is_usable_test_address(route_source_net) && !is_loopback(route_source_net))
        return route_source_net;
    for (const NetInterface& i : interfaces)
        if (i.up && i.carrier && !i.loopback && !is_loopback(i.address_net) &&
            is_usable_test_address(i.address_net))
            return i.address_net;
    return std::nullopt;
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
    if (ws_connect(s, make_address(inet_addr(route_probe_address), htons(route_probe_port))) == 0 &&
        ws_getsockname(s, &local) == 0)
        result = local.sin_addr.s_addr;
    ws_closesocket(s);
    return result;
}

} // namespace zk

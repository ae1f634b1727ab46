// Rules for finding the PC's own IPv4 address, the one every talk socket
// binds to and that callers on other hosts must be able to reach.
//
// In order: the source address the kernel would use toward other hosts;
// else the first interface that is up with a carrier; else the address the
// host name looks up to. A desktop's container bridge or a VPN may come
// first in the interface list with an address no peer can reach, so the
// kernel's own choice goes first and a bridge without carrier never counts.
#pragma once

#include "platform/net_interface.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zk {

// True when the connect test gave a usable address (not 0.0.0.0,
// 127.0.0.1 or 255.255.255.255). Addresses are in network order.
bool is_usable_test_address(std::uint32_t address_net);

// The own address from the kernel's route source (0 when there is no
// route) and the interfaces; none when only the host name's look-up is left.
std::optional<std::uint32_t> choose_own_address(std::uint32_t route_source_net,
                                                const std::vector<NetInterface>& interfaces);

// The address the connect test reports: a UDP socket connected to
// 192.0.2.1:16415, a documentation address no host has; a UDP connect
// sends nothing and only chooses the route. 0 when there is no route;
// error gets the socket error of a failed socket creation (other failures
// leave it 0).
std::uint32_t address_from_connect_test(int& socket_error);

} // namespace zk

// Rules for finding the PC's own IPv4 address, the one every talk socket
// binds to and that callers on other hosts must be able to reach.
#pragma once

#include <cstdint>
#include <vector>

namespace zk {

// True when the connect test gave a usable address (not 0.0.0.0,
// 127.0.0.1 or 255.255.255.255). Addresses are in network order.
bool is_usable_test_address(std::uint32_t address_net);

// The address of a name look-up, unless it is a loopback address while an
// interface has a real one: peers on other hosts could never reach
// 127.0.1.1, so the first non-loopback address of an up interface wins.
std::uint32_t correct_loopback_address(std::uint32_t resolved_net,
                                       const std::vector<std::uint32_t>& interface_addresses);

// IPv4 addresses of the interfaces that are up, in the system's order.
std::vector<std::uint32_t> up_interface_addresses();

// The address the connect test reports: a UDP socket connected to
// 127.0.0.1:16415 (nothing is sent). 0 when the test fails; error gets the
// socket error of a failed socket creation (other failures leave it 0).
std::uint32_t address_from_connect_test(int& socket_error);

} // namespace zk

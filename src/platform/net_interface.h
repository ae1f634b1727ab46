// NetInterface: one IPv4 address of one of this machine's interfaces, and
// the one place the program lists them.
//
// Tests describe a machine's network instead of reading this one's
// (describe_interfaces); the description is process state, so the one
// reset of the whole program ends it too.
#pragma once

#include "platform/process_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

struct NetInterface {
    std::string name;
    std::uint32_t address_net = 0; // network order
    std::uint32_t netmask_net = 0; // network order
    bool up = false;
    bool carrier = false; // running: a link beneath it
    bool loopback = false;
};

// The IPv4 addresses of this machine's interfaces, in the system's order,
// or the described ones while a description is in place.
std::vector<NetInterface> list_interfaces();

// While set, list_interfaces gives exactly these; std::nullopt reads the
// system's again.
inline ProcessValue<std::optional<std::vector<NetInterface>>> described_interfaces_state;
void describe_interfaces(std::optional<std::vector<NetInterface>> interfaces);

} // namespace zk

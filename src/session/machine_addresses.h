// MachineAddresses: which IPv4 addresses are this machine's own.
//
// The set-up connects to and accepts from the host it called only; when
// that host is this machine, any of its addresses stands for it (loopback,
// or one of its interfaces).
#pragma once

#include "platform/net_interface.h"

#include <cstdint>
#include <vector>

namespace zk {

class MachineAddresses {
public:
    // Reads the interface list once (list_interfaces, which tests describe).
    MachineAddresses();

    // True for own_address, the address of an interface that is up, any
    // address on a loopback interface's network, and 0.0.0.0 (a connect to
    // it reaches this machine). Network order.
    bool is_own(std::uint32_t address_net) const;

private:
    std::vector<NetInterface> interfaces_;
};

} // namespace zk

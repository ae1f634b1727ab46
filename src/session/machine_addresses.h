// MachineAddresses: which IPv4 addresses are this machine's own.
//
// The inviting side accepts a connection only from the host it called;
// when that host is this machine, the peer may connect from any of its
// addresses (loopback, or one of its interfaces).
#pragma once

#include <cstdint>
#include <vector>

namespace zk {

class MachineAddresses {
public:
    // Reads the addresses of the interfaces that are up now.
    MachineAddresses();
    // For tests: a fixed set (network order).
    explicit MachineAddresses(std::vector<std::uint32_t> interfaces)
        : interfaces_(std::move(interfaces)) {}

    // True for a loopback address, own_address or an interface's address.
    bool is_own(std::uint32_t address_net) const;

    // For tests, whose every host is on loopback: while set, exactly these
    // addresses are this machine's (nullptr goes back to the real rule).
    static void set_fixed_for_tests(const std::vector<std::uint32_t>* addresses);

private:
    std::vector<std::uint32_t> interfaces_;
};

} // namespace zk

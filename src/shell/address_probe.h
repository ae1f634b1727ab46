// The kernel's route source, one of the two system facts the own-address
// choice is made from, replaceable so that tests can describe a machine's
// network instead of using this one's (the other, the interface list, tests
// describe through describe_interfaces).
#pragma once

#include "own_address.h"

namespace zk {

class AddressProbe {
public:
    virtual ~AddressProbe() = default;
    // The kernel's source address toward other hosts (the connect test), 0
    // when there is no route; socket_error as address_from_connect_test.
    virtual std::uint32_t route_source(int& socket_error);
};

// The installed probe, or the system's.
AddressProbe& address_probe();
// Installs a probe (nullptr: the system's again); returns the one before.
AddressProbe* install_address_probe(AddressProbe* probe);

} // namespace zk

// The system's probe: the connect test.
#include "address_probe.h"

#include "platform/service_slot.h"

namespace zk {
namespace {
// Both address_probe and install_address_probe work on this one slot, which the unnamed namespace
// hides from other source files.
ServiceSlot<AddressProbe> slot;
}

std::uint32_t AddressProbe::route_source(int& socket_error) {
    return address_from_connect_test(socket_error);
}

// The system probe is built on the first call and lasts until the program ends.
AddressProbe& address_probe() {
    static AddressProbe system;
    return slot.get(system);
}

AddressProbe* install_address_probe(AddressProbe* probe) { return slot.install(probe); }

} // namespace zk

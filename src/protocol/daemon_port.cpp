// The daemon ports, one per variant.
#include "daemon_port.h"

#include "platform/process_value.h"
#include "protocol/talk_codes.h"

namespace zk {
namespace {

ProcessValue<std::uint16_t> ntalk_port{[] { return std::uint16_t{518}; }};
ProcessValue<std::uint16_t> otalk_port{[] { return std::uint16_t{517}; }};

// The stored port of variant; anything but old talk counts as new talk.
std::uint16_t& port_of(int variant) {
    return variant == VARIANT_OTALK ? otalk_port.value : ntalk_port.value;
}

} // namespace

std::uint16_t daemon_port(int variant) { return port_of(variant); }

void set_daemon_port(int variant, std::uint16_t port) { port_of(variant) = port; }

} // namespace zk

// Byte-level helpers for the control-message images. Byte order is done by
// hand (shifts), so the results do not depend on the host's order; ports
// and addresses are copied as they are, network order on both sides.
#include "wire_format.h"

#include <cstring>

namespace zk {
namespace {

// Reads two big-endian bytes.
std::uint16_t read_be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Writes two bytes big-endian.
void write_be16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value & 0xFFu);
}

} // namespace

std::uint32_t read_be32(ConstBytes4 field) {
    return (std::uint32_t{field[0]} << 24) | (std::uint32_t{field[1]} << 16) |
           (std::uint32_t{field[2]} << 8) | std::uint32_t{field[3]};
}

void write_be32(Bytes4 field, std::uint32_t value) {
    field[0] = static_cast<std::uint8_t>(value >> 24);
    field[1] = static_cast<std::uint8_t>((value >> 16) & 0xFFu);
    field[2] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
    field[3] = static_cast<std::uint8_t>(value & 0xFFu);
}

std::uint16_t read_family(ConstBytes16 address) { return read_be16(address.data()); }

void write_family(Bytes16 address, std::uint16_t family) { write_be16(address.data(), family); }

std::uint16_t wire_port(ConstBytes16 address) {
    std::uint16_t value = 0; // network order, as sin_port keeps it
    std::memcpy(&value, address.data() + 2, sizeof value);
    return value;
}

std::uint32_t wire_ipv4(ConstBytes16 address) {
    std::uint32_t value = 0;
    std::memcpy(&value, address.data() + 4, sizeof value);
    return value;
}

sockaddr_in sockaddr_from_wire(ConstBytes16 address) {
    sockaddr_in result{};
    result.sin_family = read_family(address);
    result.sin_port = wire_port(address);
    result.sin_addr.s_addr = wire_ipv4(address);
    std::memcpy(result.sin_zero, address.data() + 8, sizeof result.sin_zero);
    return result;
}

void sockaddr_to_wire(const sockaddr_in& from, Bytes16 address) {
    write_family(address, from.sin_family);
    std::memcpy(address.data() + 2, &from.sin_port, sizeof from.sin_port);
    std::memcpy(address.data() + 4, &from.sin_addr.s_addr, sizeof from.sin_addr.s_addr);
    std::memcpy(address.data() + 8, from.sin_zero, sizeof from.sin_zero);
}

} // namespace zk

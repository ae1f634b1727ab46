// Byte-level helpers for the fields of the control-message images.
//
// The images are the truth on the wire, so accessors hand out views of
// their bytes; a received image is decoded into a plain record once, at
// the socket, and no field of an image is ever turned to host order. Numbers travel big-endian;
// a 16-byte socket address carries its family big-endian too, while the
// platform's sockaddr_in has it in host order. Ports and addresses are
// network order on both sides and are copied unchanged.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <span>

namespace zk {

// Views of the 4-byte number fields and 16-byte address fields of an image.
using Bytes4 = std::span<std::uint8_t, 4>;
using ConstBytes4 = std::span<const std::uint8_t, 4>;
using Bytes16 = std::span<std::uint8_t, 16>;
using ConstBytes16 = std::span<const std::uint8_t, 16>;

// The family number of the internet addresses the talk protocol carries.
constexpr std::uint16_t TALK_FAMILY = AF_INET;

// Reads a big-endian 32-bit field.
std::uint32_t read_be32(ConstBytes4 field);
// Writes a 32-bit value big-endian.
void write_be32(Bytes4 field, std::uint32_t value);

// Reads the family of a wire address (big-endian).
std::uint16_t read_family(ConstBytes16 address);
// Writes the family of a wire address big-endian.
void write_family(Bytes16 address, std::uint16_t family);
// The port of an address field, in network order.
std::uint16_t wire_port(ConstBytes16 address);
// The IPv4 address of an address field, in network order.
std::uint32_t wire_ipv4(ConstBytes16 address);

// Converts a wire address (family big-endian) to the platform's form; the
// field's last 8 bytes go into sin_zero.
sockaddr_in sockaddr_from_wire(ConstBytes16 address);
// Writes the platform's address as a wire address (family big-endian, sin_zero
// as the last 8 bytes, zero in every address a socket call gave).
void sockaddr_to_wire(const sockaddr_in& from, Bytes16 address);

} // namespace zk

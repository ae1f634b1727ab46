// Byte-level helpers for the fields of the control-message images.
//
// The images are the truth on the wire, so accessors hand out views of
// their bytes and callers convert explicitly. Numbers travel big-endian;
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
// Reads a field that was turned to host order in place.
std::uint32_t read_host32(ConstBytes4 field);
// Writes a value in host order, for images that keep host-order fields.
void write_host32(Bytes4 field, std::uint32_t value);
// Turns a big-endian field into host order in place.
void to_host_order32(Bytes4 field);
// Turns a host-order field back into big-endian in place.
void to_network_order32(Bytes4 field);

// Reads the family of a wire address (big-endian).
std::uint16_t read_family(ConstBytes16 address);
// Reads the family of an address whose family was turned to host order.
std::uint16_t read_host_family(ConstBytes16 address);
// Writes the family of a wire address big-endian.
void write_family(Bytes16 address, std::uint16_t family);
// Turns the family of an address into host order in place (port and address stay).
void family_to_host_order(Bytes16 address);
// Turns the family back into network order in place.
void family_to_network_order(Bytes16 address);
// The port of an address field, in network order.
std::uint16_t wire_port(ConstBytes16 address);
// The IPv4 address of an address field, in network order.
std::uint32_t wire_ipv4(ConstBytes16 address);

// Converts a wire address (family big-endian) to the platform's form.
sockaddr_in sockaddr_from_wire(ConstBytes16 address);
// Writes the platform's address as a wire address (family big-endian, zero tail).
void sockaddr_to_wire(const sockaddr_in& from, Bytes16 address);
// Copies an address field byte for byte, for one whose family is already in host order.
sockaddr_in sockaddr_from_host_image(ConstBytes16 address);

} // namespace zk

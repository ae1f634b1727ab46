// WinSock-shaped socket calls over POSIX sockets.
//
// Every socket made here is non-blocking. Failures return SOCKET_ERROR (or
// INVALID_SOCKET) and leave a WinSock error number for last_socket_error(),
// so callers can show "Error #10048" and test for WSAEADDRINUSE as the
// program's texts expect. Addresses are sockaddr_in with the family in host
// order and port and address in network order, as the platform gives them.
//
// async_select() reports readiness as posted messages, with WinSock's rules:
// a read (or accept) event comes once and again only after the next recv (or
// accept) while data remains; a write event comes once when the socket is
// first writable and again only after a send that would have blocked;
// connect completes once; close comes once when the peer has closed.
#pragma once

#include "message_target.h"
#include "winsock_codes.h"

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <string>

namespace zk {

// Creates a non-blocking socket (AF_INET with SOCK_DGRAM or SOCK_STREAM).
SOCKET ws_socket(int family, int type, int protocol);
// Takes over a socket made elsewhere (bound by the launcher, say) as one
// of ws_socket's: non-blocking, closed on exec, counted and watched.
SOCKET ws_adopt_socket(int fd);
int ws_bind(SOCKET s, const sockaddr_in& address);
// Starts a non-blocking connect: SOCKET_ERROR with WSAEWOULDBLOCK while it runs.
int ws_connect(SOCKET s, const sockaddr_in& address);
int ws_listen(SOCKET s, int backlog);
// Accepts one connection (non-blocking); address, if given, receives the peer.
// The new socket takes over the listening socket's async_select events.
SOCKET ws_accept(SOCKET s, sockaddr_in* address);
int ws_send(SOCKET s, const void* data, int length);
int ws_sendto(SOCKET s, const void* data, int length, const sockaddr_in& to);
// On a datagram socket, a datagram longer than the buffer fails as ws_recvfrom does.
int ws_recv(SOCKET s, void* buffer, int length);
// A datagram longer than the buffer fails with WSAEMSGSIZE (its head is still
// copied in, and the datagram is consumed).
int ws_recvfrom(SOCKET s, void* buffer, int length, sockaddr_in* from);
int ws_getsockname(SOCKET s, sockaddr_in* address);

// Sends each small write of a stream socket at once (TCP_NODELAY), and
// connections it accepts do too: a typed key is not held back until the
// peer acknowledges the one before.
int ws_send_at_once(SOCKET s);
// Asks a datagram socket bound to the any-address to tell, for every
// datagram it receives, which local address the datagram was sent to
// (IP_PKTINFO), so that an answer can leave from that same address.
int ws_enable_packet_info(SOCKET s);
// ws_recvfrom that also reports the local address the datagram arrived at
// (network order; 0 when the socket does not report it).
int ws_recvfrom_local(SOCKET s, void* buffer, int length, sockaddr_in* from,
                      std::uint32_t* local_address_net);
// ws_sendto from a given local address (network order) of this machine, for
// an answer that must come from where its request went. 0 lets the system
// choose, and so does an address that is no longer this machine's.
int ws_sendto_from(SOCKET s, const void* data, int length, const sockaddr_in& to,
                   std::uint32_t from_address_net);
int ws_closesocket(SOCKET s);
// How many sockets ws_socket and ws_accept made that are not yet closed
// (tests check that what they opened is closed again).
std::size_t open_socket_count();
// Asks for events on target as message (wparam = socket, lparam = event |
// error << 16). events 0 stops them; a new call replaces the last one.
// Messages still queued for a socket that has since been closed are dropped.
// Returns 0 or SOCKET_ERROR.
int async_select(SOCKET s, MessageTarget* target, unsigned message, long events);
// The host name of this machine, as gethostname gives it.
int ws_gethostname(std::string& name);

// A sockaddr_in with family AF_INET; port and address already in network order.
sockaddr_in make_address(std::uint32_t address_net, std::uint16_t port_net);
// Dotted form of an address in network order.
std::string dotted(std::uint32_t address_net);
// Reads a strict dotted quad ("a.b.c.d") into address_net; false for anything else.
bool parse_dotted(const std::string& text, std::uint32_t& address_net);

// Description of this socket layer (for the about box).
std::string socket_library_description();

} // namespace zk

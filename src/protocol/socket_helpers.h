// The helpers every socket of the program goes through: making a talk
// window's TCP socket and UDP control socket, closing any socket, and
// telling the user and the log about a failed socket step.
//
// Handles are INVALID_SOCKET (-1) when absent. Talk sockets are bound to
// own_address with port 0, so the system picks the port.
#pragma once

#include "platform/message_target.h"
#include "platform/process_value.h"
#include "platform/winsock.h"

#include <QString>
#include <netinet/in.h>

#include <cstdint>

namespace zk {

// The PC's own IPv4 address, network order; found by the icon window.
inline ProcessValue<std::uint32_t> own_address_state;
inline std::uint32_t& own_address = own_address_state.value;

// Makes a non-blocking TCP socket bound to own_address into talk_socket and
// fills talk_addr with own_address and the chosen port. False after a shown
// report; a socket made before the failing step stays in talk_socket for
// the caller to close. No events are asked for.
bool open_socket(SOCKET& talk_socket, sockaddr_in& talk_addr);

// Makes a non-blocking UDP control socket bound to own_address whose read
// events arrive at window as message; fills address with own_address and
// the chosen port. Returns the socket, or INVALID_SOCKET after a shown
// report (nothing is left open then).
SOCKET init_dgram(sockaddr_in& address, MessageTarget* window, unsigned message);

// Closes s and sets it to INVALID_SOCKET; 0, or SOCKET_ERROR when the close
// failed. A handle that is already invalid is only logged.
int Killsocket(SOCKET& s);

// Logs "text : Error #N" with the last socket error and, when show is set,
// shows it in a box first: the number with its Linux meaning, what
// happened, and advice (the given one, else the number's own).
void report_socket_error(const QString& text, bool show, const QString& advice = QString());

} // namespace zk

// Each errno the socket calls can meet, as the WinSock number the program's
// texts and checks expect.
#include "winsock_codes.h"

#include <cerrno>
#include <utility>

namespace zk {
namespace {

// Holds a WinSock number, not an errno. Each thread has its own copy, so a failure on one thread
// cannot overwrite another's. Reading it does not clear it.
thread_local int last_error = 0;

// Scanned from the top, first match wins. EAGAIN and EWOULDBLOCK are the same number on Linux,
// which a table allows but switch cases would not. EINPROGRESS becomes WSAEWOULDBLOCK, the answer
// WinSock gives for a non-blocking connect under way.
constexpr std::pair<int, int> errno_to_winsock[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEWOULDBLOCK},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {EPIPE, WSAECONNRESET}, // the program never shuts down a side itself: the peer has gone
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

} // namespace

int winsock_error_from_errno(int errno_value) {
    if (errno_value == 0)
        return 0;
    for (const auto& [from, to] : errno_to_winsock)
        if (from == errno_value)
            return to;
    // An unlisted errno such as EIO ends here, so a failure never turns into 0, which means no
    // error.
    return WSAEINVAL;
}

int last_socket_error() {
    return last_error;
}

// Stores the number unchanged, so an errno must first go through winsock_error_from_errno:
// EADDRINUSE has to arrive as 10048.
void set_last_socket_error(int winsock_error) {
    last_error = winsock_error;
}

} // namespace zk

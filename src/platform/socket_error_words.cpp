// The words for each error number, in one table.
#include "socket_error_words.h"

#include "platform/winsock.h"

#include <QCoreApplication>

namespace zk {
namespace {

// Turns a WinSock-style error number into English words a Linux user can act on, and those words
// into the user's language. A constant table pairs each number with a name, a sentence on what
// happened and a remedy; a look-up scans it and falls back to general words for a number it does
// not hold. The sentences are only marked for translation in the table, so the look-up hands out
// English, fit for a log, and a separate call translates one sentence when it is to be shown. The
// numbered caption is built from the same look-up and stays English.
struct Row {
    int code;
    const char* name;
    const char* happened;
    const char* remedy;
};

// Remedies used by several rows stand here once, so their wording cannot drift apart.
// QT_TRANSLATE_NOOP leaves the literal as it is and only marks it for Qt's translation tools,
// which is what lets it be a compile-time constant. This one serves the errors a user can do
// little about, and also the fallback for unlisted numbers, so its wording has to fit an error of
// any kind.
constexpr const char* try_again_or_report = QT_TRANSLATE_NOOP(
    "SocketErrorWords",
    "Try again; if it keeps happening, start Zandrik with /v 3 and report what its log says.");
// For errors where the route or the host itself may be at fault: network unreachable, host down,
// host unreachable. WSAENETDOWN has its own remedy, which leaves out the host's address because
// the fault is on this side.
constexpr const char* check_the_network = QT_TRANSLATE_NOOP(
    "SocketErrorWords", "Check the network connection and the host's address, then try again.");
// Shared by the two rows for a name that got no address, WSAHOST_NOT_FOUND and WSATRY_AGAIN. The
// adjacent literals join into one string before Qt sees them, so translators get a single text and
// the line breaks here do not matter, but the space at the end of each piece does.
constexpr const char* name_remedy = QT_TRANSLATE_NOOP(
    "SocketErrorWords",
    "Check the spelling of the host name, or call the host by its IP address "
    "(user@192.0.2.5); \"getent hosts NAME\" in a terminal shows what this machine "
    "knows of a name.");

// Each row is filled by position: number, name, what happened, remedy. The last three are all
// plain strings, so the compiler would not notice two of them swapped. The name is left unmarked
// because it stays English, while the other two must be marked under the context
// "SocketErrorWords" to be found later. Where a name gives two Linux errors, as in "ECONNRESET or
// EPIPE", the one number stands for both. Rows may repeat a sentence word for word, as
// WSAEINPROGRESS and WSAEALREADY do; the same text in the same context needs only one translation.
constexpr Row rows[] = {
    {WSAEINTR, "EINTR, interrupted system call",
     QT_TRANSLATE_NOOP("SocketErrorWords", "A system call was interrupted."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Try again.")},
    {WSAEBADF, "EBADF, bad file descriptor",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The socket had already been closed."),
     try_again_or_report},
    {WSAEACCES, "EACCES or EPERM, permission denied",
     QT_TRANSLATE_NOOP("SocketErrorWords", "Linux refused the permission for this."),
     QT_TRANSLATE_NOOP(
         "SocketErrorWords",
         "Ports below 1024 (the talk ports 517 and 518 among them) need a grant: "
         "sudo setcap cap_net_bind_service=+ep on the program; a firewall rule can refuse "
         "it too.")},
    {WSAEFAULT, "EFAULT, bad address",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The system was handed an address it cannot use."),
     try_again_or_report},
    {WSAEINVAL, "EINVAL, invalid argument",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The system refused the request as invalid."),
     try_again_or_report},
    {WSAEMFILE, "EMFILE or ENFILE, too many open files",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The program has run out of file descriptors."),
     QT_TRANSLATE_NOOP(
         "SocketErrorWords",
         "Close some talk windows, or raise the limit (ulimit -n) before starting Zandrik.")},
    {WSAEWOULDBLOCK, "EAGAIN, resource temporarily unavailable",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The operation would have had to wait."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Try again.")},
    {WSAEINPROGRESS, "EINPROGRESS, operation in progress",
     QT_TRANSLATE_NOOP("SocketErrorWords", "An earlier operation on the socket has not finished."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Try again.")},
    {WSAEALREADY, "EALREADY, operation already in progress",
     QT_TRANSLATE_NOOP("SocketErrorWords", "An earlier operation on the socket has not finished."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Try again.")},
    {WSAENOTSOCK, "ENOTSOCK or EBADF, not a socket",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The socket had already been closed."),
     try_again_or_report},
    {WSAEDESTADDRREQ, "EDESTADDRREQ, destination address required",
     QT_TRANSLATE_NOOP("SocketErrorWords", "A datagram had no address to go to."),
     try_again_or_report},
    {WSAEMSGSIZE, "EMSGSIZE, message too long",
     QT_TRANSLATE_NOOP("SocketErrorWords", "A message was too long for the socket."),
     try_again_or_report},
    {WSAEPROTOTYPE, "EPROTOTYPE, wrong protocol type",
     QT_TRANSLATE_NOOP("SocketErrorWords", "This kind of socket is not available on this system."),
     QT_TRANSLATE_NOOP(
         "SocketErrorWords",
         "Zandrik needs IPv4 UDP and TCP sockets: check that the kernel offers them.")},
    {WSAENOPROTOOPT, "ENOPROTOOPT, protocol not available",
     QT_TRANSLATE_NOOP("SocketErrorWords", "A socket option is not available on this system."),
     try_again_or_report},
    {WSAEPROTONOSUPPORT, "EPROTONOSUPPORT, protocol not supported",
     QT_TRANSLATE_NOOP("SocketErrorWords", "This kind of socket is not available on this system."),
     QT_TRANSLATE_NOOP(
         "SocketErrorWords",
         "Zandrik needs IPv4 UDP and TCP sockets: check that the kernel offers them.")},
    {WSAESOCKTNOSUPPORT, "ESOCKTNOSUPPORT, socket type not supported",
     QT_TRANSLATE_NOOP("SocketErrorWords", "This kind of socket is not available on this system."),
     QT_TRANSLATE_NOOP(
         "SocketErrorWords",
         "Zandrik needs IPv4 UDP and TCP sockets: check that the kernel offers them.")},
    {WSAEOPNOTSUPP, "EOPNOTSUPP, operation not supported",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The socket does not support this operation."),
     try_again_or_report},
    {WSAEPFNOSUPPORT, "EPFNOSUPPORT, protocol family not supported",
     QT_TRANSLATE_NOOP("SocketErrorWords", "IPv4 is not available on this system."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Zandrik needs IPv4: check that the kernel offers it.")},
    {WSAEAFNOSUPPORT, "EAFNOSUPPORT, address family not supported",
     QT_TRANSLATE_NOOP("SocketErrorWords", "IPv4 is not available on this system."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Zandrik needs IPv4: check that the kernel offers it.")},
    {WSAEADDRINUSE, "EADDRINUSE, address already in use",
     QT_TRANSLATE_NOOP("SocketErrorWords", "Another program already uses this address and port."),
     QT_TRANSLATE_NOOP(
         "SocketErrorWords",
         "Close the other talk program or daemon (\"sudo ss -ulpn\" shows who holds UDP 517 "
         "and 518; an inetd running talkd is a common one), then start Zandrik again.")},
    {WSAEADDRNOTAVAIL, "EADDRNOTAVAIL, cannot assign requested address",
     QT_TRANSLATE_NOOP("SocketErrorWords", "This machine does not have that address (any more)."),
     QT_TRANSLATE_NOOP("SocketErrorWords",
                       "The network may have changed since Zandrik started: start Zandrik again.")},
    {WSAENETDOWN, "ENETDOWN, network is down",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The network is down."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Check the network connection, then try again.")},
    {WSAENETUNREACH, "ENETUNREACH, network is unreachable",
     QT_TRANSLATE_NOOP("SocketErrorWords", "There is no route to that network."),
     check_the_network},
    {WSAENETRESET, "ENETRESET, connection reset by network",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The network broke the connection off."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Call again.")},
    {WSAECONNABORTED, "ECONNABORTED, connection aborted",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The connection was broken off on this machine."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Call again.")},
    {WSAECONNRESET, "ECONNRESET or EPIPE, connection reset by peer",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The other side broke the connection off."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Call again.")},
    {WSAENOBUFS, "ENOBUFS or ENOMEM, no buffer space available",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The system ran out of memory for the network."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Close some connections or programs, then try again.")},
    {WSAEISCONN, "EISCONN, socket is already connected",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The socket was connected already."),
     try_again_or_report},
    {WSAENOTCONN, "ENOTCONN, socket is not connected",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The connection had already ended."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Call again.")},
    {WSAESHUTDOWN, "ESHUTDOWN, cannot send after shutdown",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The connection had already been closed for sending."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Call again.")},
    {WSAETIMEDOUT, "ETIMEDOUT, connection timed out",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The other host did not answer in time."),
     QT_TRANSLATE_NOOP("SocketErrorWords",
                       "Check that the host is up and reachable (ping it), then try again.")},
    {WSAECONNREFUSED, "ECONNREFUSED, connection refused",
     QT_TRANSLATE_NOOP("SocketErrorWords",
                       "The other host refused the connection: nothing listens on that port."),
     QT_TRANSLATE_NOOP("SocketErrorWords",
                       "The other side may have given the call up; call again.")},
    {WSAELOOP, "ELOOP, too many levels of symbolic links",
     QT_TRANSLATE_NOOP("SocketErrorWords", "A path could not be followed."), try_again_or_report},
    {WSAENAMETOOLONG, "ENAMETOOLONG, name too long",
     QT_TRANSLATE_NOOP("SocketErrorWords", "A name was too long."),
     QT_TRANSLATE_NOOP("SocketErrorWords", "Use a shorter name.")},
    {WSAEHOSTDOWN, "EHOSTDOWN, host is down",
     QT_TRANSLATE_NOOP("SocketErrorWords", "That host is down."), check_the_network},
    {WSAEHOSTUNREACH, "EHOSTUNREACH, no route to host",
     QT_TRANSLATE_NOOP("SocketErrorWords", "That host cannot be reached."), check_the_network},
    {WSAHOST_NOT_FOUND, "EAI_NONAME, name not known",
     QT_TRANSLATE_NOOP("SocketErrorWords",
                       "The host name is not known: no name server has an address for it."),
     name_remedy},
    {WSATRY_AGAIN, "EAI_AGAIN, temporary failure in name resolution",
     QT_TRANSLATE_NOOP(
         "SocketErrorWords",
         "The host name is not known: no name server gave an answer for it (they may be out of "
         "reach)."),
     name_remedy},
    {WSANO_RECOVERY, "EAI_FAIL, name look-up failed",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The name look-up failed in this machine's resolver."),
     QT_TRANSLATE_NOOP(
         "SocketErrorWords",
         "Check the resolver's settings (/etc/resolv.conf, /etc/nsswitch.conf), or call the host "
         "by its IP address.")},
    {WSANO_DATA, "EAI_NODATA, no address for the name",
     QT_TRANSLATE_NOOP("SocketErrorWords", "The host name is known but has no IPv4 address."),
     QT_TRANSLATE_NOOP("SocketErrorWords",
                       "Talk works over IPv4 only: call the host by an IPv4 address.")},
};

} // namespace

// Never fails: every number gives three filled texts, copied into strings the caller owns. For
// WSAETIMEDOUT the name is "ETIMEDOUT, connection timed out" and the remedy says to ping the host.
SocketErrorWords socket_error_words(int code) {
    // The first match wins, so the order of the rows is free as long as each number appears once;
    // a second row for the same number would never be reached.
    for (const Row& row : rows)
        if (row.code == code)
            return {row.name, row.happened, row.remedy};
    // Reached by any number without a row, 0 included. The name has no system error in it, since
    // none is known, so a caption still reads well: "(an unexpected error)".
    return {
        "an unexpected error",
        QT_TRANSLATE_NOOP("SocketErrorWords", "The system reported an unexpected socket error."),
        try_again_or_report};
}

// The English sentence is itself the key, so words must be exactly one marked text, such as
// happened or remedy from the look-up; with anything added before or after it no translation is
// found. Qt then returns the English unchanged, as it does when no translation is loaded. The
// search is made at each call, so the result follows the language in force at that moment.
QString shown_socket_words(const std::string& words) {
    return QCoreApplication::translate("SocketErrorWords", words.c_str());
}

// The prefix is put directly before the number, so it brings its own spacing or sign, and it must
// not be null. With "Error #" and 10013 the result is "Error #10013 (EACCES or EPERM, permission
// denied)".
std::string numbered_socket_error(const char* prefix, int code) {
    // The looked-up words are a temporary that lives until the whole expression is done, so its
    // name can be read here without keeping a copy.
    return std::string(prefix) + std::to_string(code) + " (" + socket_error_words(code).name +
           ")";
}

} // namespace zk

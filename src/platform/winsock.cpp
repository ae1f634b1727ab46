// WinSock-shaped calls over Linux sockets. Each call maps errno to the
// WinSock number the program's texts and checks expect, and tells the
// notifier hub what happened so async_select can re-enable its events.
//
// Two Linux habits are smoothed over here: a datagram longer than the buffer
// is cut silently (recvmsg's MSG_TRUNC turns that into WSAEMSGSIZE), and a
// send on a connection the peer has dropped would raise SIGPIPE (every send
// passes MSG_NOSIGNAL).
#include "winsock.h"

#include "socket_notifier_hub.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace zk {
namespace {

// The sockets made here and not yet closed.
std::unordered_set<SOCKET>& open_sockets() {
    static std::unordered_set<SOCKET> sockets;
    return sockets;
}

// Records errno as the last socket error; returns SOCKET_ERROR for the caller.
int fail_with_errno() {
    set_last_socket_error(winsock_error_from_errno(errno));
    return SOCKET_ERROR;
}

// Records a WinSock error; returns SOCKET_ERROR for the caller.
int fail_with(int winsock_error) {
    set_last_socket_error(winsock_error);
    return SOCKET_ERROR;
}

SocketNotifierHub& hub() {
    return SocketNotifierHub::instance();
}

// Room for one IP_PKTINFO control message.
union PacketInfoControl {
    cmsghdr align;
    char bytes[CMSG_SPACE(sizeof(in_pktinfo))];
};

// The local address an IP_PKTINFO control message names, or 0.
std::uint32_t local_address_of(msghdr& header) {
    if ((header.msg_flags & MSG_CTRUNC) != 0)
        return 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO ||
            c->cmsg_len < CMSG_LEN(sizeof(in_pktinfo)))
            continue;
        in_pktinfo info{};
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        // The address the system would answer from: the destination itself
        // for a unicast datagram, the interface's address for a broadcast.
        return info.ipi_spec_dst.s_addr;
    }
    return 0;
}

// Receives through recvmsg so that a cut datagram can be told from a whole one.
int receive(SOCKET s, void* buffer, int length, sockaddr_in* from,
            std::uint32_t* local_address_net = nullptr) {
    if (length < 0)
        return fail_with(WSAEINVAL);
    if (buffer == nullptr && length > 0)
        return fail_with(WSAEFAULT);
    sockaddr_in source{};
    iovec part{buffer, static_cast<size_t>(length)};
    msghdr header{};
    header.msg_name = &source;
    header.msg_namelen = sizeof source;
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    PacketInfoControl control{};
    if (local_address_net) {
        *local_address_net = 0;
        header.msg_control = control.bytes;
        header.msg_controllen = sizeof control.bytes;
    }
    const ssize_t n = ::recvmsg(s, &header, 0);
    const int saved = errno;
    hub().note_read(s);
    if (n < 0) {
        errno = saved;
        return fail_with_errno();
    }
    if (from) {
        *from = sockaddr_in{};
        if (header.msg_namelen >= sizeof source)
            *from = source;
    }
    if (local_address_net)
        *local_address_net = local_address_of(header);
    if ((header.msg_flags & MSG_TRUNC) != 0)
        return fail_with(WSAEMSGSIZE);
    return static_cast<int>(n);
}

// Maps a send's outcome; a send that would block re-arms the write event.
int finish_send(SOCKET s, ssize_t n) {
    if (n >= 0)
        return static_cast<int>(n);
    const int saved = errno;
    if (saved == EAGAIN || saved == EWOULDBLOCK)
        hub().note_send_blocked(s);
    errno = saved;
    return fail_with_errno();
}

} // namespace

SOCKET ws_socket(int family, int type, int protocol) {
    const SOCKET s = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (s < 0) {
        fail_with_errno();
        return INVALID_SOCKET;
    }
    hub().adopt(s, (type & 0xF) == SOCK_STREAM, false);
    open_sockets().insert(s);
    return s;
}

SOCKET ws_adopt_socket(int fd) {
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0 ||
        ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        fail_with_errno();
        return INVALID_SOCKET;
    }
    hub().adopt(fd, type == SOCK_STREAM, false);
    open_sockets().insert(fd);
    return fd;
}

int ws_bind(SOCKET s, const sockaddr_in& address) {
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail_with_errno();
    return 0;
}

int ws_connect(SOCKET s, const sockaddr_in& address) {
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        hub().note_connected(s);
        return 0;
    }
    if (errno == EINPROGRESS || errno == EINTR) {
        // It goes on in the background; FD_CONNECT tells how it ended.
        hub().note_connect_started(s);
        return fail_with(WSAEWOULDBLOCK);
    }
    return fail_with_errno();
}

int ws_listen(SOCKET s, int backlog) {
    if (::listen(s, backlog) != 0)
        return fail_with_errno();
    hub().note_listening(s);
    return 0;
}

SOCKET ws_accept(SOCKET s, sockaddr_in* address) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const SOCKET accepted =
        ::accept4(s, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    const int saved = errno;
    hub().note_accept(s);
    if (accepted < 0) {
        errno = saved;
        fail_with_errno();
        return INVALID_SOCKET;
    }
    if (address)
        *address = peer;
    hub().adopt(accepted, true, true);
    hub().inherit(s, accepted);
    open_sockets().insert(accepted);
    return accepted;
}

int ws_send(SOCKET s, const void* data, int length) {
    if (length < 0)
        return fail_with(WSAEINVAL);
    return finish_send(s, ::send(s, data, static_cast<size_t>(length), MSG_NOSIGNAL));
}

int ws_sendto(SOCKET s, const void* data, int length, const sockaddr_in& to) {
    if (length < 0)
        return fail_with(WSAEINVAL);
    return finish_send(s, ::sendto(s, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&to), sizeof to));
}

int ws_recv(SOCKET s, void* buffer, int length) {
    return receive(s, buffer, length, nullptr);
}

int ws_recvfrom(SOCKET s, void* buffer, int length, sockaddr_in* from) {
    return receive(s, buffer, length, from);
}

int ws_send_at_once(SOCKET s) {
    const int on = 1;
    if (::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        return fail_with_errno();
    return 0;
}

int ws_enable_packet_info(SOCKET s) {
    const int on = 1;
    if (::setsockopt(s, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0)
        return fail_with_errno();
    return 0;
}

int ws_recvfrom_local(SOCKET s, void* buffer, int length, sockaddr_in* from,
                      std::uint32_t* local_address_net) {
    return receive(s, buffer, length, from, local_address_net);
}

int ws_sendto_from(SOCKET s, const void* data, int length, const sockaddr_in& to,
                   std::uint32_t from_address_net) {
    if (from_address_net == 0)
        return ws_sendto(s, data, length, to);
    if (length < 0)
        return fail_with(WSAEINVAL);
    iovec part{const_cast<void*>(data), static_cast<size_t>(length)};
    msghdr header{};
    header.msg_name = const_cast<sockaddr_in*>(&to);
    header.msg_namelen = sizeof to;
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    PacketInfoControl control{};
    header.msg_control = control.bytes;
    header.msg_controllen = CMSG_SPACE(sizeof(in_pktinfo));
    cmsghdr* c = CMSG_FIRSTHDR(&header);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = from_address_net; // the source; the route picks the interface
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    const ssize_t n = ::sendmsg(s, &header, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINVAL || errno == EADDRNOTAVAIL)) {
        // The address has left this machine since the request came: an
        // answer from another address is still better than none.
        return ws_sendto(s, data, length, to);
    }
    return finish_send(s, n);
}

int ws_getsockname(SOCKET s, sockaddr_in* address) {
    if (address == nullptr)
        return fail_with(WSAEFAULT);
    socklen_t length = sizeof *address;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(address), &length) != 0)
        return fail_with_errno();
    return 0;
}

int ws_closesocket(SOCKET s) {
    hub().forget(s);
    // Closed even when close reports an error (Linux frees the number).
    open_sockets().erase(s);
    if (::close(s) != 0)
        return fail_with_errno();
    return 0;
}

std::size_t open_socket_count() { return open_sockets().size(); }

int async_select(SOCKET s, MessageTarget* target, unsigned message, long events) {
    return hub().select(s, target, message, events) ? 0 : SOCKET_ERROR;
}

int ws_gethostname(std::string& name) {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return fail_with_errno();
    name = buffer;
    return 0;
}

sockaddr_in make_address(std::uint32_t address_net, std::uint16_t port_net) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = port_net;
    address.sin_addr.s_addr = address_net;
    return address;
}

std::string dotted(std::uint32_t address_net) {
    in_addr address{};
    address.s_addr = address_net;
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address, text, sizeof text))
        return std::string();
    return text;
}

bool parse_dotted(const std::string& text, std::uint32_t& address_net) {
    in_addr address{};
    if (text.find('\0') != std::string::npos || ::inet_pton(AF_INET, text.c_str(), &address) != 1)
        return false;
    address_net = address.s_addr;
    return true;
}

std::string socket_library_description() {
    std::string text = "Linux IPv4 sockets";
    utsname system{};
    if (::uname(&system) == 0) {
        text += " (kernel ";
        text += system.release;
        text += ", ";
        text += system.machine;
        text += ")";
    }
    // What the numbers in the program's error boxes are.
    text += "; error numbers are shown as WinSock 1.1 numbers, each with its Linux name";
    return text;
}

} // namespace zk

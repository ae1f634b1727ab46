// StreamPeer: a raw TCP end for conversation tests.
#include "support/stream_peer.h"

#include "support/test_support.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zk::test {

// Wraps a listening socket and one conversation socket, the latter coming from either accept_one
// or connect_to. Both are non-blocking, so accept_one, read and wait_closed retry inside
// pump_until, giving code under test in the same thread its turn. close ends only the
// conversation, while the listening socket lives until destruction.
StreamPeer::~StreamPeer() {
    close();
    if (listen_fd_ >= 0)
        ::close(listen_fd_);
}

bool StreamPeer::listen_on(std::uint32_t address_net) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0)
        return false;
    // The port stays 0, which makes bind pick a free one.
    listen_addr_ = sockaddr_in{};
    listen_addr_.sin_family = AF_INET;
    listen_addr_.sin_addr.s_addr = address_net;
    if (::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&listen_addr_), sizeof listen_addr_) !=
            0 ||
        ::listen(listen_fd_, 4) != 0)
        return false;
    // Reads the chosen port back into listen_addr_, where listen_address finds it.
    socklen_t length = sizeof listen_addr_;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&listen_addr_), &length);
    return true;
}

bool StreamPeer::accept_one(int max_rounds) {
    return pump_until(
        [&] {
            // Gives -1 while no connection is waiting, so the next round tries again.
            fd_ = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            return fd_ >= 0;
        },
        max_rounds);
}

bool StreamPeer::connect_to(const sockaddr_in& to, std::uint32_t from_net) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    if (from_net != 0) {
        sockaddr_in self{};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = from_net;
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0)
            return false;
    }
    // A non-blocking connect normally reports EINPROGRESS and finishes later.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
        errno != EINPROGRESS)
        return false;
    pollfd p{fd_, POLLOUT, 0};
    // Blocks for up to two seconds without running the event loop.
    if (::poll(&p, 1, 2000) != 1)
        return false;
    // The socket also becomes ready when connecting failed, so only SO_ERROR tells the outcome.
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
    return error == 0;
}

bool StreamPeer::write(const std::string& bytes) {
    // A partial send counts as failure, though some bytes have then gone out. MSG_NOSIGNAL turns a
    // closed peer into an error instead of SIGPIPE.
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                           static_cast<ssize_t>(bytes.size());
}

std::string StreamPeer::read_available() {
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        // Stops alike on no data, end of stream and error; wait_closed is what tells them apart.
        if (got <= 0)
            return out;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string StreamPeer::read(std::size_t count, int max_rounds) {
    std::string out;
    pump_until(
        [&] {
            // Takes all that is there, so the result can be longer than count, or shorter when the
            // rounds run out.
            out += read_available();
            return out.size() >= count;
        },
        max_rounds);
    return out;
}

bool StreamPeer::wait_closed(int max_rounds) {
    return pump_until(
        [&] {
            char byte;
            // MSG_PEEK leaves the byte in place. Pending data has to be drained first, because the
            // end of the stream shows only behind it; that data is dropped.
            const ssize_t got = ::recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
            if (got > 0) {
                read_available();
                return false;
            }
            // A reset connection counts as closed too, while EAGAIN only means nothing has come
            // yet.
            return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        },
        max_rounds);
}

void StreamPeer::close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting to -1 makes a second close harmless, as when the destructor follows an explicit
    // one.
    fd_ = -1;
}

} // namespace zk::test

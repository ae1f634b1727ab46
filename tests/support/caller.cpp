// The caller's socket: plain system calls, non-blocking, bounded waits.
#include "caller.h"

#include "platform/winsock.h"
#include "support/test_support.h"

#include <QtGlobal>
#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace zk::test {

// A socket bound to port 0 learns its real number only through this query. The result is in host
// byte order, and 0 if the query fails, since bound starts zeroed.
std::uint16_t port_of(int socket) {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.sin_port);
}

namespace {

// The image's byte at index, or 255 past its end.
std::uint8_t byte_at(const QByteArray& image, qsizetype index) {
    return index < image.size() ? static_cast<std::uint8_t>(image[index]) : 255;
}

// Where a field of a short image reads from.
const std::uint8_t zero_bytes[16] = {};

// A wait no longer than this is a look at what is there, not a wait for a
// reply; it is also all a reply gets once one has failed to come.
constexpr int short_wait_rounds = 10;
// Set when a reply a test waited for never came. The reply path is broken
// then, and every later wait in the process would run out the same way:
// they are cut short, so the suite fails in seconds, not minutes.
bool reply_missed = false;

} // namespace

// VARIANT_NTALK images hold the type one byte later, so a one-byte image gives 255 there but its
// only byte otherwise.
std::uint8_t Answer::type() const { return byte_at(image, variant == VARIANT_NTALK ? 1 : 0); }

std::uint8_t Answer::answer() const { return byte_at(image, variant == VARIANT_NTALK ? 2 : 1); }

// Bytes 4 to 7, big-endian, whatever the variant: 00 00 01 02 reads as 258. A shorter image gives
// 0.
std::uint32_t Answer::id_num() const {
    if (image.size() < 8)
        return 0;
    return read_be32(ConstBytes4(reinterpret_cast<const std::uint8_t*>(image.constData()) + 4, 4));
}

ConstBytes16 Answer::addr() const {
    // The field spans bytes 8 to 23, so a 23-byte image yields sixteen zeros, not a partial
    // address.
    if (image.size() < 24)
        return ConstBytes16(zero_bytes, 16);
    return ConstBytes16(reinterpret_cast<const std::uint8_t*>(image.constData()) + 8, 16);
}

Caller::Caller(std::uint32_t bind_address) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free port, so port_of must run after the bind.
    const sockaddr_in self = make_address(bind_address, 0);
    ::bind(fd_, reinterpret_cast<const sockaddr*>(&self), sizeof self);
    port_ = port_of(fd_);
}

Caller::~Caller() { ::close(fd_); }

RequestFields Caller::request_fields(int variant, std::uint8_t type) const {
    RequestFields fields;
    fields.variant = variant;
    fields.type = type;
    fields.ctl_port = port_;
    return fields;
}

void Caller::send(const QByteArray& datagram, std::uint16_t port, std::uint32_t to) const {
    const sockaddr_in address = make_address(to, htons(port));
    ::sendto(fd_, datagram.constData(), static_cast<size_t>(datagram.size()), 0,
             reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

std::optional<Answer> Caller::receive(int variant, int max_rounds) {
    if (reply_missed)
        max_rounds = std::min(max_rounds, short_wait_rounds);
    Answer got;
    got.variant = variant;
    const bool arrived = pump_until(
        [&] {
            char buffer[256];
            socklen_t length = sizeof got.from;
            const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0,
                                         reinterpret_cast<sockaddr*>(&got.from), &length);
            if (n < 0)
                return false;
            got.image = QByteArray(buffer, static_cast<qsizetype>(n));
            return true;
        },
        max_rounds);
    if (!arrived) {
        if (!reply_missed && max_rounds > short_wait_rounds) {
            reply_missed = true;
            qWarning("No reply within %d rounds: later waits for replies are cut to %d rounds, so "
                     "later failures may follow from this one",
                     max_rounds, short_wait_rounds);
        }
        return std::nullopt;
    }
    return got;
}

// On a datagram socket this sends nothing; it fixes the peer, and datagrams from other senders are
// no longer delivered.
bool Caller::connect_to(std::uint32_t address, std::uint16_t port) const {
    const sockaddr_in peer = make_address(address, htons(port));
    return ::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
}

bool Caller::nothing_waiting() const {
    char buffer[256];
    // Peeking leaves the datagram queued for a later receive.
    return ::recv(fd_, buffer, sizeof buffer, MSG_PEEK | MSG_DONTWAIT) < 0;
}

} // namespace zk::test

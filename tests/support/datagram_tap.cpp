// DatagramTap: the fake daemon's receive loop and answers.
#include "support/datagram_tap.h"

#include "platform/timers.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace zk::test {
namespace {

// Copies the four bytes with memcpy because the offset need not be aligned, then converts from
// network order: 00 00 00 05 reads as 5. A field that would run past the end reads as 0.
std::uint32_t be32_at(const std::string& bytes, std::size_t offset) {
    if (bytes.size() < offset + 4)
        return 0;
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return ntohl(v);
}

// Reads a sixteen-byte address field: family in bytes 0-1, port in 2-3, IPv4 address in 4-7. Only
// the family is converted, because sockaddr_in keeps port and address in network order. A short
// image gives family 0 and port 0, which reply() relies on.
sockaddr_in address_at(const std::string& bytes, std::size_t offset) {
    sockaddr_in a{};
    if (bytes.size() < offset + 16)
        return a;
    std::uint16_t family = 0;
    std::memcpy(&family, bytes.data() + offset, 2);
    a.sin_family = static_cast<sa_family_t>(ntohs(family));
    std::memcpy(&a.sin_port, bytes.data() + offset + 2, 2);
    std::memcpy(&a.sin_addr.s_addr, bytes.data() + offset + 4, 4);
    return a;
}

// The name ends at its first NUL. With no NUL in the field, find gives npos and the full width is
// kept.
std::string name_at(const std::string& bytes, std::size_t offset, std::size_t width) {
    if (bytes.size() < offset + width)
        return {};
    std::string field = bytes.substr(offset, width);
    return field.substr(0, field.find('\0'));
}

} // namespace

// Any length other than 84 is read with the old layout, where the type comes first; the new layout
// has it second.
std::uint8_t DatagramTap::Received::type() const {
    if (bytes.size() < 2)
        return 0xFF;
    return static_cast<std::uint8_t>(ntalk() ? bytes[1] : bytes[0]);
}
std::uint32_t DatagramTap::Received::id_num() const {
    return be32_at(bytes, ntalk() ? 4 : 20);
}
std::string DatagramTap::Received::l_name() const {
    return ntalk() ? name_at(bytes, 44, 12) : name_at(bytes, 1, 9);
}
std::string DatagramTap::Received::r_name() const {
    return ntalk() ? name_at(bytes, 56, 12) : name_at(bytes, 10, 9);
}
// The field spans bytes 8-23 in the new form and 44-59 in the old. ctl_addr follows directly, so
// in an old request it ends exactly at byte 76, the image's full length.
sockaddr_in DatagramTap::Received::addr() const {
    return address_at(bytes, ntalk() ? 8 : 44);
}
sockaddr_in DatagramTap::Received::ctl_addr() const {
    return address_at(bytes, ntalk() ? 24 : 60);
}

DatagramTap::DatagramTap(std::uint32_t address_net, std::uint16_t port) : address_(address_net) {
    // Must be non-blocking: drain() reads until recvfrom fails, and would otherwise hang once the
    // queue is empty.
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = address_net;
    self.sin_port = htons(port);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0) {
        ::close(fd_);
        // Marks the tap as unusable, so ok() is false, drain() returns at once and the destructor
        // does not close the descriptor again.
        fd_ = -1;
        return;
    }
    // With port 0 the system picks the port during bind, so the real number has to be read back.
    socklen_t length = sizeof self;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&self), &length);
    port_ = ntohs(self.sin_port);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
}

DatagramTap::~DatagramTap() {
    // The notifier goes before the descriptor is closed, so it does not watch a number that is no
    // longer this socket.
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

// Stores a fixed rule that replaces an earlier one for the type. The reply's type stays unset, so
// the request's own is echoed; copies of 0 records requests but sends nothing.
void DatagramTap::answer(std::uint8_t type, std::uint8_t code, std::uint32_t id_num, int copies) {
    on(type, [code, id_num, copies](const Received&) {
        Reply r;
        r.answer = code;
        r.id_num = id_num;
        r.copies = copies;
        return std::vector<Reply>{r};
    });
}

void DatagramTap::drain() {
    if (fd_ < 0)
        return;
    for (;;) {
        // Longer datagrams are cut to 512 bytes by recvfrom, so received sizes stop there.
        char buffer[512];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        // An empty queue ends the loop here, as does a read error. A zero-length datagram does
        // not: it is recorded, with type 0xFF.
        if (got < 0)
            return;
        Received r;
        r.bytes.assign(buffer, static_cast<std::size_t>(got));
        r.from = from;
        r.at_ms = timer_service().monotonic_ms();
        // Recorded before the rule is looked up, so unscripted requests count too and a rule that
        // reads the list finds its own request last.
        received.push_back(r);
        auto rule = rules_.find(r.type());
        if (rule == rules_.end())
            continue;
        for (const Reply& reply_to_send : rule->second(r))
            for (int i = 0; i < reply_to_send.copies; ++i)
                reply(r, reply_to_send);
    }
}

// Builds a 24-byte answer. The new form starts with 1, type, answer; the old with type, answer.
// From byte 4 on both agree: id in 4-7, address in 8-23. Bytes not written stay zero.
void DatagramTap::reply(const Received& request, const Reply& reply) const {
    std::string image(24, '\0');
    const std::uint8_t type = reply.type.value_or(request.type());
    if (request.ntalk()) {
        image[0] = 1;
        image[1] = static_cast<char>(type);
        image[2] = static_cast<char>(reply.answer);
    } else {
        image[0] = static_cast<char>(type);
        image[1] = static_cast<char>(reply.answer);
    }
    const std::uint32_t id = htonl(reply.id_num);
    std::memcpy(image.data() + 4, &id, 4);
    if (reply.addr.sin_family != 0) {
        const std::uint16_t family = htons(reply.addr.sin_family);
        std::memcpy(image.data() + 8, &family, 2);
        std::memcpy(image.data() + 10, &reply.addr.sin_port, 2);
        std::memcpy(image.data() + 12, &reply.addr.sin_addr.s_addr, 4);
    }
    // Real daemons answer at the request's control address.
    sockaddr_in to = request.ctl_addr();
    // The family in the request is not relied on. Port 0 means the request named no control port
    // or was too short to hold one, so the answer goes back to the sender.
    to.sin_family = AF_INET;
    if (to.sin_port == 0)
        to = request.from;
    send_to(image, to);
}

void DatagramTap::send_to(const std::string& bytes, const sockaddr_in& to) const {
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::vector<DatagramTap::Received> DatagramTap::of_type(std::uint8_t type) const {
    std::vector<Received> out;
    for (const Received& r : received)
        if (r.type() == type)
            out.push_back(r);
    return out;
}

} // namespace zk::test

// Caller: a caller's UDP control socket on loopback, made with plain system
// calls so it stands outside the socket layer under test. It sends request
// images and receives the answers, waiting while the event loop runs.
#pragma once

#include "protocol/wire_format.h"
#include "support/request_fields.h"

#include <QByteArray>
#include <netinet/in.h>
#include <optional>

namespace zk::test {

// The port a socket is bound to, host order.
std::uint16_t port_of(int socket);

// A response as it came off the wire. An image too short for a field
// reads as 255 (type, answer) or 0 (id, address), so a test that got a
// stray datagram fails on its comparisons instead of reading past the end.
struct Answer {
    QByteArray image;
    sockaddr_in from{};
    int variant = VARIANT_NTALK;
    std::uint8_t type() const;
    std::uint8_t answer() const;
    std::uint32_t id_num() const;
    ConstBytes16 addr() const;
};

class Caller {
public:
    explicit Caller(std::uint32_t bind_address = loopback);
    ~Caller();
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

    std::uint16_t port() const { return port_; }
    // Fields whose ctl_addr is this socket.
    RequestFields request_fields(int variant, std::uint8_t type) const;

    void send(const QByteArray& datagram, std::uint16_t port, std::uint32_t to = loopback) const;

    // The next datagram, waiting while the event loop runs (bounded);
    // empty when none came. Once a wait of more than a few rounds has run
    // out, later waits in the process take a few rounds only.
    std::optional<Answer> receive(int variant, int max_rounds = 300);

    // Connects the socket, as real talk clients do: only answers from
    // exactly that address and port get through then.
    bool connect_to(std::uint32_t address, std::uint16_t port) const;

    // True when nothing is waiting on the socket right now.
    bool nothing_waiting() const;

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace zk::test

// DatagramTap: a fake talk daemon on a loopback UDP port, for tests.
//
// It records every datagram that arrives (with the virtual time it came
// at) and answers each as the test scripted for the request's type:
// with an answer code, id and address, several times, or not at all.
// Requests of 84 bytes are taken as new talk, 76 as old talk, and the
// answer is made in the same variant. It runs on the event loop (a
// socket notifier), so it answers while a VirtualClock advances. Its
// socket is plain POSIX, outside the socket layer under test.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk::test {

class DatagramTap : public QObject {
public:
    // One datagram as it arrived.
    struct Received {
        std::string bytes;
        sockaddr_in from{};
        std::int64_t at_ms = 0; // the timer service's clock
        bool ntalk() const { return bytes.size() == 84; }
        std::uint8_t type() const;
        std::uint32_t id_num() const; // host order
        std::string l_name() const;
        std::string r_name() const;
        sockaddr_in addr() const; // the request's addr field, platform form
        sockaddr_in ctl_addr() const;
    };
    // One answer to send back.
    struct Reply {
        std::uint8_t answer = 0;
        std::uint32_t id_num = 0;         // host order
        sockaddr_in addr{};               // family 0 leaves the field zero
        std::optional<std::uint8_t> type; // the request's type unless set
        int copies = 1;
    };
    // What to answer for a request: nothing (an empty list) or replies.
    using Rule = std::function<std::vector<Reply>(const Received&)>;

    // Binds address_net:port (host order; 0 lets the system choose).
    DatagramTap(std::uint32_t address_net, std::uint16_t port);
    ~DatagramTap() override;
    DatagramTap(const DatagramTap&) = delete;
    DatagramTap& operator=(const DatagramTap&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::uint16_t port() const { return port_; }
    std::uint32_t address() const { return address_; }

    // Scripts the answer for a request type (unscripted types get none).
    void on(std::uint8_t type, Rule rule) { rules_[type] = std::move(rule); }
    void answer(std::uint8_t type, std::uint8_t code, std::uint32_t id_num = 0, int copies = 1);
    void ignore(std::uint8_t type) { rules_.erase(type); }

    // Sends raw bytes from this tap's socket.
    void send_to(const std::string& bytes, const sockaddr_in& to) const;
    // Reads whatever is queued now (the notifier does this by itself).
    void drain();

    std::vector<Received> received;
    // Datagrams of one type, in order.
    std::vector<Received> of_type(std::uint8_t type) const;
    int count(std::uint8_t type) const { return static_cast<int>(of_type(type).size()); }

private:
    void reply(const Received& request, const Reply& reply) const;

    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::uint32_t address_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    std::map<std::uint8_t, Rule> rules_;
};

} // namespace zk::test

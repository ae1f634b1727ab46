// The silent name server: a non-blocking UDP socket, read now and then.
#include "silent_name_server.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zk::test {

// Binds a UDP socket to the loopback name server port, where questions wait in the socket's queue.
// Nothing reads them until times_asked or questions is called; both first drain the queue through
// listen, which counts each question by name. No reply is ever sent, so the asking side runs into
// its timeout.
SilentNameServer::SilentNameServer() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound_ = fd_ >= 0 &&
             ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

SilentNameServer::~SilentNameServer() {
    if (fd_ >= 0)
        ::close(fd_);
}

void SilentNameServer::listen() {
    unsigned char packet[512];
    for (;;) {
        const ssize_t length = ::recv(fd_, packet, sizeof packet, 0);
        // An empty queue gives -1 and ends the loop, as the socket does not block. A datagram with
        // nothing beyond the 12-byte DNS header ends it too.
        if (length <= 12)
            return;
        std::string name;
        // The name is a chain of labels, each led by its length, up to a zero byte: 1 '4' 1 '2' 0
        // becomes "4.2".
        for (std::size_t at = 12; at < static_cast<std::size_t>(length) && packet[at];) {
            const std::size_t label = packet[at];
            // A label that claims to run past the received bytes stops the parsing, and the part
            // read so far is counted.
            if (at + 1 + label > static_cast<std::size_t>(length))
                break;
            if (!name.empty())
                name += '.';
            name.append(reinterpret_cast<const char*>(packet + at + 1), label);
            at += 1 + label;
        }
        ++asked_[name];
        ++questions_;
    }
}

int SilentNameServer::times_asked(const std::string& dotted_address) {
    listen();
    // An address not asked for yet gets a new entry of 0.
    return asked_[reverse_name(dotted_address)];
}

int SilentNameServer::questions() {
    listen();
    return questions_;
}

std::string reverse_name(const std::string& dotted_address) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : dotted_address + ".") {
        if (c == '.') {
            parts.insert(parts.begin(), part);
            part.clear();
        } else {
            part += c;
        }
    }
    std::string name;
    for (const std::string& p : parts)
        name += p + ".";
    return name + "in-addr.arpa";
}

std::string silent_resolv_conf(int timeout_s) {
    // With attempts:1 the resolver asks its only server once per lookup, which keeps counts and
    // waiting times predictable.
    return "nameserver 127.0.0.1\noptions timeout:" + std::to_string(timeout_s) + " attempts:1\n";
}

} // namespace zk::test

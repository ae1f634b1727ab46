// StreamPeer: the other end of a talk conversation, for tests: a plain
// POSIX TCP socket on loopback that listens (and accepts one connection)
// or connects, then writes and reads raw bytes. Reads wait while the
// event loop runs, always bounded.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace zk::test {

class StreamPeer {
public:
    StreamPeer() = default;
    ~StreamPeer();
    StreamPeer(const StreamPeer&) = delete;
    StreamPeer& operator=(const StreamPeer&) = delete;

    // Listens on address_net, port chosen by the system; false on failure.
    bool listen_on(std::uint32_t address_net);
    // Accepts the one connection, waiting (bounded) while events run.
    bool accept_one(int max_rounds = 300);
    // Connects from from_net (0: any) to to; waits until it is through.
    bool connect_to(const sockaddr_in& to, std::uint32_t from_net = 0);
    // The listening address (port chosen).
    const sockaddr_in& listen_address() const { return listen_addr_; }

    bool write(const std::string& bytes);
    // Reads until count bytes are in (or the bounded wait ends).
    std::string read(std::size_t count, int max_rounds = 300);
    // Whatever is there now, without waiting.
    std::string read_available();
    // True once the other side has closed (waits, bounded).
    bool wait_closed(int max_rounds = 300);
    void close();
    bool is_open() const { return fd_ >= 0; }
    // The connected socket (non-blocking), for benchmarks that drive it themselves.
    int fd() const { return fd_; }

private:
    int listen_fd_ = -1;
    int fd_ = -1;
    sockaddr_in listen_addr_{};
};

} // namespace zk::test

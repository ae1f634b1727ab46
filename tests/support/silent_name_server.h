// A name server on 127.0.0.1:53 that hears every question and answers none,
// for tests inside a PrivateNetwork whose resolv.conf points at it.
#pragma once

#include <map>
#include <string>

namespace zk::test {

class SilentNameServer {
public:
    SilentNameServer();
    ~SilentNameServer();
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    bool bound() const { return bound_; }
    // How often the reverse name of this dotted address was asked so far.
    int times_asked(const std::string& dotted_address);
    // Questions heard so far, of any name.
    int questions();

private:
    // Reads the questions that have arrived.
    void listen();

    int fd_ = -1;
    bool bound_ = false;
    std::map<std::string, int> asked_;
    int questions_ = 0;
};

// The reverse name the C library asks for an address: "4.2.0.192.in-addr.arpa".
std::string reverse_name(const std::string& dotted_address);

// The resolv.conf of a namespace whose only name server is the silent one;
// the C library gives up on each question after timeout_s.
std::string silent_resolv_conf(int timeout_s);

} // namespace zk::test

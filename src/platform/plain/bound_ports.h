// The two talk daemon ports, bound by the launcher while it still holds
// cap_net_bind_service, and the capability given up before anything else
// (Qt, its plugins, the user's code) is loaded. Plain POSIX and no Qt.
#pragma once

#include <cstdint>

namespace zk {

// One daemon port: the bound socket, or where and why it failed.
struct BoundPort {
    enum Step { NotTried, SocketFailed, BindFailed, Bound };
    Step step = NotTried;
    int fd = -1;    // the bound, non-blocking datagram socket when Bound
    int error = 0;  // errno of the failed step
};

// What the launcher hands the program: new talk's port, then old talk's.
struct BoundPorts {
    BoundPort ntalk;
    BoundPort otalk;
};

// A non-blocking UDP socket bound to 0.0.0.0:port, or the failed step.
BoundPort bind_talk_port(std::uint16_t port);

// Binds 518 (new talk), then 517 (old talk), each whatever the other did.
BoundPorts bind_talk_ports();

// Gives up every capability of the process: effective, permitted,
// inheritable and ambient sets all empty. False (errno set) when the
// kernel refused or a set is not empty afterwards.
bool drop_capabilities();

} // namespace zk

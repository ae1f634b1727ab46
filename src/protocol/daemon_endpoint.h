// DaemonEndpoint: what the control messages need of the local talk daemon,
// its two sockets and its way of sending a response. The icon window
// implements it and sets daemon_endpoint while it lives, so this library
// does not depend on the window code above it.
#pragma once

#include "platform/winsock.h"

namespace zk {

class CtlResponse;

class DaemonEndpoint {
public:
    virtual ~DaemonEndpoint();
    // The new-talk daemon socket (port 518), or INVALID_SOCKET.
    virtual SOCKET ntalkd_socket() const = 0;
    // The old-talk daemon socket (port 517), or INVALID_SOCKET.
    virtual SOCKET otalkd_socket() const = 0;
    // Sends response on s to its reply_to and deletes it: takes ownership
    // of response in every case, sent or not.
    virtual void send_response(SOCKET s, CtlResponse* response) = 0;
};

// The running daemon, or nullptr when there is none.
inline DaemonEndpoint* daemon_endpoint = nullptr;

} // namespace zk

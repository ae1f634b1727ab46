// Sending a held-back answer goes through the daemon that owns the sockets.
#include "ctl_response.h"

#include "daemon_endpoint.h"

namespace zk {

CtlResponse::~CtlResponse() = default;

void CtlResponse::send_answer(std::uint8_t code) {
    answer() = code;
    if (daemon_endpoint) {
        daemon_endpoint->send_response(daemon_socket(), this);
        return;
    }
    // No daemon to send it: the response still has to go.
    delete this;
}

} // namespace zk

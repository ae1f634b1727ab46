// The old-talk response: its field table, and it goes out from port 517.
#include "otalk_ctl_response.h"

#include "daemon_endpoint.h"

namespace zk {
namespace {

constexpr CtlResponseLayout otalk_response_layout{.type = 0, .answer = 1};

} // namespace

OtalkCtlResponse::OtalkCtlResponse() : CtlResponseImage(otalk_response_layout) {}

std::unique_ptr<CtlResponse> OtalkCtlResponse::create() const {
    return std::make_unique<OtalkCtlResponse>();
}

SOCKET OtalkCtlResponse::daemon_socket() const {
    return daemon_endpoint ? daemon_endpoint->otalkd_socket() : INVALID_SOCKET;
}

} // namespace zk

// The new-talk response: its field table, and it goes out from port 518.
#include "ntalk_ctl_response.h"

#include "daemon_endpoint.h"
#include "talk_codes.h"

namespace zk {
namespace {

constexpr CtlResponseLayout ntalk_response_layout{.type = 1, .answer = 2};

} // namespace

NtalkCtlResponse::NtalkCtlResponse() : CtlResponseImage(ntalk_response_layout) {
    vers() = NTALK_VERSION;
}

std::unique_ptr<CtlResponse> NtalkCtlResponse::create() const {
    return std::make_unique<NtalkCtlResponse>();
}

SOCKET NtalkCtlResponse::daemon_socket() const {
    return daemon_endpoint ? daemon_endpoint->ntalkd_socket() : INVALID_SOCKET;
}

} // namespace zk

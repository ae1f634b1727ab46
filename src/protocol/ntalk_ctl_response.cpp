// The new-talk response: its field table.
#include "ntalk_ctl_response.h"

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

} // namespace zk

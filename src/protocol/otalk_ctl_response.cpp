// The old-talk response: its field table.
#include "otalk_ctl_response.h"


namespace zk {
namespace {

constexpr CtlResponseLayout otalk_response_layout{.type = 0, .answer = 1};

} // namespace

OtalkCtlResponse::OtalkCtlResponse() : CtlResponseImage(otalk_response_layout) {}

std::unique_ptr<CtlResponse> OtalkCtlResponse::create() const {
    return std::make_unique<OtalkCtlResponse>();
}

} // namespace zk

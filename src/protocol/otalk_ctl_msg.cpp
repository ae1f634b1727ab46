// The old-talk request: its field table.
#include "otalk_ctl_msg.h"

#include "talk_codes.h"

namespace zk {
namespace {

// Each 9-byte name holds 8 characters and a zero. The names end at byte 19, one pad byte before
// id_num, and ctl_addr ends at 60 + 16 = 76, the size.
constexpr CtlMsgLayout otalk_layout{
    .size = 76,
    .type = 0,
    .id_num = 20,
    .pid = 24,
    .addr = 44,
    .ctl_addr = 60,
    .l_name = 1,
    .l_name_width = 9,
    .r_name = 10,
    .r_name_width = 9,
    .r_tty = 28,
};

} // namespace

OtalkCtlMsg::OtalkCtlMsg() : CtlMsgImage(VARIANT_OTALK, otalk_layout) {}

std::unique_ptr<CtlMsg> OtalkCtlMsg::clone() const { return std::make_unique<OtalkCtlMsg>(*this); }

bool OtalkCtlMsg::version_ok() const { return true; }

} // namespace zk

// The new-talk request: its field table and its version rule.
#include "ntalk_ctl_msg.h"

#include "talk_codes.h"

namespace zk {
namespace {

constexpr CtlMsgLayout ntalk_layout{
    .size = 84,
    .type = 1,
    .id_num = 4,
    .pid = 40,
    .addr = 8,
    .ctl_addr = 24,
    .l_name = 44,
    .l_name_width = 12,
    .r_name = 56,
    .r_name_width = 12,
    .r_tty = 68,
};

} // namespace

NtalkCtlMsg::NtalkCtlMsg() : CtlMsgImage(VARIANT_NTALK, ntalk_layout) { vers() = NTALK_VERSION; }

std::unique_ptr<CtlMsg> NtalkCtlMsg::clone() const { return std::make_unique<NtalkCtlMsg>(*this); }

bool NtalkCtlMsg::version_ok() const { return raw()[0] == NTALK_VERSION; }

} // namespace zk

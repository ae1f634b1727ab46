// OtalkCtlMsg: the old-talk request (port 517), 76 bytes:
//   0 type, 1 l_name[9], 10 r_name[9], 19 pad, 20 id_num, 24 pid,
//   28 r_tty[16], 44 addr, 60 ctl_addr.
#pragma once

#include "ctl_msg_image.h"

namespace zk {

class OtalkCtlMsg final : public CtlMsgImage {
public:
    // An all-zero image.
    OtalkCtlMsg();

    std::unique_ptr<CtlMsg> clone() const override;
    // Old talk carries no version, so every request passes.
    bool version_ok() const override;
};

} // namespace zk

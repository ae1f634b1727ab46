// NtalkCtlMsg: the new-talk request (port 518), 84 bytes:
//   0 vers, 1 type, 2 answer, 3 pad, 4 id_num, 8 addr, 24 ctl_addr,
//   40 pid, 44 l_name[12], 56 r_name[12], 68 r_tty[16].
#pragma once

#include "ctl_msg_image.h"

namespace zk {

class NtalkCtlMsg final : public CtlMsgImage {
public:
    // An all-zero image but for the version byte, 1.
    NtalkCtlMsg();

    std::unique_ptr<CtlMsg> clone() const override;
    // True exactly when the version byte is 1.
    bool version_ok() const override;

    // The protocol version byte.
    std::uint8_t& vers() { return raw()[0]; }
};

} // namespace zk

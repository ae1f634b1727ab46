// tabent: one entry of the invitation table, an invitation left with this
// daemon (LEAVE_INVITE) or an announcement that rings the user (ANNOUNCE).
#pragma once

#include "protocol/ctl_msg.h"

#include <ctime>
#include <memory>

namespace zk {

struct Ring;

struct Tabent {
    // The request as it arrived, id_num, pid and the families in host order;
    // its id_num is the entry's id.
    std::unique_ptr<CtlMsg> request;
    // The user's answer to an announcement: -1 none, 0 refused, 1 not here, 3 ignored.
    int mark = -1;
    // The ring ringing for this entry, or none (not owned).
    Ring* ring = nullptr;
    // When the entry was made or last matched by find_repeat.
    std::time_t time = 0;
};

} // namespace zk

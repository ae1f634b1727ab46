// TalkCall: what a talk window is opened with.
//
// The three ways a conversation starts (an answered ring, the command line
// or a hand-over, the open-talk dialog) describe their call with one of
// these and hand it to the icon window, which opens the window.
#pragma once

#include <QString>
#include <cstdint>

namespace zk {

struct TalkCall {
    // When answering: the caller's variant (VARIANT_NTALK or VARIANT_OTALK).
    // Ignored when this side calls, since it finds the variant by scanning.
    int variant = 0;
    // The other party's user name.
    QString remote_user;
    // The local user name this side talks as.
    QString local_user;
    // The other party's host name; empty when only the address is known.
    QString host;
    // The other party's terminal; empty for any.
    QString tty;
    // The other party's IPv4 address in network order; 0 or INADDR_NONE
    // when it must be looked up from the host name.
    std::uint32_t remote_address = 0;
    // This side starts the talk (true) or answers a ring (false).
    bool initiator = true;
};

} // namespace zk

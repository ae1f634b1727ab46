// InvitingCaller: a caller whose invitation waits for us to answer. Its
// stream peer listens on a loopback address, and the fake remote daemon
// there knows no IDENTIFY and hands out the invitation (id 5, at the
// peer's address) to a LOOK_UP. answered_call is the call an answering
// window opens with: alice at that address, calling kim here.
#pragma once

#include "protocol/talk_call.h"
#include "protocol/talk_codes.h"
#include "support/datagram_tap.h"
#include "support/segmented_peer.h"

#include <cstdint>

namespace zk::test {

class InvitingCaller {
public:
    // Listens on address and scripts remote_daemon (it must be there).
    InvitingCaller(DatagramTap& remote_daemon, std::uint32_t address);

    // The call that answers alice at address (dotted, also as the host name).
    static TalkCall answered_call(std::uint32_t address, int variant = VARIANT_NTALK);

    // It may write in separate segments.
    SegmentedPeer peer;
    bool ok = false; // the peer listens
};

} // namespace zk::test

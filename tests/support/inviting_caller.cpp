// Scripting a waiting invitation and the call that answers it.
#include "inviting_caller.h"

#include <arpa/inet.h>

#include <vector>

namespace zk::test {

InvitingCaller::InvitingCaller(DatagramTap& remote_daemon, std::uint32_t address) {
    ok = peer.listen_on(address);
    const sockaddr_in at = peer.listen_address();
    remote_daemon.answer(IDENTIFY, UNKNOWN_REQUEST);
    // The address is captured by value because the rule lives in the tap and may outlast this
    // object. The answer code keeps its default of 0.
    remote_daemon.on(LOOK_UP, [at](const DatagramTap::Received&) {
        DatagramTap::Reply r;
        r.id_num = 5;
        r.addr = at;
        return std::vector<DatagramTap::Reply>{r};
    });
}

TalkCall InvitingCaller::answered_call(std::uint32_t address, int variant) {
    in_addr in{};
    in.s_addr = address;
    TalkCall call;
    call.variant = variant;
    call.remote_user = QStringLiteral("alice");
    call.local_user = QStringLiteral("kim");
    // inet_ntoa returns a shared static buffer, so the text is copied into the QString at once.
    call.host = QString::fromLatin1(inet_ntoa(in));
    call.remote_address = address;
    call.initiator = false;
    return call;
}

} // namespace zk::test

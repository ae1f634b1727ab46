// CtlReply: a daemon's response as the calling side works with it, decoded
// from its image at the socket: the id in host order, the address in the
// platform's form (family in host order, port and address in network order).
#pragma once

#include <netinet/in.h>

#include <cstdint>

namespace zk {

struct CtlReply {
    std::uint8_t type = 0;
    std::uint8_t answer = 0;
    std::uint32_t id_num = 0;
    // The inviter's talk socket in a LOOK_UP answer.
    sockaddr_in addr{};
};

} // namespace zk

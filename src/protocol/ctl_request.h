// CtlRequest: a control request as the daemon works with it, decoded from
// its image at the socket. Numbers are in host order and addresses in the
// platform's form (family in host order, port and address in network
// order), so nothing converts an image's fields in place.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace zk {

struct CtlRequest {
    // VARIANT_NTALK or VARIANT_OTALK.
    int variant = 0;
    // The image's version was one we speak (old talk has none and always passes).
    bool version_ok = true;
    std::uint8_t type = 0;
    std::uint32_t id_num = 0;
    std::uint32_t pid = 0;
    // The caller's TCP talk socket; sin_zero holds the field's last 8 bytes,
    // so an address handed back in a LOOK_UP answer is the one left.
    sockaddr_in addr{};
    // Where the caller wants the answer, as written in the request.
    sockaddr_in ctl_addr{};
    // Bytes as they come from the network (up to the first zero or the
    // field's width), not checked text.
    std::string l_name;
    std::string r_name;
    std::string r_tty;
};

} // namespace zk

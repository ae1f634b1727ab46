// RequestFields: what a talk request image holds, in plain values, and the
// image made of them; the daemon's and the session's tests build every
// request they send this way.
#pragma once

#include "protocol/talk_codes.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/socket.h>

namespace zk::test {

// 127.0.0.1 in network order.
inline const std::uint32_t loopback = inet_addr("127.0.0.1");

struct RequestFields {
    int variant = VARIANT_NTALK;
    std::uint8_t type = LOOK_UP;
    std::string l_name = "alice";
    std::string r_name = "kim";
    std::string r_tty;
    std::uint32_t id_num = 0;
    std::uint32_t pid = 4242;
    // ctl_addr: where the answer goes (family, address, port as the wire has them).
    std::uint16_t ctl_family = AF_INET;
    std::uint32_t ctl_address = loopback;
    std::uint16_t ctl_port = 0; // host order
    std::uint16_t addr_family = AF_INET;
    std::uint32_t addr_address = loopback;
    std::uint16_t addr_port = 7777;
    std::optional<std::uint8_t> version; // new talk only; 1 unless set
};

// A request image made of fields.
QByteArray request_image(const RequestFields& fields);

} // namespace zk::test

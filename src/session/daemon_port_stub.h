// Until the shared daemon ports land: the ports requests go to.
#pragma once

#include <cstdint>

namespace zk {

inline std::uint16_t stub_ntalk_port = 518;
inline std::uint16_t stub_otalk_port = 517;
inline std::uint16_t daemon_port(int variant) { return variant == 1 ? stub_otalk_port : stub_ntalk_port; }
inline void set_daemon_port(int variant, std::uint16_t port) {
    (variant == 1 ? stub_otalk_port : stub_ntalk_port) = port;
}

} // namespace zk

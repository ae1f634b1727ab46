// The UDP ports the talk daemons listen on: 518 for new talk, 517 for old
// talk. The local daemon binds them and requests go to them; tests move
// them off the privileged ports (0 lets the system choose).
#pragma once

#include <cstdint>

namespace zk {

// The daemon port of variant (VARIANT_NTALK or VARIANT_OTALK).
std::uint16_t daemon_port(int variant);
// Moves the daemon port of variant; the next daemon and request use it.
void set_daemon_port(int variant, std::uint16_t port);

} // namespace zk

// Binding the talk ports and giving up the capability that allowed it.
#include "bound_ports.h"

#include <cerrno>
#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zk {
namespace {

constexpr std::uint16_t NTALK_PORT = 518;
constexpr std::uint16_t OTALK_PORT = 517;

// The kernel's own calls: libcap is not linked, the launcher links only libc.
bool read_capabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

} // namespace

BoundPort bind_talk_port(std::uint16_t port) {
    BoundPort result;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        result.step = BoundPort::SocketFailed;
        result.error = errno;
        return result;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        result.step = BoundPort::BindFailed;
        result.error = errno;
        ::close(fd);
        return result;
    }
    result.step = BoundPort::Bound;
    result.fd = fd;
    return result;
}

BoundPorts bind_talk_ports() {
    BoundPorts ports;
    ports.ntalk = bind_talk_port(NTALK_PORT);
    ports.otalk = bind_talk_port(OTALK_PORT);
    return ports;
}

bool drop_capabilities() {
    // The ambient set first: it is cleared without any privilege, and a
    // kernel without it says EINVAL, which leaves nothing to clear.
    if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capset, &header, none) != 0)
        return false;
    __user_cap_data_struct left[_LINUX_CAPABILITY_U32S_3] = {};
    if (!read_capabilities(left))
        return false;
    for (const auto& word : left) {
        if (word.effective != 0 || word.permitted != 0 || word.inheritable != 0) {
            errno = EPERM;
            return false;
        }
    }
    return true;
}

} // namespace zk

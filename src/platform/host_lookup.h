// Asynchronous host look-ups that complete with a posted message.
//
// A look-up returns a non-zero task handle at once; later the target gets
// message with wparam = handle and lparam = error << 16 (0 on success,
// WSAHOST_NOT_FOUND or WSANO_DATA otherwise), and the HostEntry given at the
// start has been filled. cancel_async_request stops a look-up: its message
// never comes and its buffer is not touched again. The same holds once the
// target has gone, since its buffer may have gone with it.
//
// The program resolves on worker threads; tests install a ScriptedResolver.
#pragma once

#include "message_target.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

using TaskHandle = std::uintptr_t;

struct HostEntry {
    std::string name;                     // official name
    std::vector<std::string> aliases;
    std::vector<std::uint32_t> addresses; // IPv4, network order
};

class Resolver {
public:
    virtual ~Resolver() = default;
    virtual TaskHandle get_host_by_name(MessageTarget* target, unsigned message,
                                        const std::string& name, HostEntry* result) = 0;
    virtual TaskHandle get_host_by_addr(MessageTarget* target, unsigned message,
                                        std::uint32_t address_net, HostEntry* result) = 0;
    // Returns 0, or SOCKET_ERROR when the handle is unknown or already done.
    virtual int cancel(TaskHandle handle) = 0;
};

Resolver& resolver();
Resolver* install_resolver(Resolver* resolver);

inline TaskHandle async_get_host_by_name(MessageTarget* target, unsigned message,
                                         const std::string& name, HostEntry* result) {
    return resolver().get_host_by_name(target, message, name, result);
}
inline TaskHandle async_get_host_by_addr(MessageTarget* target, unsigned message,
                                         std::uint32_t address_net, HostEntry* result) {
    return resolver().get_host_by_addr(target, message, address_net, result);
}
inline int cancel_async_request(TaskHandle handle) { return resolver().cancel(handle); }

} // namespace zk

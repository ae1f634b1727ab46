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

#include "resolver.h"

namespace zk {

// The installed resolver: the program's own (worker_resolver.h) unless a
// test installed another. install_resolver(nullptr) puts the program's back.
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

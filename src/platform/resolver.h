// Resolver: the face every host look-up service shows (the program's
// WorkerResolver, a test's ScriptedResolver), and what a look-up fills in.
// How a look-up completes is told in host_lookup.h, which holds the
// installed one.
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

} // namespace zk

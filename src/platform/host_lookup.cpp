// The resolver slot: the program's WorkerResolver unless a test installed another.
#include "host_lookup.h"

#include "service_slot.h"
#include "worker_resolver.h"

namespace zk {
namespace {
ServiceSlot<Resolver> slot;
}

Resolver& resolver() {
    static WorkerResolver* real = new WorkerResolver; // lives as long as the process
    return slot.get(*real);
}

Resolver* install_resolver(Resolver* service) {
    return slot.install(service);
}

} // namespace zk

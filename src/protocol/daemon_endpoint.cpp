// Anchors DaemonEndpoint's virtual table in this library.
#include "daemon_endpoint.h"

namespace zk {

DaemonEndpoint::~DaemonEndpoint() = default;

} // namespace zk

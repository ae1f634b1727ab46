// Anchors CtlResponse's virtual table in this library.
#include "ctl_response.h"

namespace zk {

CtlResponse::~CtlResponse() = default;

} // namespace zk

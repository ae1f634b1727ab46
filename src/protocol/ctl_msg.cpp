// CtlMsg keeps only the state both variants share; the images are the variants'.
#include "ctl_msg.h"

namespace zk {

CtlMsg::~CtlMsg() = default;

} // namespace zk

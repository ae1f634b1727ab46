// The text a ring is shown by.
#include "ring.h"

#include "daemon/tabent.h"

namespace zk {

QString Ring::caller_text() const {
    const QString caller_name =
        entry ? QString::fromUtf8(entry->request.l_name.c_str()) : QString();
    return caller_name + QLatin1Char('@') + host;
}

} // namespace zk

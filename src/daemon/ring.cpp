// The text a ring is shown by.
#include "ring.h"

#include "daemon/tabent.h"
#include "platform/winsock.h"

namespace zk {

QString via_text(std::uint32_t via) {
    if (via == 0)
        return QString();
    return QStringLiteral(" via ") + QString::fromStdString(dotted(via));
}

QString Ring::caller_text() const {
    const QString caller_name =
        entry ? QString::fromUtf8(entry->request.l_name.c_str()) : QString();
    return caller_name + QLatin1Char('@') + host + via_text(via);
}

} // namespace zk

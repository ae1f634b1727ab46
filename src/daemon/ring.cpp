// The text a ring is shown by.
#include "ring.h"

#include "daemon/tabent.h"
#include "platform/winsock.h"

#include <QCoreApplication>

namespace zk {

QString via_text(std::uint32_t via) {
    if (via == 0)
        return QString();
    return QStringLiteral(" via ") + QString::fromStdString(dotted(via));
}

QString Ring::caller_text() const {
    const QString caller_name =
        entry ? QString::fromUtf8(entry->request.l_name.c_str()) : QString();
    const QString party = caller_name + QLatin1Char('@') + host;
    if (via == 0)
        return party;
    // Shown only; the log keeps via_text's English.
    return QCoreApplication::translate("zk::Ring", "%1 via %2")
        .arg(party, QString::fromStdString(dotted(via)));
}

} // namespace zk

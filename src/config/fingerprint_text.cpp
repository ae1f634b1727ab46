#include "fingerprint_text.h"

namespace zk {

QString fingerprint_text(const QByteArray& fingerprint, int groups_per_line) {
    const QString hex = QString::fromLatin1(fingerprint.toHex()).toUpper();
    QString out;
    constexpr int GROUP = 4;
    for (qsizetype at = 0, group = 0; at < hex.size(); at += GROUP, ++group) {
        if (group > 0)
            out += groups_per_line > 0 && group % groups_per_line == 0 ? QLatin1Char('\n')
                                                                       : QLatin1Char(' ');
        out += hex.mid(at, GROUP);
    }
    return out;
}

} // namespace zk

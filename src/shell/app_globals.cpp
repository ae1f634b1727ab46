// The version text.
#include "app_globals.h"

namespace zk {

QString make_version_text() {
    // String 105 of the original resources, then the word size of this build.
    return QStringLiteral("1.26, %1-bit").arg(sizeof(void*) * 8);
}

} // namespace zk

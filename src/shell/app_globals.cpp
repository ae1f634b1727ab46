// The version text.
#include "app_globals.h"

namespace zk {

QString make_version_text() {
    // The release number (the About box, --version and the log show it),
    // then the word size of this build.
    return QStringLiteral("1.26, %1-bit").arg(sizeof(void*) * 8);
}

} // namespace zk

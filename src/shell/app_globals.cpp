// The version text.
#include "app_globals.h"

#include "shell/terminal_options.h"

namespace zk {

QString make_version_text() {
    // The release number (the About box, --version and the log show it),
    // then the word size of this build.
    return QStringLiteral("%1, %2-bit").arg(QLatin1String(release_text)).arg(sizeof(void*) * 8);
}

} // namespace zk

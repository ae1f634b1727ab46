// The XDG base directories.
#include "xdg_paths.h"

#include <QDir>

namespace zk {
namespace {

// The variable's value when it is an absolute path, else home/fallback.
QString base_directory(const char* variable, const char* fallback) {
    const QString value = qEnvironmentVariable(variable);
    if (value.startsWith(QLatin1Char('/')))
        return value;
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
}

} // namespace

QString config_home() { return base_directory("XDG_CONFIG_HOME", ".config"); }

QString state_home() { return base_directory("XDG_STATE_HOME", ".local/state"); }

} // namespace zk

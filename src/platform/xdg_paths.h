// The user's base directories as the XDG rules name them: a variable that
// is unset, empty or not an absolute path is ignored and its default under
// the home directory applies, so the settings and the log never move with
// the current directory.
#pragma once

#include <QString>

namespace zk {

// $XDG_CONFIG_HOME, or ~/.config.
QString config_home();
// $XDG_STATE_HOME, or ~/.local/state.
QString state_home();

} // namespace zk

// The settings load at start-up: every key and both user lists, in their
// fixed order, with the first-run prompt for a local user name between.
// It stands above the settings and the lists, which both read the settings.
#pragma once

namespace zk {

// Reads every setting and both user lists, in their fixed order, and asks
// for a first local user name when there is none. False when the program
// must close because no user name was given.
bool LoadSettings();

// Puts settings, ini_file and both user lists back to their initial values.
void reset_config_state();

} // namespace zk

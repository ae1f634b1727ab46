// Where the ring sound's file is found.
#pragma once

#include <QString>
#include <QStringList>

namespace zk {

// The file to play for a ring-sound setting, or an empty string when there
// is none. A bare name ("ding.wav") is looked up, ignoring letter case, in
// sound_search_dirs() and then among the sounds built into the program; a
// path is taken as it is (backslashes read as slashes), and when it names no
// file its last part is looked up like a bare name.
QString find_sound_file(const QString& name);
QString find_sound_file_in(const QString& name, const QStringList& directories);

// The names of the sounds that come with the program (the wave files in
// sound_search_dirs() and those built in), each once, in name order.
QStringList shipped_sound_names();

// Where shipped sounds live: "sounds" beside the executable (the build puts
// them there), the executable's own folder, <prefix>/share/zandrik/sounds,
// and zandrik/sounds in the user's and the system's data folders.
QStringList sound_search_dirs();

} // namespace zk

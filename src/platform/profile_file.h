// Private profile (INI) files, read and written key by key.
//
// Section and key names match without regard to case; an absent key gives
// the default; a value is cut to the reader's buffer (buffer_size - 1
// characters). A write replaces the value in place or appends the key to its
// section, creating section, file and directory as needed, and leaves every
// other line byte for byte. Writes go to a temporary file renamed over the
// old one, so a crash never leaves half a settings file; the file keeps its
// permissions. Files are read as UTF-8. A link is followed, for reading and
// writing, only when it and its file are the user's (own_path.h): a file
// behind another user's link is neither read nor written (Foreign).
//
// Lines are "key=value"; blanks around the key and around "=" are ignored
// when reading, and the value is the rest of the line after the first "=".
// Lines starting with ";" or "#" are comments. A file name without a
// directory lives in profile_directory().
#pragma once

#include "regular_file.h"

#include <QString>

namespace zk {

// The largest settings file read: room for both user lists at their full
// read size (1 MiB each) and every other key many times over, yet small
// enough to read whole at each key. A larger file is not read at all.
constexpr qint64 PROFILE_FILE_ROOM = 4 * 1024 * 1024;

// Whether the settings file at path can be used: Done when it is a regular
// file within PROFILE_FILE_ROOM, Missing when there is none (the defaults
// apply). A file that is not regular, too large or Foreign is never read; reads give
// the defaults and writes leave it alone.
FileRead check_profile_file(const QString& path);

// Where settings files live: $XDG_CONFIG_HOME/zandrik, or ~/.config/zandrik
// when that variable is unset, empty or relative.
QString profile_directory();

// A bare file name (no "/" and no "\") becomes a path in profile_directory();
// anything else is returned unchanged.
QString complete_profile_path(const QString& file);

// The leading decimal integer of a text: optional blanks, an optional sign,
// digits; no digits give 0. Values beyond the range of int are clamped.
int leading_integer(const QString& text);

QString get_profile_string(const QString& section, const QString& key, const QString& fallback,
                           int buffer_size, const QString& file);
// The leading decimal integer of the value (optional blanks and sign); a value
// without digits gives 0, an absent key gives fallback.
int get_profile_int(const QString& section, const QString& key, int fallback, const QString& file);
// Returns false when the file could not be written, or when section, key or
// value hold something a profile line cannot carry (a line break, a key
// with "=" or an empty key); the file is then left as it was.
bool write_profile_string(const QString& section, const QString& key, const QString& value,
                          const QString& file);

} // namespace zk

// Private profile (INI) files, read and written key by key.
//
// Section and key names match without regard to case; an absent key gives
// the default; a value is cut to the reader's buffer (buffer_size - 1
// characters). A write replaces the value in place or appends the key to its
// section, creating section and file as needed, and leaves every other line
// byte for byte. Writes go to a temporary file renamed over the old one, so a
// crash never leaves half a settings file. Files are read as UTF-8.
#pragma once

#include <QString>

namespace zk {

QString get_profile_string(const QString& section, const QString& key, const QString& fallback,
                           int buffer_size, const QString& file);
// The leading decimal integer of the value (optional blanks and sign); a value
// without digits gives 0, an absent key gives fallback.
int get_profile_int(const QString& section, const QString& key, int fallback, const QString& file);
// Returns false when the file could not be written.
bool write_profile_string(const QString& section, const QString& key, const QString& value,
                          const QString& file);

} // namespace zk

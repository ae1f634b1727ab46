// The installer's own small platform layer: the version it reports, where it
// looks for the files it installs, and the directories it offers.
//
// On Linux it reports the NT form, so the 32-bit file set is chosen; tests
// give it other versions and point its directories at temporary folders.
#pragma once

#include <QString>
#include <QStringList>

namespace zk {

// The flag the version check looks for in the window-system flags.
constexpr quint32 WF_WINNT = 0x4000;

class SetupPlatform {
public:
    // The Linux values: the NT form of the version, files looked up in the
    // current directory and then beside the program, "~/zandrik/" offered.
    SetupPlatform();

    // The version in two 16-bit halves: low half the window system (low byte
    // major, high byte minor), high half the disk-system version word.
    quint32 get_version() const { return version_; }
    quint32 get_win_flags() const { return win_flags_; }
    // Replaces the reported version and flags.
    void set_version(quint32 version, quint32 win_flags);

    // The directory that takes the shared three-dimensional controls library.
    QString system_directory() const { return system_directory_; }
    void set_system_directory(const QString& directory) { system_directory_ = directory; }

    // The text the directory dialog opens with.
    QString default_directory() const { return default_directory_; }
    void set_default_directory(const QString& text) { default_directory_ = text; }

    // The directories searched, in order, for a bare file name.
    QStringList search_path() const { return search_path_; }
    void set_search_path(const QStringList& directories) { search_path_ = directories; }

    // Finds a regular file of that name along the search path; its path, or
    // an empty text when there is none.
    QString find_file(const QString& name) const;

private:
    quint32 version_;
    quint32 win_flags_;
    QString system_directory_;
    QString default_directory_;
    QStringList search_path_;
};

// Makes a version value from its parts (the high bit of the disk-system word
// is the flag the version check reads first).
constexpr quint32 make_version(unsigned major, unsigned minor, unsigned dos_word) {
    return (major & 0xFFu) | ((minor & 0xFFu) << 8) | ((dos_word & 0xFFFFu) << 16);
}

} // namespace zk

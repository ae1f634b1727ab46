// The files we write, and links to them: a link is followed only when it
// is the user's (or the system's, root's), and a regular file reached
// through links only when it is the user's too. So a link another user
// planted in a folder both can write never steers a write of ours into a
// file of the user's; a link from the user's own dotfiles keeps working.
//
// The path is walked one name at a time, as the kernel would, and the
// opened descriptor is checked against what the walk found, so nothing can
// be swapped in between the check and the open.
#pragma once

#include <QString>
#include <sys/types.h>

namespace zk {

enum class PathTrust {
    Own,           // the file exists, and every link on the way may be followed
    Missing,       // nothing has that name yet (or a folder on the way is missing)
    ForeignLink,   // a link on the way belongs to another user
    ForeignTarget, // the links end at a regular file of another user
    Failed,        // the walk itself failed (permissions, a loop of links)
};

struct OwnPath {
    PathTrust trust = PathTrust::Failed;
    QString path;              // the file at the end of the links
    bool through_link = false; // one link or more was followed
    dev_t device = 0;          // of the file found (Own only)
    ino_t inode = 0;
    mode_t mode = 0;
    int error = 0;             // errno, for Failed
};

OwnPath resolve_own_path(const QString& path);

// Plain words for why a path is refused ("is a link of another user"), or
// the system's reason; empty for Own and Missing.
QString refusal_words(const OwnPath& resolved);

// open(2) for the file path names, by the rule above: flags as open's
// (with O_CREAT a missing file is made, exclusively, at the end of the
// links). -1 with errno set on failure; why, when given, then has plain
// words for it.
int open_own_file(const QString& path, int flags, mode_t mode, QString* why = nullptr);

} // namespace zk

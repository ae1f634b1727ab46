// Files of the account's own that others must not read or change (the
// identity key, the pinned parties): read only when the file itself is a
// regular file of this user's, never through a link, and written whole
// through a new private file renamed into place.
#pragma once

#include <QByteArray>
#include <QString>

namespace zk {

enum class PrivateRead {
    Done,         // the whole file is in data
    Missing,      // there is no file of that name
    Link,         // a symbolic link: not followed
    NotRegular,   // a directory, device, pipe or socket: not read
    NotOwned,     // belongs to another user
    OpenToOthers, // its mode lets others in further than the caller allows
    TooLarge,     // larger than the limit: not read
    Failed,       // could not be opened or read; why has the system's reason
};

// Reads path whole when it is a regular file of this user's, at most
// limit bytes, whose mode has none of the bits of others_mask.
PrivateRead read_private_file(const QString& path, qint64 limit, unsigned others_mask,
                              QByteArray& data, QString* why = nullptr);

enum class PrivateWrite {
    Done,
    Exists, // replace was false and a file of that name is there: left alone
    Failed, // why has the system's reason; the old file is as it was
};

// Writes data into a new file beside path (made exclusively, mode 0600),
// flushes it to the disk and renames it onto path. Without replace an
// existing path is never replaced, whatever it is. The folder is made
// (mode 0700) when it is missing.
PrivateWrite write_private_file(const QString& path, const QByteArray& data, bool replace,
                                QString* why = nullptr);

} // namespace zk

// Reading a small file whole, safely: only a regular file is read, never a
// device, a pipe or a socket, and never more than the caller's limit; and
// writing one whole or not at all.
//
// The file is opened without blocking (a FIFO with no writer would hold the
// open forever) and the opened descriptor itself is examined, so nothing
// can be swapped in between a check and the open.
#pragma once

#include <QByteArray>
#include <QString>

namespace zk {

enum class FileRead {
    Done,       // the whole file is in data
    Missing,    // there is no file of that name
    NotRegular, // a directory, device, pipe or socket: not read
    TooLarge,   // larger than the limit: not read
    Failed,     // it could not be opened or read (permissions, I/O error)
    Foreign,    // a link of another user, or to another user's file (own_path.h): not read
};

// Reads the regular file at path whole when it holds at most limit bytes.
// data is empty unless the result is Done.
FileRead read_regular_file(const QString& path, qint64 limit, QByteArray& data);
// The same for a file of ours (settings, missed calls): links are followed
// only by the rule of own_path.h, else Foreign; why, when given, has plain
// words for a result other than Done and Missing.
FileRead read_own_file(const QString& path, qint64 limit, QByteArray& data,
                       QString* why = nullptr);

// Writes data as the whole file path names, by the link rule of
// own_path.h: into a new file beside the one at the end of the links,
// synced and then renamed over it, so a crash leaves the old file or the
// new one, a link of the user's stays a link, and a link that was swapped
// in meanwhile is replaced, never followed. Only a regular file (or none)
// is replaced, and it keeps its permissions. The folder must exist. False
// with the reason in why (the system's words, "No space left on device").
bool write_whole_file(const QString& path, const QByteArray& data, QString* why = nullptr);

} // namespace zk

// Reading a small file whole, safely: only a regular file is read, never a
// device, a pipe or a socket, and never more than the caller's limit.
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
};

// Reads the regular file at path whole when it holds at most limit bytes.
// data is empty unless the result is Done.
FileRead read_regular_file(const QString& path, qint64 limit, QByteArray& data);

} // namespace zk

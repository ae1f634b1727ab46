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

class QSaveFile;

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

// Writes data into an open QSaveFile and commits it, or cancels it and
// leaves the old file as it was; on failure why (when given) has the
// system's reason ("No space left on device"). A full disk may show only
// as a short write or a failed flush, which a plain commit would not see:
// it would put a cut or empty file in the old one's place.
bool commit_whole(QSaveFile& file, const QByteArray& data, QString* why = nullptr);

} // namespace zk

// Copying one file of the installation, keeping its date, time and
// attributes on request, with a result code for each way it can fail.
#pragma once

#include <QString>

namespace zk {

// What copy_file reports.
enum CopyResult : int {
    COPY_DONE = 0,
    COPY_SOURCE_UNREADABLE = 1,   // the source cannot be opened for reading
    COPY_TARGET_NOT_CREATED = 2,  // the destination cannot be created
    COPY_NO_BUFFER = 3,           // the copy buffer cannot be allocated
    COPY_BUFFER_NOT_LOCKED = 4,   // kept for its number; a heap buffer needs no lock
    COPY_READ_FAILED = 5,         // a read fails
    COPY_TIME_UNREADABLE = 6,     // the source's date and time cannot be read
    COPY_TIME_NOT_SET = 7,        // the destination's date and time cannot be set
    COPY_ATTRIBUTES_UNREADABLE = 8, // the source's attributes cannot be read
    COPY_ATTRIBUTES_NOT_SET = 9,  // the destination's attributes cannot be set
    COPY_WRITE_FAILED = 10,       // a write fails or writes fewer bytes than asked
};

// The size of one read and write.
constexpr qint64 COPY_CHUNK = 32000;

// Copies source to destination; with keep, the destination gets the source's
// modification time (through the open files) and permission bits (by path,
// after closing).
CopyResult copy_file(const QString& source, const QString& destination, bool keep);

} // namespace zk

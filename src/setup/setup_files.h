// The file services the installer copies with: POSIX forms of the old
// disk-system calls (make a directory, open shared for reading, create
// exclusively, read, write, the file's date and time, its attributes).
//
// File handles are plain descriptors, -1 when absent. A tiny fault hook lets
// tests make writes come up short.
#pragma once

#include <QString>
#include <ctime>
#include <sys/types.h>

namespace zk {

// Makes one directory level; 0, or the errno of the failure (ENOENT when
// the path up to it cannot be found).
int make_directory(const QString& path);

// Opens a file for reading while keeping others from writing it (a shared
// advisory lock); -1 when it cannot be opened, is no file, or is locked.
int open_shared_for_reading(const QString& path);

// Creates or empties a file for writing, held exclusively (an advisory
// lock); -1 when it cannot be created. An existing file without its write
// permission is never created again, for any user.
int create_exclusive(const QString& path);

// Reads up to size bytes; the count read (0 at the end), -1 on an error.
qint64 read_chunk(int fd, char* buffer, qint64 size);

// Writes size bytes in one call; the count written, -1 on an error.
qint64 write_chunk(int fd, const char* buffer, qint64 size);

// Reads the modification time of an open file.
bool get_file_time(int fd, timespec* time);

// Sets the modification time of an open file.
bool set_file_time(int fd, const timespec& time);

// Reads a file's permission bits by its path (the attributes' Linux form).
bool get_attributes(const QString& path, mode_t* attributes);

// Gives a file permission bits by its path.
bool set_attributes(const QString& path, mode_t attributes);

// Closes a file; false when the close reports an error (a late write failure).
bool close_file(int fd);

// Fault hook: each later write writes at most limit bytes (negative: no limit).
void set_write_limit(qint64 limit);

} // namespace zk

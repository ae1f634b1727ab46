// POSIX forms of the installer's file services.
//
// Locks are advisory (flock), so they keep other cooperating programs and a
// second installer away, and they keep the installer from emptying a file it
// is reading from at the same time (source and target the same file).
#include "setup/setup_files.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {
namespace {

qint64 write_limit = -1;

// Clears O_NONBLOCK, used only so that opening a pipe never waits.
bool make_blocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Closes a descriptor that failed a later step, keeping errno.
int give_up(int fd) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return -1;
}

} // namespace

int make_directory(const QString& path) {
    return mkdir(QFile::encodeName(path).constData(), 0777) == 0 ? 0 : errno;
}

int open_shared_for_reading(const QString& path) {
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || !make_blocking(fd) ||
        flock(fd, LOCK_SH | LOCK_NB) != 0)
        return give_up(fd);
    return fd;
}

int create_exclusive(const QString& path) {
    // Not O_TRUNC: the file is emptied only once it is known to be ours.
    const int fd = open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return give_up(fd);
    // A read-only file stays as it is even for root, who passes the
    // permission check of open().
    if ((info.st_mode & S_IWUSR) == 0) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    if (!make_blocking(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0)
        return give_up(fd);
    if (S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0)
        return give_up(fd);
    return fd;
}

qint64 read_chunk(int fd, char* buffer, qint64 size) {
    for (;;) {
        const ssize_t count = read(fd, buffer, static_cast<size_t>(size));
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

qint64 write_chunk(int fd, const char* buffer, qint64 size) {
    const qint64 asked = write_limit >= 0 && write_limit < size ? write_limit : size;
    for (;;) {
        const ssize_t count = write(fd, buffer, static_cast<size_t>(asked));
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

bool get_file_time(int fd, timespec* time) {
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return false;
    *time = info.st_mtim;
    return true;
}

bool set_file_time(int fd, const timespec& time) {
    // Only the modification time: the one date and time a file had.
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    return futimens(fd, times) == 0;
}

bool get_attributes(const QString& path, mode_t* attributes) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // The permission bits only: set-id bits are never handed on to a copy.
    *attributes = info.st_mode & 0777;
    return true;
}

bool set_attributes(const QString& path, mode_t attributes) {
    return chmod(QFile::encodeName(path).constData(), attributes & 0777) == 0;
}

bool close_file(int fd) {
    return close(fd) == 0;
}

void set_write_limit(qint64 limit) {
    write_limit = limit;
}

} // namespace zk

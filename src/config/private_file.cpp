// Private files: open without following a link and examine the opened
// descriptor itself; write through an exclusive temporary file.
#include "private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {
namespace {

// strerror gives bytes in the locale's encoding, hence fromLocal8Bit.
QString system_reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Callers may leave why at its default of nullptr; the reason is then dropped.
void set_why(QString* why, const QString& text) {
    if (why)
        *why = text;
}

// A signal can interrupt open before it finishes (EINTR), so the call is repeated. Any other
// failure returns -1 with errno still set for the caller. mode matters only together with O_CREAT.
int open_retrying(const char* name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// write may take fewer bytes than offered, so the loop goes on from where it stopped: of 10 bytes
// with 6 taken, the next call offers the last 4. Empty data succeeds without a call.
bool write_all(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The folder's own entries reach the disk too, so a crash after the rename
// leaves the new file, not none.
void sync_folder(const QByteArray& folder) {
    // A failure here is not reported, since the rename has already taken place.
    const int fd = open_retrying(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

PrivateRead read_private_file(const QString& path, qint64 limit, unsigned others_mask,
                              QByteArray& data, QString* why) {
    // Cleared first, so data is empty for every result but Done.
    data.clear();
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return PrivateRead::Missing;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. Both matter because the file's type is known
    // only after the open.
    const int fd = open_retrying(name.constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return PrivateRead::Missing;
        // With O_NOFOLLOW a symbolic link as the last part of the path fails with ELOOP.
        if (error == ELOOP)
            return PrivateRead::Link;
        set_why(why, system_reason(error));
        return PrivateRead::Failed;
    }
    struct stat info {};
    PrivateRead result = PrivateRead::Done;
    // The checks ask the descriptor, not the path, so they describe the very file that is read
    // below even if the name is given to another file meanwhile.
    if (::fstat(fd, &info) != 0) {
        set_why(why, system_reason(errno));
        result = PrivateRead::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        result = PrivateRead::NotRegular;
    } else if (info.st_uid != ::geteuid()) {
        result = PrivateRead::NotOwned;
    } else if ((info.st_mode & others_mask) != 0) {
        // With a mask of 077 a file of mode 0640 is refused (0640 & 077 is 040); with 022 it
        // passes.
        result = PrivateRead::OpenToOthers;
    } else if (info.st_size > limit) {
        result = PrivateRead::TooLarge;
    }
    if (result == PrivateRead::Done) {
        // One byte past the limit shows a file that grew meanwhile.
        QByteArray buffer(static_cast<qsizetype>(limit) + 1, '\0');
        qsizetype filled = 0;
        while (filled < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + filled, static_cast<size_t>(buffer.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                set_why(why, system_reason(errno));
                result = PrivateRead::Failed;
                break;
            }
            if (n == 0)
                break;
            filled += n;
        }
        // With a limit of 100 the buffer has 101 bytes: a file of 100 stops at end of file with
        // filled at 100, a longer one fills all 101 and is refused.
        if (result == PrivateRead::Done && filled > limit)
            result = PrivateRead::TooLarge;
        if (result == PrivateRead::Done) {
            buffer.truncate(filled);
            data = buffer;
        }
    }
    ::close(fd);
    return result;
}

PrivateWrite write_private_file(const QString& path, const QByteArray& data, bool replace,
                                QString* why) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QFileInfo::exists(folder)) {
        // mkpath makes the parents with default permissions; only the last folder is made here
        // with 0700. EEXIST means another process made it first, which is fine.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            set_why(why, system_reason(errno));
            return PrivateWrite::Failed;
        }
    }
    const QByteArray final_name = QFile::encodeName(target.absoluteFilePath());
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // The temporary file lies in the target's folder because rename works only within one file
        // system.
        temporary = final_name + ".new-" +
                    QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        fd = open_retrying(temporary.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        // Only a name already taken is worth another random try; other errors would come back each
        // time.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        set_why(why, system_reason(errno));
        return PrivateWrite::Failed;
    }
    // The umask can take bits away from the mode given to open, so fchmod sets exactly 0600. fsync
    // comes before the rename so that the final name never points to contents not yet on the disk.
    bool written = ::fchmod(fd, 0600) == 0 && write_all(fd, data) && ::fsync(fd) == 0;
    int error = errno;
    // close can report a late write error. It counts only when all went well so far, so that an
    // earlier error is the one reported.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) {
        // RENAME_NOREPLACE lets the kernel test and rename in one step, so a file made by someone
        // else in between is not overwritten.
        const int renamed = replace ? ::rename(temporary.constData(), final_name.constData())
                                    : ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD,
                                                  final_name.constData(), RENAME_NOREPLACE);
        if (renamed == 0) {
            sync_folder(QFile::encodeName(folder));
            return PrivateWrite::Done;
        }
        // Kept before unlink, which may change errno.
        error = errno;
    }
    ::unlink(temporary.constData());
    if (!replace && error == EEXIST)
        return PrivateWrite::Exists;
    set_why(why, system_reason(error));
    return PrivateWrite::Failed;
}

} // namespace zk

// The safe small-file reader: open without blocking, fstat the descriptor,
// then read at most one byte past the limit (the file may grow meanwhile);
// and the whole-file writer: a temporary beside the file, then a rename.
#include "regular_file.h"

#include "own_path.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {

namespace {

// Reads an open descriptor whole (closing it) by the rules above.
FileRead read_descriptor(int fd, qint64 limit, QByteArray& data) {
    struct stat info {};
    FileRead result = FileRead::Done;
    if (::fstat(fd, &info) != 0)
        result = FileRead::Failed;
    else if (!S_ISREG(info.st_mode))
        result = FileRead::NotRegular;
    else if (info.st_size > limit)
        result = FileRead::TooLarge;
    QByteArray buffer;
    if (result == FileRead::Done) {
        // One byte more than the reported size leaves room for the read that finds the end: a file
        // of 100 bytes gets a buffer of 101, and the second read returns 0 without growing it.
        buffer.resize(static_cast<qsizetype>(info.st_size) + 1);
        qsizetype filled = 0;
        for (;;) {
            if (filled == buffer.size()) {
                // The buffer never exceeds limit + 1 bytes, so a full one of that size proves the
                // file is over the limit. With a limit of 10, the eleventh byte read gives
                // TooLarge.
                if (buffer.size() > limit) {
                    result = FileRead::TooLarge;
                    break;
                }
                // Only a file that grew after fstat, or one that reports less than it holds, gets
                // here. With a limit of 150, a full buffer of 101 grows to 151, not 202.
                buffer.resize(std::min<qint64>(buffer.size() * 2, limit + 1));
            }
            const ssize_t n = ::read(fd, buffer.data() + filled,
                                     static_cast<size_t>(buffer.size() - filled));
            if (n > 0) {
                filled += n;
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                // A read interrupted by a signal is simply tried again; any other error ends the
                // loop.
                result = FileRead::Failed;
                break;
            }
        }
        buffer.truncate(filled);
    }
    ::close(fd);
    // The caller's data is filled only by a complete read. Both callers clear it beforehand, so
    // after a failure it is empty and not partly filled.
    if (result == FileRead::Done)
        data = buffer;
    return result;
}

QString system_words(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

FileRead read_regular_file(const QString& path, qint64 limit, QByteArray& data) {
    data.clear();
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return FileRead::Missing;
    int fd;
    do {
        // Without O_NONBLOCK, opening a FIFO that has no writer would hang before fstat could turn
        // it down. O_NOCTTY keeps a terminal from becoming the process's controlling one.
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    return read_descriptor(fd, limit, data);
}

FileRead read_own_file(const QString& path, qint64 limit, QByteArray& data, QString* why) {
    data.clear();
    const OwnPath resolved = resolve_own_path(path);
    switch (resolved.trust) {
    case PathTrust::Missing:
        return FileRead::Missing;
    case PathTrust::ForeignLink:
    case PathTrust::ForeignTarget:
        if (why)
            *why = refusal_words(resolved);
        return FileRead::Foreign;
    case PathTrust::Failed:
        // A plain file stands where the path needs a directory, so nothing can exist there:
        // Missing, as in read_regular_file.
        if (resolved.error == ENOTDIR)
            return FileRead::Missing;
        if (why)
            *why = refusal_words(resolved);
        return FileRead::Failed;
    case PathTrust::Own:
        break;
    }
    QString words;
    const int fd = open_own_file(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, &words);
    if (fd < 0) {
        if (why)
            *why = words;
        // The file can change or vanish after resolve_own_path looked at it, so the open sorts its
        // own errors into Foreign, Missing and Failed again.
        return errno == EPERM ? FileRead::Foreign
               : errno == ENOENT ? FileRead::Missing
                                 : FileRead::Failed;
    }
    const FileRead result = read_descriptor(fd, limit, data);
    if (why && result == FileRead::NotRegular)
        *why = QStringLiteral("it is not a regular file");
    else if (why && result == FileRead::TooLarge)
        *why = QStringLiteral("it is too large");
    else if (why && result == FileRead::Failed)
        *why = system_words(errno);
    return result;
}

bool write_whole_file(const QString& path, const QByteArray& data, QString* why) {
    const auto fail = [why](const QString& words) {
        if (why)
            *why = words;
        return false;
    };
    const OwnPath resolved = resolve_own_path(path);
    // Missing is accepted here because a first write creates the file.
    if (resolved.trust != PathTrust::Own && resolved.trust != PathTrust::Missing)
        return fail(refusal_words(resolved));
    // The rename at the end would put a regular file in the place of a FIFO or a device.
    if (resolved.trust == PathTrust::Own && !S_ISREG(resolved.mode))
        return fail(QStringLiteral("it is not a regular file"));
    const QByteArray target = QFile::encodeName(resolved.path);
    const qsizetype slash = target.lastIndexOf('/');
    // The temporary goes into the target's own folder, as rename cannot cross file systems.
    // "/home/u/a.ini" splits into "/home/u" and "a.ini"; for "/a.ini" the folder is empty and the
    // "/" added below completes the path.
    const QByteArray folder = target.left(std::max<qsizetype>(slash, 0));
    const QByteArray base = target.mid(slash + 1);

    QByteArray temporary;
    int fd = -1;
    // Private until it takes the old file's permissions: whoever opens it
    // before then could read all that is written into it.
    const mode_t made_as = resolved.trust == PathTrust::Own ? 0600 : 0666;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = folder + "/." + base + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // O_EXCL refuses a name that exists, even as a link, so nothing already there is written
        // to. Only that clash leads to another random name; any other error ends the write.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    made_as);
        if (fd < 0 && errno != EEXIST)
            return fail(system_words(errno));
    }
    if (fd < 0)
        return fail(system_words(EEXIST));
    int error = 0;
    // The mask drops the file type bits: 0100640 becomes 0640. Unlike the mode given to open,
    // fchmod is not reduced by the umask, so the old permissions carry over exactly.
    if (resolved.trust == PathTrust::Own && ::fchmod(fd, resolved.mode & 07777) != 0)
        error = errno;
    const char* next = data.constData();
    std::size_t left = static_cast<std::size_t>(data.size());
    while (error == 0 && left > 0) {
        const ssize_t n = ::write(fd, next, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno. Treating it as a full disk gives the caller a
            // reason and keeps the loop from spinning.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        // A write may take only part: of 10 bytes with 4 written, the next round sends the other
        // 6.
        next += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on a
    // file with missing contents.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The descriptor is closed after an error too, but a failure of close does not hide the first
    // error.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // rename replaces a name without following it: a link swapped in meanwhile goes.
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    // The target's name is untouched until the rename succeeds, so after an error only the
    // temporary has to go.
    if (error != 0) {
        ::unlink(temporary.constData());
        return fail(system_words(error));
    }
    return true;
}

} // namespace zk

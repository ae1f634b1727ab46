// The safe small-file reader: open without blocking, fstat the descriptor,
// then read at most one byte past the limit (the file may grow meanwhile).
#include "regular_file.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {

FileRead read_regular_file(const QString& path, qint64 limit, QByteArray& data) {
    data.clear();
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return FileRead::Missing;
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    // Both errno values mean the name leads to nothing: ENOTDIR comes when a part of the path
    // before the last is itself a plain file.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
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
        // The spare byte lets the end be seen without growing: for a 100-byte file the buffer is
        // 101, the first read gives 100 and the next gives 0. A file that reports size 0 but has
        // content is still read, starting from one byte.
        buffer.resize(static_cast<qsizetype>(info.st_size) + 1);
        qsizetype filled = 0;
        for (;;) {
            if (filled == buffer.size()) {
                // A full buffer longer than the limit proves the file is too large. With limit 10
                // the buffer stops growing at 11, so 11 bytes read means TooLarge, while a file of
                // exactly 10 still passes.
                if (buffer.size() > limit) {
                    result = FileRead::TooLarge;
                    break;
                }
                buffer.resize(std::min<qint64>(buffer.size() * 2, limit + 1));
            }
            const ssize_t n = ::read(fd, buffer.data() + filled,
                                     static_cast<size_t>(buffer.size() - filled));
            if (n > 0) {
                filled += n;
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                result = FileRead::Failed;
                break;
            }
        }
        buffer.truncate(filled);
    }
    ::close(fd);
    if (result == FileRead::Done)
        data = buffer;
    return result;
}

bool commit_whole(QSaveFile& file, const QByteArray& data, QString* why) {
    // The reason is copied before cancelWriting so that it describes the failure itself and not
    // the cancelling.
    const auto fail = [&] {
        if (why)
            *why = file.errorString();
        file.cancelWriting();
        return false;
    };
    qint64 done = 0;
    while (done < data.size()) {
        // A short write sets no error; writing the rest brings it.
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        // Zero counts as failure too, since done would not advance and the loop would never end.
        if (n <= 0)
            return fail();
        done += n;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail();
    if (!file.commit()) {
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

} // namespace zk

// The log file: written with plain POSIX calls, unbuffered, so it is complete
// up to the last line if the program stops abruptly (repeats held back are
// at most REPEAT_SUMMARY_MS old). An advisory lock keeps a second writer
// out; readers may follow the file while the program runs.
#include "log_writer.h"

#include "log_escape.h"
#include "own_path.h"
#include "timers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {
namespace {

constexpr unsigned REPEAT_TIMER = 1;

// Opens path for appending without blocking (a FIFO with no reader fails
// at once instead of holding start-up) and takes the writer's lock on a
// regular file (a terminal or /dev/null is shared by every program, so a
// lock there would only keep other logs out); -1 on failure. A link is
// followed only when it and the file it names are the user's (own_path.h),
// so a link another user planted never gets a user's file appended to or
// emptied.
int open_locked(const QString& path, int flags) {
    const int fd =
        open_own_file(path, flags | O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return -1;
    }
    if (S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QString format_log_time(std::time_t when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    localtime_r(&when, &t);
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %s %02d, %02d:%02d:%02d %s", days[t.tm_wday % 7],
                  months[t.tm_mon % 12], t.tm_mday, hour12, t.tm_min, t.tm_sec,
                  t.tm_hour < 12 ? "AM" : "PM");
    return QString::fromLatin1(text);
}

LogWriter::~LogWriter() { close(); }

bool LogWriter::open(const QString& path, bool clear, std::int64_t size_limit) {
    close();
    refusal_.clear();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const OwnPath where = resolve_own_path(path);
    if (where.trust == PathTrust::ForeignLink || where.trust == PathTrust::ForeignTarget) {
        refusal_ = refusal_words(where);
        return false;
    }
    int fd = clear ? -1 : open_locked(path, 0);
    if (fd < 0) {
        fd = open_locked(path, O_CREAT);
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    struct stat info {};
    regular_ = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    size_ = regular_ ? static_cast<std::int64_t>(info.st_size) : 0;
    size_limit_ = std::max(size_limit, LOG_SIZE_MINIMUM);
    fd_ = fd;
    path_ = path;
    // A link of the user's stays: the file it names is the one that moves.
    file_ = resolve_own_path(path).path;
    has_last_ = false;
    last_.clear();
    repeats_ = 0;
    return true;
}

void LogWriter::close() {
    if (fd_ < 0)
        return;
    write_repeats();
    kill_timer(this, REPEAT_TIMER);
    ::close(fd_); // closing drops the lock
    fd_ = -1;
}

void LogWriter::write_message(const char* message) {
    if (fd_ < 0)
        return;
    // The timer may be gone with a clock that was replaced: look at the time too.
    const std::int64_t now = timer_service().monotonic_ms();
    if (repeats_ > 0 && now - first_repeat_ms_ >= REPEAT_SUMMARY_MS)
        write_repeats();
    if (has_last_ && last_ == message) {
        if (repeats_++ == 0) {
            first_repeat_ms_ = now;
            set_timer(this, REPEAT_TIMER, REPEAT_SUMMARY_MS);
        }
        return;
    }
    write_repeats();
    has_last_ = true;
    last_ = message;
    write_line(escape_log_text(message));
}

void LogWriter::handle_timer(unsigned timer_id) {
    if (timer_id == REPEAT_TIMER)
        write_repeats();
}

// Writes the count of the repeats held, if any.
void LogWriter::write_repeats() {
    kill_timer(this, REPEAT_TIMER);
    if (repeats_ == 0)
        return;
    const long count = repeats_;
    repeats_ = 0;
    char text[64];
    std::snprintf(text, sizeof text, "last message repeated %ld times", count);
    write_line(text);
}

// Writes the time stamp, the text and a line feed, moving to a fresh file
// first when the line would cross the size limit.
void LogWriter::write_line(const std::string& text) {
    const QByteArray stamp = format_log_time(calendar_time()).toLatin1() + ": ";
    const auto length = static_cast<std::int64_t>(stamp.size()) +
                        static_cast<std::int64_t>(text.size()) + 1;
    if (regular_ && size_ > 0 && size_ + length > size_limit_)
        rotate();
    write_all(stamp.constData(), static_cast<std::size_t>(stamp.size()));
    write_all(text.data(), text.size());
    write_all("\n", 1);
}

void LogWriter::write_all(const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd_, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // a full disk, or a pipe nobody reads, must not stop the program
        }
        data += n;
        length -= static_cast<std::size_t>(n);
        size_ += n;
    }
}

// Keeps one old file: the full log becomes "<name>.1" and a new one starts.
// The rename replaces whatever has the old file's name, never follows it.
void LogWriter::rotate() {
    const QByteArray name = QFile::encodeName(file_);
    const QByteArray old_name = QFile::encodeName(old_path(file_));
    if (::rename(name.constData(), old_name.constData()) == 0) {
        const int fd = open_locked(file_, O_CREAT | O_TRUNC);
        if (fd >= 0) {
            ::close(fd_);
            fd_ = fd;
            size_ = 0;
            return;
        }
    }
    // No fresh file: empty this one rather than let it grow.
    if (::ftruncate(fd_, 0) == 0)
        size_ = 0;
}

} // namespace zk

// The log file: written with plain POSIX calls, unbuffered, so it is complete
// up to the last line if the program stops abruptly. An advisory lock keeps
// a second writer out; readers may follow the file while the program runs.
#include "log.h"

#include "platform/log_escape.h"
#include "platform/timer_service.h"

#include <QDir>
#include <QFileInfo>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace zk {
namespace {

int log_fd = -1;

// Opens path for writing and takes the writer's lock; -1 on failure.
int open_locked(const QString& path, int flags) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void write_all(const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(log_fd, data, length);
        if (n < 0)
            return; // a full disk must not stop the program
        data += n;
        length -= static_cast<size_t>(n);
    }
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

void log_message(int level, const char* format, ...) {
    if (log_fd < 0 || log_level < level)
        return;
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    const QByteArray stamp = format_log_time(calendar_time()).toLatin1() + ": ";
    const std::string text = escape_log_text(message);
    write_all(stamp.constData(), static_cast<size_t>(stamp.size()));
    write_all(text.data(), text.size());
    write_all("\n", 1);
}

bool open_log(const QString& path, bool clear) {
    close_log();
    QDir().mkpath(QFileInfo(path).absolutePath());
    int fd = clear ? -1 : open_locked(path, 0);
    if (fd < 0) {
        fd = open_locked(path, O_CREAT);
        if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    ::lseek(fd, 0, SEEK_END);
    log_fd = fd;
    return true;
}

void close_log() {
    if (log_fd >= 0)
        ::close(log_fd); // closing drops the lock
    log_fd = -1;
}

bool log_is_open() { return log_fd >= 0; }

namespace {

// The open file is process-wide state too: a reset closes it.
class OpenLogFile final : public ProcessState {
public:
    void reset() override { close_log(); }
};
OpenLogFile open_log_file;

} // namespace

} // namespace zk

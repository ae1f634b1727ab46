// The log's front: the level filter, the formatting and cut of a message,
// and the time stamp; the file itself is the LogWriter's.
#include "log.h"

#include "platform/log_writer.h"

#include <QFile>
#include <cstdarg>
#include <cstdio>

namespace zk {
namespace {

// Made at the first open, kept to the end: the log may be written to at any
// time, also while the process-wide objects are being taken down.
LogWriter* writer = nullptr;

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
    if (!writer || !writer->is_open() || log_level < level)
        return;
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    writer->write_message(message);
}

bool open_log(const QString& path, bool clear, std::int64_t size_limit) {
    if (!writer)
        writer = new LogWriter;
    if (writer->open(path, clear, size_limit))
        return true;
    // The log cannot tell it: the one refusal worth saying goes to stderr.
    if (!writer->refusal().isEmpty())
        std::fprintf(stderr, "Zandrik: no log, %s is refused: %s\n",
                     QFile::encodeName(path).constData(), writer->refusal().toUtf8().constData());
    return false;
}

void close_log() {
    if (writer)
        writer->close();
}

bool log_is_open() { return writer && writer->is_open(); }

namespace {

// The open file is process-wide state too: a reset closes it.
class OpenLogFile final : public ProcessState {
public:
    void reset() override { close_log(); }
};
OpenLogFile open_log_file;

} // namespace

} // namespace zk

// The log's front: the level filter and the formatting and cut of a
// message; the file and the time stamp are the LogWriter's.
#include "log.h"

#include <QFile>
#include <cstdarg>
#include <cstdio>

namespace zk {
namespace {

// Made at the first open, kept to the end: the log may be written to at any
// time, also while the process-wide objects are being taken down.
LogWriter* writer = nullptr;

} // namespace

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

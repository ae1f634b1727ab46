// LogWriter: the open log file and the two bounds that keep it small.
//
// Repeats: a message that is the same as the one before is not written
// again; it is counted, and the count goes out as one line "last message
// repeated N times" when a different message comes, when the log closes,
// or REPEAT_SUMMARY_MS after the first repeat it holds (so a reader
// following the log sees it soon, and a flood that never pauses still
// writes only one line in that time). The first line of every kind always
// appears.
//
// Size: a regular log file is never let grow past its limit. A line that
// would cross it first moves the file to "<name>.1" (replacing the old
// one) and starts a new, empty file, so at most twice the limit is ever
// used. If the move fails, the file is emptied instead. A log reached
// through a link of the user's moves at the link's end; the link stays. A log that is no
// regular file (a terminal, /dev/null) is written without a limit.
#pragma once

#include "message_target.h"

#include <QString>
#include <cstdint>
#include <ctime>
#include <string>

namespace zk {

// The default size limit of the log: enough for a long session at the
// highest level, and with its one old file still a small part of any disk.
constexpr std::int64_t LOG_SIZE_DEFAULT = 4 * 1024 * 1024;
// The smallest limit taken: room for a few hundred lines, so a rotation
// never comes after every few lines.
constexpr std::int64_t LOG_SIZE_MINIMUM = 64 * 1024;
// How long repeats of one message are held at most before their count is
// written: short enough that a reader sees the count soon, long enough
// that a flood costs one line per interval.
constexpr unsigned REPEAT_SUMMARY_MS = 5000;

// The time stamp of a line: "Sat, Dec 21, 09:05:03 PM", in English.
QString format_log_time(std::time_t when);

class LogWriter : public MessageTarget {
public:
    LogWriter() = default;
    ~LogWriter() override;

    // Opens path for appending (or empties it when clear is set), without
    // blocking and locked so that no second writer can open it.
    bool open(const QString& path, bool clear, std::int64_t size_limit);
    // Writes what repeats it still holds, then closes (dropping the lock).
    void close();
    bool is_open() const { return fd_ >= 0; }

    // Writes one message (cut to size, not yet escaped) as a line, or
    // counts it when it repeats the one before.
    void write_message(const char* message);

    LRESULT handle_message(unsigned, WPARAM, LPARAM) override { return 0; }
    // The repeats' time is up: their count goes out.
    void handle_timer(unsigned timer_id) override;

    // Why the last open failed, when it refused the name (a link of
    // another user, or to another user's file); else empty.
    QString refusal() const { return refusal_; }

    // The file's name, and that of its one old file.
    QString path() const { return path_; }
    static QString old_path(const QString& path) { return path + QStringLiteral(".1"); }

private:
    void write_repeats();
    void write_line(const std::string& text);
    void write_all(const char* data, std::size_t length);
    void rotate();

    int fd_ = -1;
    QString path_;
    QString file_; // path_ at the end of its links
    QString refusal_;
    bool regular_ = false;
    std::int64_t size_ = 0;
    std::int64_t size_limit_ = LOG_SIZE_DEFAULT;
    bool has_last_ = false;
    std::string last_;
    long repeats_ = 0;
    std::int64_t first_repeat_ms_ = 0;
};

} // namespace zk

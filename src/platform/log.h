// The diagnostic log: one file, opened at start-up, one time-stamped line
// per event. A line of level N is written when the log is open and
// log_level is at least N; lines below the level cost no formatting. The
// file itself, its bounds and its time stamps are the LogWriter's.
#pragma once

#include "platform/log_writer.h"
#include "platform/process_value.h"

#include <QString>
#include <cstdint>
#include <ctime>

namespace zk {

constexpr int LOG_ALWAYS = 0;   // banners, socket and datagram errors
constexpr int LOG_EVENTS = 1;   // talk session events
constexpr int LOG_WARNINGS = 2; // malformed requests, name resolution
constexpr int LOG_SOCKETS = 3;  // sockets, requests received, re-sends
constexpr int LOG_DETAILS = 4;  // replies, hand-over, ring endings
constexpr int LOG_PACKETS = 5;  // every control datagram sent
constexpr int LOG_TABLE = 6;    // invitations added to the table
constexpr int LOG_TRACE = 7;    // object lifetimes, buffer trimming

inline ProcessValue<int> log_level_state;
inline int& log_level = log_level_state.value;
inline ProcessValue<QString> log_file_state;
inline QString& log_file = log_file_state.value;
// The log's size limit in bytes (the key "logfile_limit_kb").
inline ProcessValue<std::int64_t> log_size_limit_state([] { return LOG_SIZE_DEFAULT; });
inline std::int64_t& log_size_limit = log_size_limit_state.value;

// Writes one line. Text from outside the program goes in as a "%s"
// argument, never as the format; every byte of the message that is not
// printable UTF-8 is written escaped (log_escape.h), so no text can forge a
// line or reach a terminal as a control.
void log_message(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Opens the log for appending (or empties it when clear is set), locked so
// that no second writer can open it. False when it could not be opened.
// Repeats of one message are collapsed and a regular file is kept under
// size_limit bytes with one old file beside it (log_writer.h). A link is
// followed only when it and its file are the user's (own_path.h); a name
// refused for that is said on stderr.
bool open_log(const QString& path, bool clear, std::int64_t size_limit = LOG_SIZE_DEFAULT);
void close_log();
bool log_is_open();
// True when a line of this level would be written: a hot path builds its
// arguments only then.
inline bool log_wanted(int level) { return log_level >= level && log_is_open(); }

} // namespace zk

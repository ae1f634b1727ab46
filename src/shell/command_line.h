// The command line of the talk program: its options, its talk target, and
// where the settings file and the log live when the command line names none.
//
// The line is read left to right as one text (the arguments joined with
// single blanks): options /i, /f, /v, /l and /ln in either case, then a talk
// target "user@host [tty]" or the name of a file that holds one. A rest of
// the line that names an existing file is that file, even when it begins
// with "/" like an option (an absolute path). Problems
// are reported in message boxes captioned "Zandrik"; only an unknown option
// and an unreadable target file end start-up.
#pragma once

#include "platform/process_value.h"

#include <QString>
#include <QStringList>

namespace zk {

// Room for the option values, in characters.
constexpr int FROM_NAME_ROOM = 80;
constexpr int INI_FILE_ROOM = 80;
constexpr int LOG_FILE_ROOM = 200;
// The largest target file read, in bytes.
constexpr qint64 TARGET_FILE_ROOM = 64 * 1024;

// Everything the command line (or a later hand-over) sets.
struct CommandLine {
    QString ini_file = QStringLiteral("zandrik.ini");
    QString log_file;
    int log_level = 0;
    bool clear_log = false; // /ln: empty the log at start
    QString from_name;
    QString command_line_target;
    QString cmd_user;
    QString cmd_host;
    QString cmd_tty;
    bool target_parsed = false; // the last parse_target succeeded
};

// What the command line (or the last hand-over) said.
inline ProcessValue<CommandLine> command_line_state;
inline CommandLine& command_line = command_line_state.value;

// Usage is "zandrik [/i inifile] [[/f fromname] user@host [tty#]]"
QString usage_text();

// Builds the command-line text from the arguments (program name excluded).
QString join_arguments(const QStringList& arguments);

// Reads the options and the target of text into line. False when start-up
// must end (unknown option, target file not readable); every other problem
// has been reported and start-up goes on. A relative target file name and
// a relative settings path (one with a "/" or "\") mean names in
// directory when one is given, as for a line another process handed over.
bool read_command_line(const QString& text, CommandLine& line, const QString& directory = {});

// Splits line.command_line_target into user, host and terminal; the target
// is cut to "user@host". Reports its own errors; false on failure.
bool parse_target(CommandLine& line);

// $XDG_CONFIG_HOME/zandrik, or ~/.config/zandrik when that is unset or relative.
QString config_directory();

// A bare file name (no "/" and no "\") becomes a path in config_directory();
// any other name is returned unchanged.
QString complete_ini_path(const QString& name);

// $XDG_STATE_HOME/zandrik/zandrik.log, or ~/.local/state/zandrik/zandrik.log
// when that is unset or relative.
QString default_log_path();

} // namespace zk

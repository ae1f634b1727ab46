// The options a Linux user tries first: --help (or -h), --version, and any
// other "--" option, which the talk program's own "/" grammar would read as
// the name of a target file. The launcher answers them on the terminal
// before anything else is loaded. Plain C library, no Qt.
#pragma once

namespace zk {

// The release number the About box, --version and the log show.
inline constexpr char release_text[] = "1.26";

enum class LongOption {
    None,    // the "/" grammar reads the line
    Help,    // --help or -h: the usage on standard output, status 0
    Version, // --version: name and version on standard output, status 0
    Unknown, // any other "--" option: the usage on standard error, status 2
};

struct TerminalOption {
    LongOption kind = LongOption::None;
    int index = -1; // the argument that is the option
};

// The first long option before the talk target, skipping the "/" options
// and the values of those that take one.
TerminalOption find_terminal_option(int count, const char* const* arguments);

// "zndrk32 (Zandrik) 1.26, 64-bit" (no line end).
const char* terminal_version_line();

// The usage and option summary that --help prints.
const char* terminal_usage_text();

// Answers a long option on the terminal: the exit status, or -1 when the
// line is the program's own.
int answer_terminal_option(int count, const char* const* arguments);

} // namespace zk

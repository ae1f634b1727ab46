// Finding a long option on the command line, and what it prints.
#include "terminal_options.h"

#include <cstdio>
#include <cstring>

namespace zk {
namespace {

// Only `a` is folded to lower case, so `b` must already be lower case. The folding covers A to Z
// alone and does not depend on the locale.
bool same_letters(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char lower = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        if (lower != *b)
            return false;
    }
    // Equal only when both strings end together: "l" against "ln" stops at the terminator facing
    // 'n' and gives false.
    return *a == *b;
}

// "/i", "/v", "/l", "/ln" and "/f" take the next argument as their value
// when nothing follows the letter.
bool takes_next_argument(const char* option) {
    // The whole rest of the option must match, so "/v" and "/LN" take the next argument, while
    // "/v3" carries its own value and takes none.
    static const char* const taking[] = {"i", "v", "l", "ln", "f"};
    for (const char* letters : taking)
        if (same_letters(option + 1, letters))
            return true;
    return false;
}

} // namespace

// The scan starts at index 0, so `arguments` must not include the program's name: it would be
// taken for the target and end the search.
TerminalOption find_terminal_option(int count, const char* const* arguments) {
    for (int i = 0; i < count; ++i) {
        const char* argument = arguments[i];
        if (argument[0] == '/') {
            // Stepping over the value keeps "/l --help" from being read as a request for help. If
            // the value is missing, `i` passes `count` and the loop ends with None.
            if (takes_next_argument(argument))
                ++i;
            continue;
        }
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
            return {LongOption::Help, i};
        if (std::strcmp(argument, "--version") == 0)
            return {LongOption::Version, i};
        // Must follow the exact comparisons, since "--help" and "--version" have this prefix too.
        // A bare "--" also lands here.
        if (std::strncmp(argument, "--", 2) == 0)
            return {LongOption::Unknown, i};
        // So "user@host --help" gives None. A single-dash word other than "-h" counts as a target
        // as well.
        break; // the target: the rest of the line is its text
    }
    return {};
}

const char* terminal_version_line() {
    static char line[64];
    // The static buffer starts zeroed, so an empty first byte means it is not filled yet. Later
    // calls return the same text, which the caller must not free.
    if (!line[0])
        std::snprintf(line, sizeof line, "zndrk32 (Zandrik) %s, %zu-bit", release_text,
                      sizeof(void*) * 8);
    return line;
}

const char* terminal_usage_text() {
    return "Usage: zndrk32 [/i inifile] [/v level] [/l logfile | /ln logfile]\n"
           "               [[/f fromname] user@host [tty]]\n"
           "       zndrk32 [options] targetfile   (a file that holds user@host [tty])\n"
           "       zndrk32 -h | --help | --version\n"
           "\n"
           "Zandrik talks with the users of Unix talk and with other Zandriks, and\n"
           "answers their calls while it runs. With user@host it calls at once; a\n"
           "second start hands its target to the running program.\n"
           "  /i inifile    settings file (default ~/.config/zandrik/zandrik.ini)\n"
           "  /v level      log level 0 to 7\n"
           "  /l logfile    log file (/ln empties it first)\n"
           "  /f fromname   the local user name to call as\n"
           "  -h, --help    this text\n"
           "  --version     the program's name and version\n"
           "See zndrk32(1).\n";
}

int answer_terminal_option(int count, const char* const* arguments) {
    const TerminalOption found = find_terminal_option(count, arguments);
    switch (found.kind) {
    case LongOption::Help:
        std::fputs(terminal_usage_text(), stdout);
        return 0;
    case LongOption::Version:
        std::printf("%s\n", terminal_version_line());
        return 0;
    case LongOption::Unknown:
        // `index` is valid here, because only None leaves it at -1.
        std::fprintf(stderr, "zndrk32: unknown option %s\n%s", arguments[found.index],
                     terminal_usage_text());
        return 2;
    case LongOption::None:
        break;
    }
    // -1 cannot be confused with the statuses 0 and 2 returned above.
    return -1;
}

} // namespace zk

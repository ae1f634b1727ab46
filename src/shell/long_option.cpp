// Finding a long option on the command line, and what it prints.
#include "long_option.h"

#include "shell/app_globals.h"

namespace zk {
namespace {

// "/i", "/v", "/l", "/ln" and "/f" take the next argument as their value
// when nothing follows the letter.
bool takes_next_argument(const QString& option) {
    const QString letters = option.mid(1).toLower();
    return letters == QLatin1String("i") || letters == QLatin1String("v") ||
           letters == QLatin1String("l") || letters == QLatin1String("ln") ||
           letters == QLatin1String("f");
}

} // namespace

LongOptionFound find_long_option(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.startsWith(QLatin1Char('/'))) {
            if (takes_next_argument(argument))
                ++i;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return {LongOption::Help, argument};
        if (argument == QLatin1String("--version"))
            return {LongOption::Version, argument};
        if (argument.startsWith(QLatin1String("--")))
            return {LongOption::Unknown, argument};
        break; // the target: the rest of the line is its text
    }
    return {};
}

QString version_line() {
    return QStringLiteral("zndrk32 (Zandrik) ") + make_version_text();
}

QString terminal_usage() {
    return QStringLiteral(
        "Usage: zndrk32 [/i inifile] [/v level] [/l logfile | /ln logfile]\n"
        "               [[/f fromname] user@host [tty]]\n"
        "       zndrk32 [options] targetfile   (a file that holds user@host [tty])\n"
        "       zndrk32 --help | --version\n"
        "\n"
        "Zandrik talks with the users of Unix talk and with other Zandriks, and\n"
        "answers their calls while it runs. With user@host it calls at once; a\n"
        "second start hands its target to the running program.\n"
        "  /i inifile    settings file (default ~/.config/zandrik/zandrik.ini)\n"
        "  /v level      log level 0 to 7\n"
        "  /l logfile    log file (/ln empties it first)\n"
        "  /f fromname   the local user name to call as\n"
        "  --help        this text\n"
        "  --version     the program's name and version\n"
        "See zndrk32(1).\n");
}

} // namespace zk

// Reading the command line and splitting the talk target.
//
// The reader works on the joined text the way the program always has: one
// pass, left to right, option values ending at a blank or tab (the from-name
// also at a "/"), and the first item that is not an option taking the whole
// rest. The target is split at its last blank only (tabs stay in it).
#include "command_line.h"

#include "platform/profile_file.h"
#include "platform/regular_file.h"
#include "platform/user_interface.h"
#include "platform/xdg_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zk {
namespace {

// Blanks and tabs both separate the items of the line.
bool is_blank_or_tab(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool is_line_end(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// An ASCII letter in lower case; anything else unchanged (option letters are ASCII).
char16_t lower_ascii(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + (u'a' - u'A')) : u;
}

// Moves pos past the blanks in front of an option's value.
void skip_blanks(const QString& text, qsizetype& pos) {
    while (pos < text.size() && is_blank_or_tab(text.at(pos)))
        ++pos;
}

// Takes the run from pos up to the next blank (or "/" when slash_ends) or the end.
QString take_run(const QString& text, qsizetype& pos, bool slash_ends) {
    const qsizetype start = pos;
    while (pos < text.size() && !is_blank_or_tab(text.at(pos)) &&
           !(slash_ends && text.at(pos) == QLatin1Char('/')))
        ++pos;
    return text.mid(start, pos - start);
}

// The option letter at pos as shown in a box: one character (both halves of
// a surrogate pair), or nothing at the end of the line.
QString take_letter(const QString& text, qsizetype& pos) {
    if (pos >= text.size())
        return {};
    qsizetype length = 1;
    if (text.at(pos).isHighSurrogate() && pos + 1 < text.size() && text.at(pos + 1).isLowSurrogate())
        length = 2;
    const QString letter = text.mid(pos, length);
    pos += length;
    return letter;
}

// Characters as a person counts them (a surrogate pair is one).
qsizetype count_characters(const QString& text) { return text.toUcs4().size(); }

// Shows one of the command line's warning boxes.
void warn(const QString& text) { message_box(text, app_title, MB_OK | MB_ICONWARNING); }

// Refuses a value longer than its room with a box; true when it fits.
bool fits_room(const QString& value, int room, const QString& what, const QString& option) {
    if (count_characters(value) <= room)
        return true;
    warn(QCoreApplication::translate(
             "CommandLine", "The %1 given with %2 is longer than %3 characters.  Ignoring it.")
             .arg(what, option, QString::number(room)));
    return false;
}

// Removes trailing blanks, tabs and line ends.
QString chop_trailing(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && (is_blank_or_tab(text.at(end - 1)) || is_line_end(text.at(end - 1))))
        --end;
    return text.left(end);
}

// The box of a target file that cannot be read: the program's own words,
// then which file, and for a name like "-v 3" that options begin with "/".
QString unreadable_target_file(const QString& name) {
    QString text =
        QCoreApplication::translate("CommandLine", "Couldn't open data file, aborting.") +
        QStringLiteral("\n\n") +
        QCoreApplication::translate("CommandLine",
                                    "The file \"%1\" could not be read as a talk target.")
            .arg(name);
    qsizetype dashes = 0;
    while (dashes < name.size() && name.at(dashes) == QLatin1Char('-'))
        ++dashes;
    if (dashes > 0 && dashes < name.size())
        text += QStringLiteral("  ") +
                QCoreApplication::translate("CommandLine",
                                            "Zandrik's options begin with \"/\": /%1, not %2.")
                    .arg(name.mid(dashes), name);
    return text;
}

// The whole content of the target file; false (after its box) when it
// cannot be read. Only a regular file is read, opened without blocking and
// only up to TARGET_FILE_ROOM, so a device or a pipe cannot hang or flood
// start-up, nor be swapped in between a check and the open.
bool read_target_file(const QString& name, const QString& path, QString& content) {
    QByteArray data;
    switch (read_regular_file(path, TARGET_FILE_ROOM, data)) {
    case FileRead::Done:
        content = QString::fromUtf8(data);
        return true;
    case FileRead::TooLarge:
        warn(QCoreApplication::translate("CommandLine",
                                         "The data file is larger than %1 KB, aborting.")
                 .arg(TARGET_FILE_ROOM / 1024));
        return false;
    default:
        warn(unreadable_target_file(name));
        return false;
    }
}

// name as seen from directory: unchanged when it is absolute or no directory is given.
QString in_directory(const QString& name, const QString& directory) {
    if (directory.isEmpty() || name.startsWith(QLatin1Char('/')))
        return name;
    return directory + QLatin1Char('/') + name;
}

} // namespace

QString usage_text() {
    return QCoreApplication::translate(
        "CommandLine", "Usage is \"zandrik [/i inifile] [[/f fromname] user@host [tty#]]\"");
}

QString join_arguments(const QStringList& arguments) { return arguments.join(QLatin1Char(' ')); }

namespace {

// What reading one option came to.
enum class OptionRead {
    Next, // go on with the next item
    Stop, // the line ended where a value was due: reading stops, start-up goes on
    Fail, // start-up ends
};

// The rest of the line names a file that is there (not a folder): it is
// the target file even when it begins with "/" like an option.
bool names_existing_file(const QString& rest, const QString& directory) {
    const QFileInfo file(in_directory(chop_trailing(rest), directory));
    return file.exists() && !file.isDir();
}

// The first item that is not an option: the rest of the line is the
// target (options after it are part of it) or the name of a target file.
bool read_target(const QString& rest, CommandLine& line, const QString& directory) {
    QString target = rest;
    const QString name = chop_trailing(rest);
    if (!rest.contains(QLatin1Char('@')) &&
        !read_target_file(name, in_directory(name, directory), target))
        return false;
    line.command_line_target = chop_trailing(target);
    parse_target(line);
    return true;
}

// /f name: up to the next blank or "/". A refused name is dropped, but the
// rest of the line still counts: the user gets the talk, under the usual
// from-name.
void read_from_name(const QString& text, qsizetype& pos, CommandLine& line) {
    skip_blanks(text, pos);
    const QString name = take_run(text, pos, true);
    if (name.contains(QLatin1Char('@')))
        warn(QCoreApplication::translate("CommandLine",
                                         "The character '@' is not allowed in 'From' names.  "
                                         "Ignoring command line options."));
    else if (fits_room(name, FROM_NAME_ROOM,
                       QCoreApplication::translate("CommandLine", "'From' name"),
                       QStringLiteral("/f")))
        line.from_name = name;
}

// /i file: a path is the directory's; a bare name stays the settings folder's.
OptionRead read_ini_file(const QString& text, qsizetype& pos, CommandLine& line,
                         const QString& directory) {
    skip_blanks(text, pos);
    if (pos >= text.size())
        return OptionRead::Stop;
    const QString name = take_run(text, pos, false);
    if (fits_room(name, INI_FILE_ROOM,
                  QCoreApplication::translate("CommandLine", "settings file name"),
                  QStringLiteral("/i")))
        line.ini_file = complete_ini_path(name) == name ? in_directory(name, directory) : name;
    return OptionRead::Next;
}

// /v level.
OptionRead read_log_level(const QString& text, qsizetype& pos, CommandLine& line) {
    skip_blanks(text, pos);
    if (pos >= text.size())
        return OptionRead::Stop;
    line.log_level = leading_integer(take_run(text, pos, false));
    return OptionRead::Next;
}

// /l file and /ln file (which asks for the log to be emptied at start).
OptionRead read_log_file(const QString& text, qsizetype& pos, CommandLine& line) {
    if (pos < text.size() && lower_ascii(text.at(pos)) == u'n') {
        line.clear_log = true;
        ++pos;
    }
    skip_blanks(text, pos);
    if (pos >= text.size())
        return OptionRead::Stop;
    const QString name = take_run(text, pos, false);
    if (fits_room(name, LOG_FILE_ROOM, QCoreApplication::translate("CommandLine", "log file name"),
                  QStringLiteral("/l")))
        line.log_file = name;
    return OptionRead::Next;
}

// The option whose letter is at pos (just after its "/").
OptionRead read_option(const QString& text, qsizetype& pos, CommandLine& line,
                       const QString& directory) {
    const QString letter = take_letter(text, pos);
    switch (letter.size() == 1 ? lower_ascii(letter.at(0)) : u'\0') {
    case u'f':
        read_from_name(text, pos, line);
        return OptionRead::Next;
    case u'i':
        return read_ini_file(text, pos, line, directory);
    case u'v':
        return read_log_level(text, pos, line);
    case u'l':
        return read_log_file(text, pos, line);
    default:
        warn(QCoreApplication::translate("CommandLine", "Unknown option : /%1\n%2")
                 .arg(letter, usage_text()));
        return OptionRead::Fail;
    }
}

} // namespace

bool read_command_line(const QString& text, CommandLine& line, const QString& directory) {
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (is_blank_or_tab(text.at(pos))) {
            ++pos;
            continue;
        }
        const QString rest = text.mid(pos);
        if (text.at(pos) != QLatin1Char('/') || names_existing_file(rest, directory))
            return read_target(rest, line, directory);
        ++pos;
        switch (read_option(text, pos, line, directory)) {
        case OptionRead::Next:
            break;
        case OptionRead::Stop:
            return true;
        case OptionRead::Fail:
            return false;
        }
    }
    return true;
}

bool parse_target(CommandLine& line) {
    line.target_parsed = false;
    line.cmd_user.clear();
    line.cmd_host.clear();
    line.cmd_tty.clear();

    const QString& target = line.command_line_target;
    const qsizetype at = target.indexOf(QLatin1Char('@'));
    if (at < 0) {
        warn(QCoreApplication::translate(
            "CommandLine",
            "If you use a command-line username, it must be of the format <user>@<host>!"));
        return false;
    }
    const QString user = target.left(at);
    if (user.isEmpty()) {
        warn(QCoreApplication::translate(
                 "CommandLine", "Command Line: Must include a username before the '@' sign!\n%1")
                 .arg(usage_text()));
        return false;
    }
    QString host;
    QString tty;
    const qsizetype blank = target.lastIndexOf(QLatin1Char(' '));
    if (blank < 0) {
        host = target.mid(at + 1);
    } else {
        tty = target.mid(blank + 1);
        // A blank before the "@" leaves no host between the two.
        host = blank > at ? target.mid(at + 1, blank - at - 1) : QString();
        line.command_line_target.truncate(blank);
    }
    if (host.isEmpty()) {
        warn(QCoreApplication::translate("CommandLine",
                                         "Must include a hostname after the '@' sign!\n%1")
                 .arg(usage_text()));
        return false;
    }
    line.cmd_user = user;
    line.cmd_host = host;
    line.cmd_tty = tty;
    line.target_parsed = true;
    return true;
}

QString config_directory() { return profile_directory(); }

QString complete_ini_path(const QString& name) { return complete_profile_path(name); }

QString default_log_path() {
    return state_home() + QStringLiteral("/zandrik/zandrik.log");
}

} // namespace zk

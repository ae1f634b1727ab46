// The autostart entry follows the desktop entry rules: the program path and
// the settings file are quoted in Exec so a path with blanks, quotes or
// percent signs still names that one file. The entry is written whole
// beside the file it replaces and renamed over it, so a crash leaves the old
// entry or the new one, never half of one, and a link is followed only when
// it and its file are the user's.
#include "autostart_entry.h"

#include "config/settings.h"
#include "platform/profile_file.h"
#include "platform/regular_file.h"
#include "platform/xdg_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace zk {

namespace {

const QString entry_name = QStringLiteral("zandrik.desktop");

// A program path as one quoted Exec argument.
QString quoted_exec_argument(const QString& program) {
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    // The file's own escapes: a backslash in a value is written twice.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + quoted + u'"';
}

// Whether a key of the entry's text says it must not run.
bool switched_off(const QString& text) {
    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line == QStringLiteral("Hidden=true") ||
            line == QStringLiteral("X-GNOME-Autostart-enabled=false"))
            return true;
    }
    return false;
}

// The value of the entry's Exec key, or nullopt.
std::optional<QString> exec_value(const QString& text) {
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    return std::nullopt;
}

// The absolute path a settings file's name stands for: the session starts
// the program in another folder.
QString absolute_settings_path(const QString& name) {
    return QFileInfo(complete_profile_path(name)).absoluteFilePath();
}

// The settings file a program's arguments start: the one after "/i", or
// the default one.
QString started_settings_file(const QStringList& arguments) {
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i].compare(QStringLiteral("/i"), Qt::CaseInsensitive) == 0)
            return absolute_settings_path(arguments[i + 1]);
    return absolute_settings_path(default_ini_file());
}

} // namespace

AutostartEntry::AutostartEntry(QString folder, QString program, QString settings_file)
    : path_(QDir(folder).filePath(entry_name)), program_(std::move(program)) {
    if (program_.isEmpty() && QCoreApplication::instance())
        program_ = QCoreApplication::applicationFilePath();
    settings_file_ = absolute_settings_path(settings_file.isEmpty() ? ini_file : settings_file);
}

QString AutostartEntry::default_folder() {
    return config_home() + QStringLiteral("/autostart");
}

QString AutostartEntry::entry_text(const QString& program, const QString& settings_file) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Zandrik\n"
                          "Comment=Answer talk requests from the start of the session\n"
                          "Exec=%1\n"
                          "Icon=zandrik\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoted_exec_argument(program) + QStringLiteral(" /i ") +
             quoted_exec_argument(settings_file));
}

std::optional<QStringList> AutostartEntry::exec_arguments(const QString& value) {
    // The file's own escapes first.
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        const QChar next = value[++i];
        if (next == u's')
            text += u' ';
        else if (next == u'n')
            text += u'\n';
        else if (next == u't')
            text += u'\t';
        else if (next == u'r')
            text += u'\r';
        else
            text += next; // "\\" and "\;"
    }
    // Then the Exec key's quoting.
    QStringList arguments;
    QString current;
    bool in_argument = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            in_argument = true;
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt; // no closing quote
                if (text[i] == u'"')
                    break;
                // \" \` \$ \\ and %% each stand for their second character.
                const bool pair = i + 1 < text.size() &&
                                  (text[i] == u'\\' || (text[i] == u'%' && text[i + 1] == u'%'));
                if (pair)
                    ++i;
                current += text[i];
            }
        } else if (c == u' ' || c == u'\t') {
            if (in_argument)
                arguments << current;
            current.clear();
            in_argument = false;
        } else if (c == u'%' && i + 1 < text.size() && text[i + 1] == u'%') {
            current += u'%';
            in_argument = true;
            ++i;
        } else {
            current += c;
            in_argument = true;
        }
    }
    if (in_argument)
        arguments << current;
    return arguments;
}

bool AutostartEntry::enabled() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.read(64 * 1024));
    if (switched_off(text))
        return false;
    const std::optional<QString> exec = exec_value(text);
    const std::optional<QStringList> arguments = exec ? exec_arguments(*exec) : std::nullopt;
    return arguments && !arguments->isEmpty() && started_settings_file(*arguments) == settings_file_;
}

bool AutostartEntry::enable() {
    // A line break or other control character cannot stand in the entry.
    for (const QString* value : {&program_, &settings_file_})
        for (const QChar c : *value)
            if (c.category() == QChar::Other_Control)
                return false;
    if (program_.isEmpty() || !QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    return write_whole_file(path_, entry_text(program_, settings_file_).toUtf8());
}

bool AutostartEntry::disable() {
    return !QFileInfo::exists(path_) || QFile::remove(path_);
}

} // namespace zk

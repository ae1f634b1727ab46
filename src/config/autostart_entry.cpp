// The autostart entry follows the desktop entry rules: the program path is
// quoted in Exec so a path with blanks, quotes or percent signs still
// names that one program. The entry is written through a save file, so a
// crash leaves the old entry or the new one, never half of one.
#include "autostart_entry.h"

#include "platform/regular_file.h"
#include "platform/xdg_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

} // namespace

AutostartEntry::AutostartEntry(QString folder, QString program)
    : path_(QDir(folder).filePath(entry_name)), program_(std::move(program)) {
    if (program_.isEmpty() && QCoreApplication::instance())
        program_ = QCoreApplication::applicationFilePath();
}

QString AutostartEntry::default_folder() {
    return config_home() + QStringLiteral("/autostart");
}

QString AutostartEntry::entry_text(const QString& program) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Zandrik\n"
                          "Comment=Answer talk requests from the start of the session\n"
                          "Exec=%1\n"
                          "Icon=zandrik\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoted_exec_argument(program));
}

bool AutostartEntry::enabled() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !switched_off(QString::fromUtf8(file.read(64 * 1024)));
}

bool AutostartEntry::enable() {
    // A line break or other control character cannot stand in the entry.
    for (const QChar c : std::as_const(program_))
        if (c.category() == QChar::Other_Control)
            return false;
    if (program_.isEmpty() || !QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = entry_text(program_).toUtf8();
    return commit_whole(file, text);
}

bool AutostartEntry::disable() {
    return !QFileInfo::exists(path_) || QFile::remove(path_);
}

} // namespace zk

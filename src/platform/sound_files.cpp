// The ring-sound file lookup: the folders shipped sounds live in, a
// setting's file among them, the sounds built into the program.
#include "sound_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zk {

namespace {

// A file in directory whose name matches, exactly or else ignoring case.
QString file_in_directory(const QString& directory, const QString& name) {
    // QDir takes an empty path as the current directory, so without this check an empty entry
    // would search wherever the program was started.
    if (directory.isEmpty())
        return {};
    // The exact spelling is tried first, so "ding.wav" wins over a "Ding.wav" beside it and the
    // folder is listed only when needed.
    const QFileInfo exact(QDir(directory), name);
    if (exact.isFile())
        return exact.absoluteFilePath();
    const QDir dir(directory);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Readable);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(entry);
    return {};
}

// A sound built into the program, copied out to the cache folder because
// libcanberra plays files, not resources.
QString built_in_sound_file(const QString& name) {
    // The lookup returns the resource's own spelling, so "DING.WAV" and "ding.wav" share one copy
    // in the cache.
    const QString resource = file_in_directory(QStringLiteral(":/sounds"), name);
    if (resource.isEmpty())
        return {};
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
        QStringLiteral("/zandrik/sounds");
    if (!QDir().mkpath(cache))
        return {};
    const QString target = cache + QLatin1Char('/') + QFileInfo(resource).fileName();
    QFile source(resource);
    // A target not there yet has size 0 and falls through to the copy, as does one whose length
    // differs from the resource's.
    if (QFileInfo(target).size() == source.size())
        return target;
    // QFile::copy never overwrites, so a stale copy has to go first or the copy would fail.
    QFile::remove(target);
    return source.copy(target) ? target : QString();
}

} // namespace

QStringList sound_search_dirs() {
    // applicationDirPath() needs an application object; without one the list holds just the data
    // folders.
    const QString app_dir = QCoreApplication::instance()
                                ? QCoreApplication::applicationDirPath()
                                : QString();
    QStringList directories;
    if (!app_dir.isEmpty()) {
        directories << app_dir + QStringLiteral("/sounds") << app_dir
                    << QDir::cleanPath(app_dir + QStringLiteral("/../share/zandrik/sounds"));
    }
    const QStringList data_dirs =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& data : data_dirs)
        directories << data + QStringLiteral("/zandrik/sounds");
    // The first of equal entries stays, which keeps the search order. This compares strings, hence
    // cleanPath above: from /usr/bin the "/../share" form becomes /usr/share/zandrik/sounds, which
    // a data folder may also give.
    directories.removeDuplicates();
    return directories;
}

QString find_sound_file_in(const QString& name, const QStringList& directories) {
    QString wanted = name.trimmed();
    wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (wanted.isEmpty())
        return {};
    if (wanted.contains(QLatin1Char('/'))) {
        const QFileInfo path(wanted);
        if (path.isFile())
            return path.absoluteFilePath();
        // "C:\sounds\ding.wav" has become "C:/sounds/ding.wav" by now and leaves "ding.wav"; a
        // path ending in a slash leaves nothing to look up.
        wanted = wanted.mid(wanted.lastIndexOf(QLatin1Char('/')) + 1);
        if (wanted.isEmpty())
            return {};
    }
    // The first folder with a match wins, so a file on disk takes precedence over a built-in sound
    // of the same name.
    for (const QString& directory : directories) {
        const QString found = file_in_directory(directory, wanted);
        if (!found.isEmpty())
            return found;
    }
    return built_in_sound_file(wanted);
}

QStringList shipped_sound_names() {
    QStringList directories = sound_search_dirs();
    directories << QStringLiteral(":/sounds");
    QStringList names;
    for (const QString& directory : directories) {
        const QStringList found = QDir(directory).entryList({QStringLiteral("*.wav")},
                                                            QDir::Files | QDir::Readable);
        for (const QString& name : found) {
            // Names differing only in case count as one, because the lookup could not tell them
            // apart; the spelling found first is kept.
            bool known = false;
            for (const QString& earlier : names)
                known = known || earlier.compare(name, Qt::CaseInsensitive) == 0;
            if (!known)
                names << name;
        }
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString find_sound_file(const QString& name) { return find_sound_file_in(name, sound_search_dirs()); }

} // namespace zk

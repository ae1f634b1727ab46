/*
 * Settles on one language from the system's wanted list, then loads the program's texts and, where
 * present, Qt's in that language. install_translations gives choose_translation a callback that
 * looks for the .qm file in each of translation_dirs() and notes the folder, so the load uses the
 * very file that was found. The application object must exist first: without it there are no
 * folders to search and nothing is loaded.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zk {

namespace {

constexpr int parent_levels_searched = 4;

// "de-DE" and "de_DE.UTF-8" alike as "de_DE".
QString file_language(QString name) {
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const qsizetype cut = name.indexOf(QLatin1Char('.'));
    if (cut >= 0)
        name.truncate(cut);
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    if (at >= 0)
        name.truncate(at);
    return name;
}

bool is_source_language(const QString& language) {
    // The underscore in "en_" keeps longer codes such as "enm" from passing as English.
    return language == QLatin1String("C") || language == QLatin1String("POSIX") ||
           language == QLatin1String("en") || language.startsWith(QLatin1String("en_"));
}

} // namespace

QString choose_translation(const QStringList& wanted,
                           const std::function<bool(const QString&)>& available) {
    // Each wanted language is tried in full and then bare before the next one. For "fr-CA", "de"
    // with only "fr" and "de" available the answer is "fr"; for "en-GB", "de" it is empty, as
    // English ends the search.
    for (const QString& name : wanted) {
        const QString language = file_language(name);
        if (language.isEmpty())
            continue;
        if (is_source_language(language))
            return {};
        if (available(language))
            return language;
        const QString bare = language.section(QLatin1Char('_'), 0, 0);
        if (bare != language && available(bare))
            return bare;
    }
    return {};
}

QStringList translation_dirs() {
    QStringList dirs;
    if (!QCoreApplication::instance())
        return dirs;
    const QString app_dir = QCoreApplication::applicationDirPath();
    dirs << app_dir + QStringLiteral("/translations")
         << QDir::cleanPath(app_dir + QStringLiteral("/../share/zandrik/translations"));
    QDir dir(app_dir);
    // Begins with the parent of the executable's folder and stops early at the root, where cdUp()
    // fails.
    for (int level = 0; level < parent_levels_searched && dir.cdUp(); ++level)
        dirs << dir.filePath(QStringLiteral("translations"));
    return dirs;
}

QString install_translations(const QString& base) {
    const QStringList dirs = translation_dirs();
    QString found_dir;
    const QString language =
        choose_translation(QLocale::system().uiLanguages(), [&](const QString& candidate) {
            for (const QString& dir : dirs) {
                if (QFileInfo::exists(dir + QLatin1Char('/') + base + QLatin1Char('_') + candidate +
                                      QStringLiteral(".qm"))) {
                    found_dir = dir;
                    return true;
                }
            }
            return false;
        });
    if (language.isEmpty())
        return {};
    // Installing does not pass ownership, so the application is made the parent and the translator
    // lives as long as it does.
    auto* own = new QTranslator(QCoreApplication::instance());
    if (!own->load(base + QLatin1Char('_') + language, found_dir)) {
        delete own;
        return {};
    }
    QCoreApplication::installTranslator(own);
    // Qt's own texts (the standard buttons, the file dialog), when Debian's
    // translations of them are there.
    auto* qt = new QTranslator(QCoreApplication::instance());
    // The full name is tried before the bare one, "qtbase_de_DE" and then "qtbase_de". Failing
    // both leaves the program's own translation installed and the result unchanged.
    if (qt->load(QStringLiteral("qtbase_") + language,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        qt->load(QStringLiteral("qtbase_") + language.section(QLatin1Char('_'), 0, 0),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return language;
}

} // namespace zk

/*
 * Installs the program's own translation for the system language and, only once that is found,
 * Qt's matching one; without the first, Qt's texts stay untranslated too.
 */
#include "setup_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zk {

namespace {

// English is the source language: wanted first, nothing is loaded.
bool english_first() {
    const QStringList wanted = QLocale::system().uiLanguages();
    // Only the first wanted language counts: "en-GB" before "de" loads nothing, while "de" before
    // "en-GB" goes on to look for a translation.
    return wanted.isEmpty() || wanted.constFirst().startsWith(QLatin1String("en")) ||
           wanted.constFirst() == QLatin1String("C");
}

} // namespace

void install_setup_translations() {
    if (english_first())
        return;
    // Needs the application object to exist already, as do the translators' parent and their
    // installation.
    const QString app_dir = QCoreApplication::applicationDirPath();
    auto* own = new QTranslator(QCoreApplication::instance());
    const QLocale locale = QLocale::system();
    if (!own->load(locale, QStringLiteral("zandrik"), QStringLiteral("_"),
                   app_dir + QStringLiteral("/translations")) &&
        !own->load(locale, QStringLiteral("zandrik"), QStringLiteral("_"),
                   app_dir + QStringLiteral("/../share/zandrik/translations"))) {
        delete own;
        return;
    }
    QCoreApplication::installTranslator(own);
    // Optional: if this load fails, the program's own translation stays installed.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

} // namespace zk

// The program's texts in the desktop's language: the program's own
// translation and Qt's for its standard dialogs, loaded into the
// application before any window is made. English is the source language,
// so with no translation (or English wanted first) nothing is loaded.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace zk {

// The first of the wanted languages (most wanted first, as
// QLocale::uiLanguages gives them: "de-DE", "de", "en-GB", "C") that has a
// translation, as the name its file carries ("de_DE" or "de"); empty when an
// English one or none of them comes first.
QString choose_translation(const QStringList& wanted,
                           const std::function<bool(const QString&)>& available);

// The folders a translation of the program is looked for in, in order:
// "translations" beside the executable (the build tree), the installed
// <prefix>/share/zandrik/translations, and the build tree above a test.
QStringList translation_dirs();

// Loads the translation of the desktop's language (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG) for the program (files base_<language>.qm) and Qt's
// own, and installs them. Returns the language loaded, or empty.
QString install_translations(const QString& base = QStringLiteral("zandrik"));

} // namespace zk

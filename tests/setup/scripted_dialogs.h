// Scripted answers for the installer's dialogs, with a record of each
// dialog shown. An answer runs when its dialog opens, so a test can change
// files while the dialog "waits"; a dialog with no answer left is cancelled.
#pragma once

#include "setup/setup_dialogs.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace zk::test {

class ScriptedDialogs : public SetupDialogs {
public:
    // Given the default text; the text entered, or nullopt for Cancel.
    QList<std::function<std::optional<QString>(const QString&)>> directory_answers;
    // true for OK.
    QList<std::function<bool()>> bad_directory_answers;
    // "101", "106", "107 <name>", "108", "105", "refused", in order.
    QStringList shown;
    // The default text each directory dialog opened with.
    QStringList directory_defaults;

    std::optional<QString> ask_directory(const QString& default_text) override {
        shown << QStringLiteral("101");
        directory_defaults << default_text;
        if (directory_answers.isEmpty())
            return std::nullopt;
        return directory_answers.takeFirst()(default_text);
    }
    bool ask_bad_directory() override {
        shown << QStringLiteral("106");
        return !bad_directory_answers.isEmpty() && bad_directory_answers.takeFirst()();
    }
    void show_missing_file(const QString& name) override {
        shown << QStringLiteral("107 ") + name;
    }
    void show_finished() override { shown << QStringLiteral("108"); }
    void show_failed() override { shown << QStringLiteral("105"); }
    void show_unknown_version() override { shown << QStringLiteral("refused"); }
};

// Answers that take the default text, enter a text, or cancel.
inline std::optional<QString> take_default(const QString& text) {
    return text;
}
inline std::function<std::optional<QString>(const QString&)> enter(const QString& text) {
    return [text](const QString&) { return std::optional<QString>(text); };
}
inline std::optional<QString> cancel(const QString&) {
    return std::nullopt;
}

} // namespace zk::test

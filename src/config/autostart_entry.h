// The "Start when I log in" option: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/zandrik.desktop, that starts the program with
// a settings file ("/i") when the user's desktop session begins. The option
// is on while the entry exists, would run, and starts that settings file.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zk {

class AutostartEntry {
public:
    // The entry in a folder (the user's autostart folder by default),
    // starting program (this one by default) with settings_file (the one in
    // use by default).
    explicit AutostartEntry(QString folder = default_folder(), QString program = QString(),
                            QString settings_file = QString());

    // $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset).
    static QString default_folder();
    // The file's text for a program path and a settings file: each quoted
    // as one argument of the Exec key.
    static QString entry_text(const QString& program, const QString& settings_file);
    // The arguments an Exec value stands for, by the desktop entry rules
    // (the file's escapes, then quoting); nullopt when it cannot be read.
    static std::optional<QStringList> exec_arguments(const QString& value);

    // True when the entry exists, the desktop would run it, and it starts
    // this settings file (no "/i" starts the default one).
    bool enabled() const;
    // Writes the entry whole (atomically), making the folder if need be.
    bool enable();
    // Removes the entry; true when none is left.
    bool disable();

    const QString& path() const { return path_; }

private:
    QString path_;
    QString program_;
    QString settings_file_; // absolute
};

} // namespace zk

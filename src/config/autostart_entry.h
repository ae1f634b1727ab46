// The "Start when I log in" option: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/zandrik.desktop, that starts the program when
// the user's desktop session begins. Its presence is the setting.
#pragma once

#include <QString>

namespace zk {

class AutostartEntry {
public:
    // The entry in a folder (the user's autostart folder by default), starting program.
    explicit AutostartEntry(QString folder = default_folder(), QString program = QString());

    // $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset).
    static QString default_folder();
    // The file's text for a program path: quoted for the Exec key.
    static QString entry_text(const QString& program);

    // True when the entry exists and the desktop would run it.
    bool enabled() const;
    // Writes the entry whole (atomically), making the folder if need be.
    bool enable();
    // Removes the entry; true when none is left.
    bool disable();

    const QString& path() const { return path_; }

private:
    QString path_;
    QString program_;
};

} // namespace zk

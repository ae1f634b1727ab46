// The installer's dialogs as its install steps see them.
//
// The program shows real dialogs over its frame window; tests install
// scripted answers.
#pragma once

#include <QString>
#include <optional>

namespace zk {

class SetupDialogs {
public:
    virtual ~SetupDialogs() = default;
    // The installation directory dialog; the entered text, nullopt on Cancel.
    virtual std::optional<QString> ask_directory(const QString& default_text) = 0;
    // "Bad target directory!"; true for OK (try again), false for Cancel.
    virtual bool ask_bad_directory() = 0;
    // "Couldn't read file!" naming the file.
    virtual void show_missing_file(const QString& name) = 0;
    // "Zandrik Setup Finished!".
    virtual void show_finished() = 0;
    // "Installation Failed!".
    virtual void show_failed() = 0;
    // The box for a platform version the installer refuses.
    virtual void show_unknown_version() = 0;
};

// The refusal text, shown before any window opens.
inline constexpr const char* unknown_version_text = QT_TRANSLATE_NOOP(
    "SetupDialogs", "Unknown Windows version!  Unable to proceed with installation...");

} // namespace zk

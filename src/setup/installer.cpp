// The install steps, from the directory dialog to the last file.
#include "setup/installer.h"

#include "setup/copy_file.h"
#include "setup/setup_dialogs.h"
#include "setup/setup_files.h"
#include "setup/setup_platform.h"

#include <QDir>
#include <cerrno>

namespace zk {
namespace {

// The entered text as a path: a leading "~" means the home directory, and
// one trailing slash (or backslash) goes.
QString make_install_dir(const QString& text) {
    QString path = text;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

} // namespace

Installer::Installer(SetupPlatform& platform, SetupDialogs& dialogs)
    : platform_(platform), dialogs_(dialogs) {}

bool Installer::choose_file_set() {
    const FileSet set = zk::choose_file_set(platform_.get_version(), platform_.get_win_flags());
    if (set == FileSet::refused) {
        dialogs_.show_unknown_version();
        return false;
    }
    use_16bit_files_ = set == FileSet::bits16;
    return true;
}

bool Installer::run_install() {
    if (!ask_and_make_directory())
        return fail();
    if (!install_set())
        return fail();
    dialogs_.show_finished();
    return true;
}

bool Installer::ask_and_make_directory() {
    for (;;) {
        const std::optional<QString> text = dialogs_.ask_directory(platform_.default_directory());
        if (!text)
            return false;
        install_dir_ = make_install_dir(*text);
        // Any outcome but a missing path goes on: an existing directory is
        // fine, and one that is not writable shows up when a file is copied.
        if (make_directory(install_dir_) != ENOENT)
            return true;
        if (!dialogs_.ask_bad_directory())
            return false;
    }
}

bool Installer::install_set() {
    const QStringList files =
        files_of_set(use_16bit_files_ ? FileSet::bits16 : FileSet::bits32);
    for (const QString& name : files) {
        if (!install_file(name))
            return false;
    }
    if (!use_16bit_files_ || platform_.find_file(ctl3d_name).isEmpty())
        return true;
    install_dir_ = platform_.system_directory();
    return install_file(ctl3d_name);
}

bool Installer::install_file(const QString& name) {
    // A file the search does not find cannot be opened for reading.
    const QString source = platform_.find_file(name);
    const QString destination = install_dir_ + QLatin1Char('/') + name;
    const CopyResult result =
        source.isEmpty() ? COPY_SOURCE_UNREADABLE : copy_file(source, destination, true);
    if (result == COPY_DONE)
        return true;
    if (result == COPY_SOURCE_UNREADABLE) {
        dialogs_.show_missing_file(name);
        return false;
    }
    if (result != COPY_TARGET_NOT_CREATED)
        return false;
    // A target that cannot be created may be mended while the dialog waits.
    for (;;) {
        if (!dialogs_.ask_bad_directory())
            return false;
        if (copy_file(source, destination, true) == COPY_DONE)
            return true;
    }
}

bool Installer::fail() {
    dialogs_.show_failed();
    return false;
}

} // namespace zk

// The installer's steps: choosing the file set, asking for the directory,
// making it, and installing each file with its retries and reports.
#pragma once

#include "setup/file_set.h"

#include <QString>

namespace zk {

class SetupDialogs;
class SetupPlatform;

class Installer {
public:
    Installer(SetupPlatform& platform, SetupDialogs& dialogs);

    // Decides the file set from the platform's version; false, after the
    // refusal box, when the version is refused.
    bool choose_file_set();
    bool use_16bit_files() const { return use_16bit_files_; }

    // Asks for the directory and installs the set; true after the finished
    // dialog, false after the failure dialog.
    bool run_install();

    // Installs one file into install_dir, with its dialogs; true on success.
    bool install_file(const QString& name);

    QString install_dir() const { return install_dir_; }

private:
    // Asks until a directory is made or found; false on Cancel.
    bool ask_and_make_directory();
    // Copies every file of the chosen set; false at the first failure.
    bool install_set();
    // Shows the failure dialog; always false.
    bool fail();

    SetupPlatform& platform_;
    SetupDialogs& dialogs_;
    bool use_16bit_files_ = false;
    QString install_dir_;
};

} // namespace zk

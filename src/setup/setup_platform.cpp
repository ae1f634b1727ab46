// The installer's platform layer on Linux.
#include "setup/setup_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zk {

SetupPlatform::SetupPlatform()
    // Window system 3.10 on disk system 5.0 with the NT flag: the form a
    // 16-bit program sees on NT, which picks the 32-bit files.
    : version_(make_version(3, 10, 0x0500)), win_flags_(WF_WINNT),
      system_directory_(QDir::homePath() + QStringLiteral("/.local/lib")),
      default_directory_(QDir::homePath() + QStringLiteral("/zandrik/")) {
    search_path_ << QDir::currentPath();
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath();
        if (!beside.isEmpty() && QDir(beside) != QDir(search_path_.first()))
            search_path_ << beside;
    }
}

void SetupPlatform::set_version(quint32 version, quint32 win_flags) {
    version_ = version;
    win_flags_ = win_flags;
}

QString SetupPlatform::find_file(const QString& name) const {
    for (const QString& directory : search_path_) {
        const QFileInfo candidate(QDir(directory), name);
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return QString();
}

} // namespace zk

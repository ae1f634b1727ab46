// The child that mounts the small filesystem and runs the step.
#include "support/small_disk.h"

#include <QFile>
#include <QTemporaryDir>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zk::test {

// Forks a child that mounts a 64 KiB tmpfs over a temporary folder, fills it and runs act there,
// while the parent collects the answer through a pipe. Only the returned bytes come back: changes
// act makes to variables stay in the child's copy of memory. The result is nullopt when the setup
// fails or the child does not exit with 0.
std::optional<QByteArray> SmallDisk::run(qsizetype filler,
                                         const std::function<QByteArray(const QString&)>& act) {
    QTemporaryDir dir;
    int out[2];
    if (!dir.isValid() || ::pipe(out) != 0)
        return std::nullopt;
    const QByteArray folder = QFile::encodeName(dir.path());
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    // The child leaves through _exit, which skips destructors, so its copy of dir does not remove
    // the folder the parent still owns.
    if (child == 0) {
        ::close(out[0]);
        // The mount stays in the child's namespace and goes with it.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(77);
        QFile fill(dir.filePath(QStringLiteral("filler")));
        if (filler > 0 && fill.open(QIODevice::WriteOnly)) {
            // A filler larger than the space left is cut short by the full disk, and that is
            // accepted.
            fill.write(QByteArray(filler, 'f'));
            fill.close();
        }
        const QByteArray said = act(dir.path());
        const bool whole = ::write(out[1], said.constData(), static_cast<size_t>(said.size())) ==
                           static_cast<ssize_t>(said.size());
        ::_exit(whole ? 0 : 1);
    }
    ::close(out[1]);
    // Reading comes before waitpid, since a child with more output than the pipe holds would block
    // until someone reads. The loop ends once the child's write end is closed too.
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return said;
}

} // namespace zk::test

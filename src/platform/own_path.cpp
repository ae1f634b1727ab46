// The walk keeps the part of the path already found (no links in it) and a
// stack of names still to go; a link's text is pushed onto that stack, as
// the kernel resolves it.
#include "own_path.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zk {
namespace {

// The kernel's own bound on links in one path.
constexpr int LINK_LIMIT = 40;

// Pushed in reverse, since the walk takes names from the back: /a/./b//c goes in as c, b, a, so a
// comes off first. Empty names and single dots are dropped here, but .. stays, because its parent
// is known only once the names before it are resolved.
void push_names(std::vector<QByteArray>& todo, const QByteArray& text) {
    const QList<QByteArray> names = text.split('/');
    for (auto name = names.crbegin(); name != names.crend(); ++name)
        if (!name->isEmpty() && *name != ".")
            todo.push_back(*name);
}

// Applies to links only: for a regular file at their end resolve_own_path asks for the user's own
// id, and root's is not enough.
bool trusted_owner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

QString system_words(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

OwnPath resolve_own_path(const QString& path) {
    OwnPath out;
    QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) {
        out.error = ENOENT;
        return out;
    }
    // A relative path is anchored at the current folder, so links in that part are walked and
    // judged too.
    if (!name.startsWith('/'))
        name = QFile::encodeName(QDir::currentPath()) + '/' + name;
    std::vector<QByteArray> todo;
    push_names(todo, name);
    QByteArray done; // "" stands for "/"
    struct stat last {};
    // Fills last for a path without names, such as / itself, where the loop never runs.
    if (::lstat("/", &last) != 0) {
        out.error = errno;
        return out;
    }
    int links = 0;
    while (!todo.empty()) {
        const QByteArray part = todo.back();
        todo.pop_back();
        if (part == "..") {
            // /a/b becomes /a, and /a becomes the empty root; at the root lastIndexOf gives -1,
            // which max lifts to 0, so .. stays there. done holds no links, so cutting its text
            // gives the real parent.
            done.truncate(std::max<qsizetype>(done.lastIndexOf('/'), 0));
            if (::lstat(done.isEmpty() ? "/" : done.constData(), &last) != 0) {
                out.error = errno;
                return out;
            }
            continue;
        }
        const QByteArray candidate = done + '/' + part;
        struct stat info {};
        if (::lstat(candidate.constData(), &info) != 0) {
            out.error = errno;
            out.path = QFile::decodeName(candidate);
            if (errno != ENOENT)
                return out;
            // Nothing below a missing name can be looked up, so the names still to go are appended
            // as text, and cleanPath folds any .. among them. The result is where open_own_file
            // would create the file.
            QByteArray rest = candidate;
            for (auto next = todo.crbegin(); next != todo.crend(); ++next)
                rest += '/' + *next;
            out.trust = PathTrust::Missing;
            out.path = QDir::cleanPath(QFile::decodeName(rest));
            out.error = 0;
            return out;
        }
        // A file with names still to go is not refused here; the next lstat below it fails and
        // ends the walk as Failed.
        if (!S_ISLNK(info.st_mode)) {
            done = candidate;
            last = info;
            continue;
        }
        out.through_link = true;
        if (!trusted_owner(info.st_uid)) {
            out.trust = PathTrust::ForeignLink;
            out.path = QFile::decodeName(candidate);
            return out;
        }
        char text[PATH_MAX];
        const ssize_t length = ::readlink(candidate.constData(), text, sizeof text);
        // The 41st link ends the walk, which also stops a loop of links. A text that fills the
        // whole buffer may have been cut short, so it is refused rather than followed to a wrong
        // place.
        if (++links > LINK_LIMIT || length <= 0 || length >= static_cast<ssize_t>(sizeof text)) {
            out.error = length < 0 ? errno : ELOOP;
            out.path = QFile::decodeName(candidate);
            return out;
        }
        const QByteArray target(text, length);
        // An absolute target starts over from the root. A relative one goes on from done, which is
        // still the folder holding the link: rc in /home/u pointing to dot/rc continues as
        // /home/u/dot/rc.
        if (target.startsWith('/'))
            done.clear();
        push_names(todo, target);
    }
    out.path = done.isEmpty() ? QStringLiteral("/") : QFile::decodeName(done);
    // Only regular files are held to this, so a link to a folder or a device such as /dev/null
    // still passes. A file reached without links gets Own whoever owns it.
    if (out.through_link && S_ISREG(last.st_mode) && last.st_uid != ::geteuid()) {
        out.trust = PathTrust::ForeignTarget;
        return out;
    }
    out.trust = PathTrust::Own;
    // open_own_file compares device and inode with the opened descriptor.
    out.device = last.st_dev;
    out.inode = last.st_ino;
    out.mode = last.st_mode;
    return out;
}

QString refusal_words(const OwnPath& resolved) {
    switch (resolved.trust) {
    case PathTrust::Own:
    case PathTrust::Missing:
        return QString();
    case PathTrust::ForeignLink:
        return QStringLiteral("it is reached through a link of another user (%1)")
            .arg(resolved.path);
    case PathTrust::ForeignTarget:
        return QStringLiteral("it is a link to another user's file (%1)").arg(resolved.path);
    case PathTrust::Failed:
        break;
    }
    return system_words(resolved.error);
}

int open_own_file(const QString& path, int flags, mode_t mode, QString* why) {
    const auto fail = [why](int error, const QString& words) {
        if (why)
            *why = words;
        // Set last, so that storing the words cannot change the errno the caller reads.
        errno = error;
        return -1;
    };
    // Made between the walk and the open: walk again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const OwnPath resolved = resolve_own_path(path);
        const QByteArray name = QFile::encodeName(resolved.path);
        if (resolved.trust == PathTrust::ForeignLink || resolved.trust == PathTrust::ForeignTarget)
            return fail(EPERM, refusal_words(resolved));
        if (resolved.trust == PathTrust::Failed)
            return fail(resolved.error, system_words(resolved.error));
        if (resolved.trust == PathTrust::Missing) {
            if (!(flags & O_CREAT))
                return fail(ENOENT, system_words(ENOENT));
            // O_EXCL makes the open fail if anything, even a dangling link, has taken the name
            // since the walk. The first EEXIST leads to a new walk that judges the newcomer; a
            // second one is reported.
            const int fd =
                ::open(name.constData(), flags | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0)
                return fd;
            if (errno == EEXIST && attempt == 0)
                continue;
            return fail(errno, system_words(errno));
        }
        // O_TRUNC waits until the file is known to be the one the walk found.
        const int fd = ::open(name.constData(), (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) |
                                                    O_NOFOLLOW | O_CLOEXEC,
                              mode);
        if (fd < 0)
            return fail(errno, errno == ELOOP ? QStringLiteral("it became a link while opened")
                                              : system_words(errno));
        struct stat info {};
        // Device and inode together identify the file, so a different one put under the same name
        // after the walk is noticed before anything is truncated or written.
        if (::fstat(fd, &info) != 0 || info.st_dev != resolved.device ||
            info.st_ino != resolved.inode) {
            ::close(fd);
            return fail(EAGAIN, QStringLiteral("it was replaced while opened"));
        }
        if ((flags & O_TRUNC) && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
            // Saved first, since close may overwrite errno.
            const int error = errno;
            ::close(fd);
            return fail(error, system_words(error));
        }
        return fd;
    }
    return fail(EEXIST, system_words(EEXIST));
}

} // namespace zk

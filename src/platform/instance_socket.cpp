// The hand-over socket's place and the second instance's one-shot,
// blocking sender: poll() on a plain socket, no event loop.
#include "instance_socket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {

namespace handover_socket {
namespace {

const sockaddr* as_sockaddr(const sockaddr_un& addr) { return reinterpret_cast<const sockaddr*>(&addr); }

} // namespace

QString runtime_directory() {
    const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return dir.startsWith(QLatin1Char('/')) ? dir : QString();
}

QString fallback_directory() { return QStringLiteral("/tmp/zandrik-%1").arg(geteuid()); }

bool make_address(const QString& path, sockaddr_un& addr) {
    const QByteArray name = QFile::encodeName(path);
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    return true;
}

int new_socket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

int connect_socket(int fd, const sockaddr_un& addr) {
    for (;;) {
        if (::connect(fd, as_sockaddr(addr), sizeof addr) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

bool peer_is_own_user(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    return cred.uid == geteuid();
}

} // namespace handover_socket

namespace {

// Milliseconds left until deadline, for poll().
int remaining_ms(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX));
}

// What a wait for the other instance came to.
enum class Waited { Ready, TimedOut, Cancelled };

// How long the second instance may wait, and what cuts the wait short: a
// readable cancel_fd (the signal pipe of Ctrl-C and SIGTERM), if any.
struct WaitLimit {
    QDeadlineTimer deadline;
    int cancel_fd = -1;
};

// True when limit's cancel descriptor has something to read.
bool cancelled(const WaitLimit& limit) {
    if (limit.cancel_fd < 0)
        return false;
    pollfd entry{limit.cancel_fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

// Waits until fd reports one of events (or an error), the time runs out,
// or the wait is cancelled; fd -1 only sleeps.
Waited wait_for(int fd, short events, const WaitLimit& limit, int most_ms = INT_MAX) {
    for (;;) {
        pollfd entries[2] = {{fd, events, 0}, {limit.cancel_fd, POLLIN, 0}};
        const int ready =
            ::poll(entries, 2, std::min(most_ms, remaining_ms(limit.deadline)));
        if (ready < 0 && errno == EINTR) {
            if (cancelled(limit))
                return Waited::Cancelled;
            continue;
        }
        if (entries[1].revents != 0)
            return Waited::Cancelled;
        if (ready > 0)
            return Waited::Ready;
        return Waited::TimedOut;
    }
}

// Sends all of data within limit.
Waited send_all(int fd, const QByteArray& data, const WaitLimit& limit) {
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + sent, static_cast<std::size_t>(data.size() - sent),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            if (cancelled(limit))
                return Waited::Cancelled;
        } else if (n < 0 && errno == EAGAIN) {
            if (const Waited w = wait_for(fd, POLLOUT, limit); w != Waited::Ready)
                return w;
        } else {
            return Waited::TimedOut; // the connection broke: no hand-over either way
        }
    }
    return Waited::Ready;
}

// Reads the reply (its first bytes, up to end of stream) within limit.
Waited receive_reply(int fd, const WaitLimit& limit, QByteArray& reply) {
    char buffer[16];
    while (reply.size() < handover_socket::reply_ok.size()) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            reply.append(buffer, n);
        } else if (n < 0 && errno == EINTR) {
            if (cancelled(limit))
                return Waited::Cancelled;
        } else if (n < 0 && errno == EAGAIN) {
            if (const Waited w = wait_for(fd, POLLIN, limit); w != Waited::Ready)
                return w;
        } else {
            break; // end of stream or error
        }
    }
    return Waited::Ready;
}

// Runs the exchange on a connected socket: request out, reply in.
HandOver exchange(int fd, const QByteArray& text, const WaitLimit& limit) {
    if (!handover_socket::peer_is_own_user(fd)) {
        qWarning("Zandrik: the hand-over socket belongs to another user; not handing over.");
        return HandOver::Failed;
    }
    const QByteArray request = QByteArray::number(text.size()) + '\n' + text;
    QByteArray reply;
    Waited waited = send_all(fd, request, limit);
    if (waited == Waited::Ready)
        waited = receive_reply(fd, limit, reply);
    if (waited == Waited::Cancelled)
        return HandOver::Cancelled;
    return reply.startsWith(handover_socket::reply_ok) ? HandOver::Delivered : HandOver::Failed;
}

} // namespace

QString instance_socket_path(const QString& class_name) {
    QString dir = handover_socket::runtime_directory();
    if (dir.isEmpty())
        dir = handover_socket::fallback_directory();
    return dir + QLatin1Char('/') + class_name;
}

bool ensure_private_directory(const QString& path, bool create) {
    const QByteArray name = QFile::encodeName(path);
    if (create) {
        if (::mkdir(name.constData(), 0700) == 0) {
            ::chmod(name.constData(), 0700); // whatever the umask took away
        } else if (errno != EEXIST) {
            qWarning("Zandrik: cannot create %s: %s", name.constData(), std::strerror(errno));
            return false;
        }
    }
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        qWarning("Zandrik: cannot use %s: %s", name.constData(), std::strerror(errno));
        return false;
    }
    const char* problem = nullptr;
    if (!S_ISDIR(info.st_mode))
        problem = "is not a directory";
    else if (info.st_uid != geteuid())
        problem = "belongs to another user";
    else if ((info.st_mode & 077) != 0)
        problem = "is open to other users";
    if (problem) {
        qWarning("Zandrik: %s %s; it is not used for the hand-over between instances.",
                 name.constData(), problem);
        return false;
    }
    return true;
}

HandOver hand_over_to_running_instance(const QString& class_name, const QString& target,
                                       int timeout_ms, int cancel_fd) {
    if (handover_socket::runtime_directory().isEmpty()) {
        const QString dir = handover_socket::fallback_directory();
        struct stat info {};
        if (::lstat(QFile::encodeName(dir).constData(), &info) != 0 ||
            !ensure_private_directory(dir, false))
            return HandOver::NoInstance;
    }
    if (target.size() > HANDOVER_TEXT_ROOM) {
        qWarning("Zandrik: the target is longer than %d characters; not handing it over.",
                 HANDOVER_TEXT_ROOM);
        return HandOver::Failed;
    }
    const QByteArray text = target.toUtf8();
    sockaddr_un addr;
    if (!handover_socket::make_address(instance_socket_path(class_name), addr))
        return HandOver::NoInstance; // no instance can listen there either
    const WaitLimit limit{QDeadlineTimer(std::max(timeout_ms, 0)), cancel_fd};
    const int fd = handover_socket::new_socket();
    if (fd < 0)
        return HandOver::Failed;
    HandOver result = HandOver::Failed;
    for (;;) {
        const int error = handover_socket::connect_socket(fd, addr);
        if (error == 0) {
            result = exchange(fd, text, limit);
            break;
        }
        if (error == ENOENT || error == ECONNREFUSED || error == ENOTDIR) {
            result = HandOver::NoInstance;
            break;
        }
        if (error != EAGAIN || limit.deadline.hasExpired())
            break;
        // Its queue is full: retry shortly.
        if (wait_for(-1, 0, limit, 10) == Waited::Cancelled) {
            result = HandOver::Cancelled;
            break;
        }
    }
    ::close(fd);
    return result;
}

} // namespace zk

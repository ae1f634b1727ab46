// The hand-over socket: the running instance's listener and the second
// instance's one-shot, blocking sender.
//
// The listener binds the socket itself (rather than through QLocalServer) so
// that it can tell a stale socket file from a live one, set the mode before
// anyone can connect, check each caller's credentials before reading a byte,
// and remove only its own socket file when it stops.
#include "instance_handover.h"

#include "timer_service.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zk {
namespace {

// The request's byte count has at most this many digits (12288).
constexpr qsizetype COUNT_DIGITS = 5;
constexpr int LISTEN_BACKLOG = 16;
const QByteArray reply_ok = QByteArrayLiteral("OK\n");

// $XDG_RUNTIME_DIR when it names an absolute directory, else empty.
QString runtime_directory() {
    const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return dir.startsWith(QLatin1Char('/')) ? dir : QString();
}

// The private directory used when there is no runtime directory.
QString fallback_directory() { return QStringLiteral("/tmp/zandrik-%1").arg(geteuid()); }

// Fills addr for path; false when the path does not fit a socket address.
bool make_address(const QString& path, sockaddr_un& addr) {
    const QByteArray name = QFile::encodeName(path);
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    return true;
}

const sockaddr* as_sockaddr(const sockaddr_un& addr) { return reinterpret_cast<const sockaddr*>(&addr); }

// A non-blocking local stream socket, or -1.
int new_socket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// Connects fd to addr; 0 or the error number.
int connect_socket(int fd, const sockaddr_un& addr) {
    for (;;) {
        if (::connect(fd, as_sockaddr(addr), sizeof addr) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

// True when the process at the other end of fd runs as this user.
bool peer_is_own_user(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    return cred.uid == geteuid();
}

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
    while (reply.size() < reply_ok.size()) {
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
    if (!peer_is_own_user(fd)) {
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
    return reply.startsWith(reply_ok) ? HandOver::Delivered : HandOver::Failed;
}

// Removes the socket file at addr when no one listens on it any more.
// False when a live instance listens there or the file may not be removed.
bool remove_stale_socket(const QString& path, const sockaddr_un& addr) {
    struct stat info {};
    if (::lstat(addr.sun_path, &info) != 0)
        return errno == ENOENT; // gone meanwhile: bind again
    if (!S_ISSOCK(info.st_mode)) {
        qWarning("Zandrik: %s is in the way and is not a socket; no hand-over.", qPrintable(path));
        return false;
    }
    const int probe = new_socket();
    if (probe < 0)
        return false;
    const int error = connect_socket(probe, addr);
    ::close(probe);
    if (error == 0 || error == EAGAIN)
        return false; // a running instance answers there
    if (error != ECONNREFUSED) {
        qWarning("Zandrik: cannot check %s: %s", qPrintable(path), std::strerror(error));
        return false;
    }
    if (::unlink(addr.sun_path) != 0 && errno != ENOENT) {
        qWarning("Zandrik: cannot remove the stale socket %s: %s", qPrintable(path),
                 std::strerror(errno));
        return false;
    }
    return true;
}

// The byte count of a request header; -1 unless it is 1 to 5 digits up to the room.
int parse_count(const QByteArray& header) {
    if (header.isEmpty() || header.size() > COUNT_DIGITS)
        return -1;
    int count = 0;
    for (const char c : header) {
        if (c < '0' || c > '9')
            return -1;
        count = count * 10 + (c - '0');
    }
    return count <= HANDOVER_BYTE_ROOM ? count : -1;
}

} // namespace

QString instance_socket_path(const QString& class_name) {
    QString dir = runtime_directory();
    if (dir.isEmpty())
        dir = fallback_directory();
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

InstanceServer::InstanceServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

InstanceServer::~InstanceServer() {
    // Connections still open are closed unanswered; their signals must not
    // reach this half-destroyed object. One of them may be the very socket
    // whose signal is running now (a handler that ends the server), so they
    // are deleted later, not here.
    for (auto& [number, connection] : connections_) {
        if (connection.socket) {
            connection.socket->disconnect(this);
            connection.socket->setParent(nullptr);
            connection.socket->abort();
            connection.socket->deleteLater();
        }
    }
    connections_.clear();
    stop_listening();
}

bool InstanceServer::listen(const QString& class_name) {
    if (listen_fd_ >= 0)
        return false;
    if (runtime_directory().isEmpty() && !ensure_private_directory(fallback_directory(), true))
        return false;
    const QString path = instance_socket_path(class_name);
    sockaddr_un addr;
    if (!make_address(path, addr)) {
        qWarning("Zandrik: the socket path %s is too long; no hand-over.", qPrintable(path));
        return false;
    }
    const int fd = new_socket();
    if (fd < 0)
        return false;
    bool bound = ::bind(fd, as_sockaddr(addr), sizeof addr) == 0;
    if (!bound && errno == EADDRINUSE && remove_stale_socket(path, addr))
        bound = ::bind(fd, as_sockaddr(addr), sizeof addr) == 0;
    if (!bound) {
        if (errno != EADDRINUSE)
            qWarning("Zandrik: cannot bind %s: %s", qPrintable(path), std::strerror(errno));
        ::close(fd);
        return false;
    }
    // Not yet listening, so nobody can connect before the mode is set.
    struct stat info {};
    if (::chmod(addr.sun_path, 0600) != 0 || ::lstat(addr.sun_path, &info) != 0 ||
        ::listen(fd, LISTEN_BACKLOG) != 0) {
        qWarning("Zandrik: cannot listen on %s: %s", qPrintable(path), std::strerror(errno));
        ::unlink(addr.sun_path);
        ::close(fd);
        return false;
    }
    listen_fd_ = fd;
    path_ = path;
    socket_device_ = info.st_dev;
    socket_inode_ = info.st_ino;
    notifier_ = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { accept_connections(); });
    return true;
}

QString InstanceServer::path() const { return path_; }

LRESULT InstanceServer::handle_message(unsigned, WPARAM, LPARAM) { return 0; }

void InstanceServer::handle_timer(unsigned timer_id) {
    if (timer_id == LISTEN_PAUSE_TIMER) {
        kill_timer(this, LISTEN_PAUSE_TIMER);
        if (notifier_)
            notifier_->setEnabled(true);
        return;
    }
    drop_connection(timer_id);
}

void InstanceServer::accept_connections() {
    for (;;) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: the waiting connection would wake us at
                // once again, so listen again only after a pause.
                notifier_->setEnabled(false);
                set_timer(this, LISTEN_PAUSE_TIMER, LISTEN_PAUSE_MS);
            }
            return;
        }
        // Another user's connection is closed before a byte is read.
        if (!peer_is_own_user(fd)) {
            ::close(fd);
            continue;
        }
        adopt_connection(fd);
    }
}

void InstanceServer::adopt_connection(int fd) {
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(static_cast<qintptr>(fd), QLocalSocket::ConnectedState,
                                     QIODevice::ReadWrite)) {
        ::close(fd);
        delete socket;
        return;
    }
    // Never buffer more than a whole request could need.
    socket->setReadBufferSize(HANDOVER_BYTE_ROOM + COUNT_DIGITS + 2);
    const unsigned number = next_number_++;
    if (next_number_ == 0)
        next_number_ = 1;
    connections_[number] = Connection{socket, {}};
    connect(socket, &QLocalSocket::readyRead, this, [this, number] { read_request(number); });
    connect(socket, &QLocalSocket::disconnected, this, [this, number] { drop_connection(number); });
    set_timer(this, number, REQUEST_TIME_LIMIT_MS);
    if (socket->bytesAvailable() > 0)
        read_request(number);
}

void InstanceServer::read_request(unsigned number) {
    auto it = connections_.find(number);
    if (it == connections_.end() || !it->second.socket)
        return;
    Connection& connection = it->second;
    connection.request += connection.socket->read(HANDOVER_BYTE_ROOM + COUNT_DIGITS + 2);
    const QByteArray& request = connection.request;
    const qsizetype newline = request.indexOf('\n');
    if (newline < 0) {
        if (request.size() > COUNT_DIGITS)
            drop_connection(number);
        return;
    }
    const int count = parse_count(request.left(newline));
    const qsizetype received = request.size() - newline - 1;
    if (count < 0 || received > count) {
        drop_connection(number);
        return;
    }
    if (received < count)
        return;
    const QByteArray text = request.mid(newline + 1);
    kill_timer(this, number);
    connection.socket->disconnect(this, nullptr); // later bytes are not read
    connect(connection.socket, &QLocalSocket::disconnected, this,
            [this, number] { drop_connection(number); });
    answer(number, text);
}

void InstanceServer::answer(unsigned number, const QByteArray& text) {
    // The handler may run a nested event loop (a message box) and may even
    // end this server: work on copies and look again afterwards.
    const QPointer<InstanceServer> self(this);
    const Handler handler = handler_;
    if (handler)
        handler(QString::fromUtf8(text));
    if (!self)
        return;
    auto it = connections_.find(number);
    if (it == connections_.end())
        return; // the sender gave up meanwhile
    const QPointer<QLocalSocket> socket = it->second.socket;
    connections_.erase(it);
    if (!socket)
        return;
    socket->disconnect(this);
    socket->write(reply_ok);
    socket->flush();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromServer();
    if (socket && socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
}

void InstanceServer::drop_connection(unsigned number) {
    auto it = connections_.find(number);
    if (it == connections_.end())
        return;
    const QPointer<QLocalSocket> socket = it->second.socket;
    connections_.erase(it);
    kill_timer(this, number);
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void InstanceServer::stop_listening() {
    delete notifier_;
    notifier_ = nullptr;
    if (listen_fd_ >= 0)
        ::close(listen_fd_);
    listen_fd_ = -1;
    if (path_.isEmpty())
        return;
    // Remove the socket file only if it is still ours, not a later instance's.
    const QByteArray name = QFile::encodeName(path_);
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && info.st_dev == socket_device_ &&
        info.st_ino == socket_inode_)
        ::unlink(name.constData());
    path_.clear();
}

HandOver hand_over_to_running_instance(const QString& class_name, const QString& target,
                                       int timeout_ms, int cancel_fd) {
    if (runtime_directory().isEmpty()) {
        const QString dir = fallback_directory();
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
    if (!make_address(instance_socket_path(class_name), addr))
        return HandOver::NoInstance; // no instance can listen there either
    const WaitLimit limit{QDeadlineTimer(std::max(timeout_ms, 0)), cancel_fd};
    const int fd = new_socket();
    if (fd < 0)
        return HandOver::Failed;
    HandOver result = HandOver::Failed;
    for (;;) {
        const int error = connect_socket(fd, addr);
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

// The hand-over socket: the running instance's listener.
//
// The listener binds the socket itself (rather than through QLocalServer) so
// that it can tell a stale socket file from a live one, set the mode before
// anyone can connect, check each caller's credentials before reading a byte,
// and remove only its own socket file when it stops.
#include "instance_handover.h"

#include "platform/timers.h"

#include <QFile>
#include <QLocalSocket>
#include <QStringList>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zk {

using namespace handover_socket;

namespace {

constexpr int LISTEN_BACKLOG = 16;
// The most a connection may send.
constexpr qint64 REQUEST_ROOM = static_cast<qint64>(HANDOVER_REQUEST_ROOM);

const sockaddr* as_sockaddr(const sockaddr_un& addr) { return reinterpret_cast<const sockaddr*>(&addr); }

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

// The byte count of a request header; -1 unless it is 1 to 5 digits up to room.
int parse_count(const QByteArray& header, int room) {
    if (header.isEmpty() || header.size() > HANDOVER_COUNT_DIGITS)
        return -1;
    int count = 0;
    for (const char c : header) {
        if (c < '0' || c > '9')
            return -1;
        count = count * 10 + (c - '0');
    }
    return count <= room ? count : -1;
}

// Splits a command-line request's text into the sender's directory and its
// arguments; false unless the directory is absolute and within its room and
// every argument ends with a NUL within the line's room.
bool split_line(const QByteArray& text, QString& directory, QStringList& arguments) {
    const qsizetype end = text.indexOf('\0');
    if (end <= 0 || text.at(0) != '/' || end >= HANDOVER_DIRECTORY_ROOM)
        return false;
    const qsizetype line_size = text.size() - end - 1;
    if (line_size > HANDOVER_LINE_ROOM || (line_size > 0 && !text.endsWith('\0')))
        return false;
    directory = QFile::decodeName(text.left(end));
    for (qsizetype at = end + 1; at < text.size();) {
        const qsizetype next = text.indexOf('\0', at);
        arguments.append(QString::fromLocal8Bit(text.mid(at, next - at)));
        at = next + 1;
    }
    return true;
}

} // namespace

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
    if (!runtime_directory()) {
        char fallback[HANDOVER_PATH_ROOM];
        if (!fallback_directory(fallback, sizeof fallback)) {
            qWarning("Zandrik: there is no home folder (nor XDG_RUNTIME_DIR) for the hand-over "
                     "between instances.");
            return false;
        }
        if (!ensure_private_directory(QFile::decodeName(fallback), true))
            return false;
    }
    const QString path = instance_socket_path(class_name);
    sockaddr_un addr;
    if (!make_address(QFile::encodeName(path).constData(), addr)) {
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
    socket->setReadBufferSize(REQUEST_ROOM);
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
    connection.request += connection.socket->read(REQUEST_ROOM - connection.request.size());
    const QByteArray& request = connection.request;
    const bool line = request.startsWith(HANDOVER_LINE_KIND);
    const qsizetype kind_size = line ? 1 : 0;
    const qsizetype newline = request.indexOf('\n');
    if (newline < 0) {
        if (request.size() > kind_size + HANDOVER_COUNT_DIGITS)
            drop_connection(number);
        return;
    }
    const int count = parse_count(request.mid(kind_size, newline - kind_size),
                                  line ? HANDOVER_LINE_TEXT_ROOM : HANDOVER_BYTE_ROOM);
    const qsizetype received = request.size() - newline - 1;
    if (count < 0 || received > count) {
        drop_connection(number);
        return;
    }
    if (received < count)
        return;
    const QByteArray text = request.mid(newline + 1);
    QString directory;
    QStringList arguments;
    if (line && !split_line(text, directory, arguments)) {
        drop_connection(number);
        return;
    }
    kill_timer(this, number);
    connection.socket->disconnect(this, nullptr); // later bytes are not read
    connect(connection.socket, &QLocalSocket::disconnected, this,
            [this, number] { drop_connection(number); });
    // Handlers are called through copies: one may end this server.
    if (line) {
        const LineHandler handler = line_handler_;
        answer(number, [&] { return handler && handler(arguments, directory); });
    } else {
        const Handler handler = handler_;
        answer(number, [&] {
            if (handler)
                handler(QString::fromUtf8(text));
            return true;
        });
    }
}

void InstanceServer::set_line_handler(LineHandler handler) { line_handler_ = std::move(handler); }

void InstanceServer::answer(unsigned number, const std::function<bool()>& handle) {
    // The handler may run a nested event loop (a message box) and may even
    // end this server: look again afterwards.
    const QPointer<InstanceServer> self(this);
    const bool taken = handle();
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
    socket->write(taken ? reply_ok : reply_no, static_cast<qint64>(reply_size));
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

} // namespace zk

// Talking to sway over its IPC socket: ask for the workspaces, take the
// focused one's size, and run one "move position" command for our window.
#include "sway_placement.h"

#include "platform/timer_service.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace zk {

namespace {

// The array also holds a terminating NUL, so the size is given apart: six bytes go on the wire. A
// header is those six, a 4-byte payload length and a 4-byte type, 14 bytes in all.
constexpr char magic[] = "i3-ipc";
constexpr int magic_size = 6;
constexpr int header_size = magic_size + 8;
// A reply larger than this is not sway's answer to us.
constexpr quint32 largest_reply = 4u << 20;

} // namespace

SwayPlacement::SwayPlacement(QObject* parent) : QObject(parent) {}

// A retry may still be pending here, and its tick would reach a destroyed object.
SwayPlacement::~SwayPlacement() { kill_timer(this, retry_timer); }

LRESULT SwayPlacement::handle_message(unsigned, WPARAM, LPARAM) { return 0; }

void SwayPlacement::handle_timer(unsigned timer_id) {
    if (timer_id != retry_timer)
        return;
    // Timers are periodic, so stopping it at its first tick makes each retry a single shot. The
    // command goes out again as first built; the workspaces are not asked for anew.
    kill_timer(this, retry_timer);
    send(run_command, command_.toUtf8());
}

bool SwayPlacement::available() { return !qEnvironmentVariable("SWAYSOCK").isEmpty(); }

// Length and type are copied in the machine's own byte order, as the protocol wants, and the
// length counts the payload without the header.
QByteArray SwayPlacement::message(quint32 type, const QByteArray& payload) {
    QByteArray bytes(magic, magic_size);
    const auto length = static_cast<quint32>(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
    bytes.append(payload);
    return bytes;
}

QString SwayPlacement::corner_command(const QString& title, qint64 pid, QSize window,
                                      QSize workspace) {
    // The bottom right corner, margin pixels from both edges. With a margin of 10, a 400x300
    // window on a 1920x1080 workspace goes to 1510, 770; a window too large for the workspace goes
    // to 0 instead of a negative position.
    const int x = std::max(0, workspace.width() - window.width() - margin);
    const int y = std::max(0, workspace.height() - window.height() - margin);
    return QStringLiteral("[pid=%1 title=\"^%2$\"] move position %3 px %4 px")
        .arg(pid)
        .arg(QRegularExpression::escape(title))
        .arg(x)
        .arg(y);
}

// Every outcome is reported through finished. Without sway it is emitted inside this call, so a
// listener must be connected beforehand.
void SwayPlacement::move_to_corner(const QString& title, QSize window) {
    title_ = title;
    window_ = window;
    tries_left_ = tries;
    if (!available()) {
        give_up(false);
        return;
    }
    socket_ = new QLocalSocket(this);
    // Connected before connectToServer, since a local socket can connect or fail within that call.
    connect(socket_, &QLocalSocket::readyRead, this, &SwayPlacement::take_reply);
    connect(socket_, &QLocalSocket::errorOccurred, this, [this] { give_up(false); });
    connect(socket_, &QLocalSocket::connected, this, [this] { send(get_workspaces, {}); });
    socket_->connectToServer(qEnvironmentVariable("SWAYSOCK"));
}

void SwayPlacement::send(quint32 type, const QByteArray& payload) {
    if (socket_)
        socket_->write(message(type, payload));
}

// Data arrives in arbitrary pieces, so it gathers in received_ until a whole message is there. A
// header announcing 20 bytes waits for 34; two messages arriving together are handled in turn.
void SwayPlacement::take_reply() {
    if (!socket_)
        return;
    received_ += socket_->readAll();
    while (received_.size() >= header_size) {
        if (std::memcmp(received_.constData(), magic, magic_size) != 0) {
            give_up(false);
            return;
        }
        quint32 length = 0;
        quint32 type = 0;
        std::memcpy(&length, received_.constData() + magic_size, sizeof length);
        std::memcpy(&type, received_.constData() + magic_size + 4, sizeof type);
        // Tested before waiting for the payload, or a bogus length would keep the buffer growing.
        if (length > largest_reply) {
            give_up(false);
            return;
        }
        if (received_.size() < header_size + static_cast<qsizetype>(length))
            return;
        const QByteArray payload = received_.mid(header_size, length);
        received_.remove(0, header_size + length);
        handle(type, payload);
        // handle() may have ended the exchange through give_up(), which clears socket_; what is
        // left in the buffer is then not read.
        if (!socket_)
            return;
    }
}

void SwayPlacement::handle(quint32 type, const QByteArray& payload) {
    const QJsonDocument reply = QJsonDocument::fromJson(payload);
    if (type == get_workspaces) {
        for (const QJsonValue& workspace : reply.array()) {
            const QJsonObject object = workspace.toObject();
            if (!object.value(QLatin1String("focused")).toBool())
                continue;
            const QJsonObject rect = object.value(QLatin1String("rect")).toObject();
            const QSize size(rect.value(QLatin1String("width")).toInt(),
                             rect.value(QLatin1String("height")).toInt());
            // A missing or malformed rect reads as 0 by 0 and ends here too, reported as not
            // moved.
            if (size.isEmpty())
                break;
            command_ = corner_command(title_, QCoreApplication::applicationPid(), window_, size);
            send(run_command, command_.toUtf8());
            return;
        }
        give_up(false);
    } else if (type == run_command) {
        const bool moved = reply.array().first().toObject().value(QLatin1String("success")).toBool();
        // The count drops only on a failure. Starting from 3, two failures each start the timer
        // and the third reports false, so the command is sent three times at most.
        if (moved || --tries_left_ <= 0) {
            give_up(moved);
            return;
        }
        // Not mapped in sway's tree yet: ask again shortly.
        set_timer(this, retry_timer, retry_ms);
    }
}

// The end of every exchange, successful or not. The socket is disconnected first so that abort()
// cannot signal back into this object, and deleted later because this may run inside one of its
// own signals.
void SwayPlacement::give_up(bool moved) {
    kill_timer(this, retry_timer);
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    Q_EMIT finished(moved);
}

} // namespace zk

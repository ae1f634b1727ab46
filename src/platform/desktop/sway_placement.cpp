// Talking to sway over its IPC socket: ask for its tree, find our window
// and its workspace there, and run one "move position" command for it.
#include "sway_placement.h"

#include "platform/timers.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <algorithm>
#include <cstring>

namespace zk {

namespace {

constexpr char magic[] = "i3-ipc";
// The array also holds a terminating NUL, so its length is spelled out here instead of taken with
// sizeof. With the two 32-bit fields behind it a header is 6 + 4 + 4 = 14 bytes.
constexpr int magic_size = 6;
constexpr int header_size = magic_size + 8;
// A reply larger than this is not sway's answer to us.
constexpr quint32 largest_reply = 4u << 20;

} // namespace

SwayPlacement::SwayPlacement(QObject* parent) : QObject(parent) {}

// A retry may still be pending, and its tick must not reach an object that is gone.
SwayPlacement::~SwayPlacement() { kill_timer(this, retry_timer); }

LRESULT SwayPlacement::handle_message(unsigned, WPARAM, LPARAM) { return 0; }

void SwayPlacement::handle_timer(unsigned timer_id) {
    if (timer_id != retry_timer)
        return;
    // One tick asks once. Only try_again sets the timer anew, after the answer to this request has
    // disappointed too.
    kill_timer(this, retry_timer);
    send(get_tree, {});
}

void SwayPlacement::try_again() {
    // A window not found and a refused move draw on the same count. From 10, nine failures each
    // lead to another wait, and the tenth ends the attempt.
    if (--tries_left_ <= 0)
        give_up(false);
    else
        set_timer(this, retry_timer, retry_ms);
}

bool SwayPlacement::available() { return !qEnvironmentVariable("SWAYSOCK").isEmpty(); }

QByteArray SwayPlacement::message(quint32 type, const QByteArray& payload) {
    QByteArray bytes(magic, magic_size);
    const auto length = static_cast<quint32>(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
    bytes.append(payload);
    return bytes;
}

QString SwayPlacement::corner_command(qint64 con_id, QSize container, QSize workspace) {
    // Counted from the workspace's own top left corner: a 404x330 container on 1920x1080 goes to x
    // = 1920 - 404 - 8 = 1508, y = 1080 - 330 - 8 = 742. A container too large for the workspace
    // is held at 0, so its top left part stays in view.
    const int x = std::max(0, workspace.width() - container.width() - margin);
    const int y = std::max(0, workspace.height() - container.height() - margin);
    return QStringLiteral("[con_id=%1] move position %2 px %3 px").arg(con_id).arg(x).arg(y);
}

namespace {

QSize rect_size(const QJsonObject& node) {
    const QJsonObject rect = node.value(QLatin1String("rect")).toObject();
    return {rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt()};
}

// The most a border and a title bar add to a window.
constexpr QSize most_added(32, 64);

// A con_id of -1 means no match so far. The size includes the title bar, while distance is
// measured without it.
struct Found {
    qint64 con_id = -1;
    QSize size;
    QSize workspace;
    int distance = 0;
};

// Walks the tree, keeping the nearest match and the workspace it is on.
void find_window(const QJsonObject& node, QSize workspace, qint64 pid, const QString& title,
                 QSize window, Found& found) {
    // The size is passed by value, so it holds for this node's subtree only and does not leak to
    // its siblings.
    if (node.value(QLatin1String("type")).toString() == QLatin1String("workspace"))
        workspace = rect_size(node);
    const QJsonArray floating = node.value(QLatin1String("floating_nodes")).toArray();
    for (const QJsonValue& value : floating) {
        const QJsonObject child = value.toObject();
        if (child.value(QLatin1String("pid")).toInteger() != pid ||
            child.value(QLatin1String("name")).toString() != title)
            continue;
        // sway's rectangle is the window and the decorations it adds.
        const QSize size = rect_size(child);
        // For a 400x300 window, a 404x304 rectangle adds 4x4, distance 8, and beats a namesake of
        // 400x310 at distance 10. A negative difference means the rectangle is too small to hold
        // the window.
        const QSize added = size - window;
        if (added.width() < 0 || added.height() < 0 || added.width() > most_added.width() ||
            added.height() > most_added.height())
            continue;
        const int distance = added.width() + added.height();
        // The title bar is outside the rectangle, above it.
        const QSize with_title(size.width(),
                               size.height() + child.value(QLatin1String("deco_rect"))
                                                   .toObject()
                                                   .value(QLatin1String("height"))
                                                   .toInt());
        // On equal distance the match found first stays.
        if (found.con_id < 0 || distance < found.distance)
            found = {child.value(QLatin1String("id")).toInteger(-1), with_title, workspace, distance};
    }
    // Tiled nodes are only walked through, never matched, because workspaces and their floating
    // windows lie below them.
    for (const char* list : {"nodes", "floating_nodes"})
        for (const QJsonValue& value : node.value(QLatin1String(list)).toArray())
            find_window(value.toObject(), workspace, pid, title, window, found);
}

} // namespace

QString SwayPlacement::command_from_tree(const QByteArray& tree, qint64 pid, const QString& title,
                                         QSize window) {
    Found found;
    find_window(QJsonDocument::fromJson(tree).object(), QSize(), pid, title, window, found);
    // An unreadable tree ends here as well, since it parses to an empty object without a match.
    // Without a workspace size there is no corner to work out.
    if (found.con_id < 0 || found.workspace.isEmpty())
        return {};
    return corner_command(found.con_id, found.size, found.workspace);
}

void SwayPlacement::move_to_corner(const QString& title, QSize window) {
    title_ = title;
    window_ = window;
    tries_left_ = tries;
    // Here finished is emitted before this call returns, so receivers must be connected
    // beforehand.
    if (!available()) {
        give_up(false);
        return;
    }
    socket_ = new QLocalSocket(this);
    // The connections come before connectToServer, so that an immediate success or failure is not
    // missed.
    connect(socket_, &QLocalSocket::readyRead, this, &SwayPlacement::take_reply);
    connect(socket_, &QLocalSocket::errorOccurred, this, [this] { give_up(false); });
    connect(socket_, &QLocalSocket::connected, this, [this] { send(get_tree, {}); });
    socket_->connectToServer(qEnvironmentVariable("SWAYSOCK"));
}

void SwayPlacement::send(quint32 type, const QByteArray& payload) {
    if (socket_)
        socket_->write(message(type, payload));
}

void SwayPlacement::take_reply() {
    if (!socket_)
        return;
    // A read may bring part of a reply or several at once, so bytes gather here until a whole one
    // is present.
    received_ += socket_->readAll();
    while (received_.size() >= header_size) {
        if (std::memcmp(received_.constData(), magic, magic_size) != 0) {
            give_up(false);
            return;
        }
        quint32 length = 0;
        quint32 type = 0;
        // Copied out because the fields, at offsets 6 and 10, need not be aligned for a direct
        // read.
        std::memcpy(&length, received_.constData() + magic_size, sizeof length);
        std::memcpy(&type, received_.constData() + magic_size + 4, sizeof type);
        // Checked before waiting for the payload, or a senseless length would keep the buffer
        // growing.
        if (length > largest_reply) {
            give_up(false);
            return;
        }
        // The header stays in the buffer and is read again when more arrives: a length of 100
        // needs 114 bytes.
        if (received_.size() < header_size + static_cast<qsizetype>(length))
            return;
        const QByteArray payload = received_.mid(header_size, length);
        received_.remove(0, header_size + length);
        handle(type, payload);
        // The reply may have ended the attempt through give_up, which clears socket_.
        if (!socket_)
            return;
    }
}

void SwayPlacement::handle(quint32 type, const QByteArray& payload) {
    if (type == get_tree) {
        const QString command =
            command_from_tree(payload, QCoreApplication::applicationPid(), title_, window_);
        if (command.isEmpty())
            try_again(); // not mapped in sway's tree yet
        else
            send(run_command, command.toUtf8());
    } else if (type == run_command) {
        // One command was sent, so the first result is ours. An empty or unreadable reply reads as
        // not moved.
        const QJsonDocument reply = QJsonDocument::fromJson(payload);
        const bool moved =
            reply.array().first().toObject().value(QLatin1String("success")).toBool();
        if (moved)
            give_up(true);
        else
            try_again();
    }
}

void SwayPlacement::give_up(bool moved) {
    kill_timer(this, retry_timer);
    if (socket_) {
        // Disconnected first, so that abort cannot call back into give_up. Deletion is deferred
        // because this may run inside one of the socket's own signals.
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    // Receivers must not delete this object directly, as take_reply still reads socket_
    // afterwards.
    Q_EMIT finished(moved);
}

} // namespace zk

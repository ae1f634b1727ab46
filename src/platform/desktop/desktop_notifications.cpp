// Notifications over D-Bus. Texts that came from the network go out as
// plain text: nothing is sent before the server has said whether it reads
// markup in bodies, and a server that does gets them escaped.
#include "desktop_notifications.h"

#include "platform/printable_text.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

namespace zk {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString icon_name = QStringLiteral("zandrik");

} // namespace

DesktopNotifications::DesktopNotifications(QObject* parent) : QObject(parent) {}

// With bus_ already set, reach_bus() never turns to the session bus and only checks that this one
// is connected.
DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {}

DesktopNotifications::~DesktopNotifications() {
    // Nothing of a program that has gone should stay on the screen.
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (it.value() != 0)
            close_on_server(it.value());
}

// The bus, reached once; the server's signals are heard from then on.
bool DesktopNotifications::reach_bus() {
    if (!bus_)
        bus_ = QDBusConnection::sessionBus();
    if (!bus_->isConnected())
        return false;
    // show() comes through here on each call, so the flag keeps the slots from being hooked up
    // again. SLOT() matches by text at run time: the slots' names and parameter types must stay as
    // written here.
    if (!signals_connected_) {
        bus_->connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                      SLOT(on_action_invoked(uint, QString)));
        bus_->connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                      SLOT(on_notification_closed(uint, uint)));
        signals_connected_ = true;
    }
    return true;
}

void DesktopNotifications::ask_capabilities() {
    // While this is Asking, show() only queues, so one question serves the notifications that
    // arrive before its answer.
    server_ = Server::Asking;
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    // The watcher is a child of this object, so it dies with it and no late reply reaches a
    // destroyed object.
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            &DesktopNotifications::handle_capabilities);
}

// The server has answered (or there is none): the waiting notifications go, or are dropped.
void DesktopNotifications::handle_capabilities(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<QStringList> reply = *watcher;
    // Both outcomes leave waiting_ empty: the entries are either sent or forgotten below.
    const QHash<quint64, Pending> waiting = std::exchange(waiting_, {});
    if (!reply.isValid()) {
        server_ = Server::Unknown; // asked again with the next notification
        // The dropped handles leave open_count() too, but closed() is not emitted for them.
        for (auto it = waiting.cbegin(); it != waiting.cend(); ++it)
            open_.remove(it.key());
        return;
    }
    server_ = Server::Ready;
    body_markup_ = reply.value().contains(QStringLiteral("body-markup"));
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it)
        if (open_.contains(it.key()))
            send_notify(it.key(), it.value());
}

// Follows a notification through open_ and waiting_. For a first call, handle 1 is stored with id
// 0, the text waits and the capabilities are asked for. Their answer triggers Notify, and if the
// server replies with id 42, open_[1] becomes 42. Once the server is Ready, the waiting step is
// skipped.
quint64 DesktopNotifications::show(const QString& summary, const QString& body,
                                   const std::vector<Action>& actions) {
    if (!reach_bus())
        return 0;
    Pending notification{printable_text(summary), printable_text(body), {}};
    // Notify takes actions as one flat list of alternating keys and labels, so the pair
    // ("default", "Open") becomes two neighbouring strings.
    for (const Action& action : actions)
        notification.actions << action.first << action.second;
    const quint64 handle = next_handle_++;
    // Entered before anything is sent, so that withdraw() can already find it; 0 means the server
    // has given no id yet.
    open_.insert(handle, 0);
    if (server_ == Server::Ready) {
        send_notify(handle, notification);
    } else {
        waiting_.insert(handle, notification);
        if (server_ == Server::Unknown)
            ask_capabilities();
    }
    return handle;
}

QString DesktopNotifications::app_icon_for(const QStringList& data_dirs,
                                           const QString& program_dir) {
    for (const QString& data : data_dirs)
        if (QFileInfo::exists(data + QStringLiteral("/icons/hicolor/scalable/apps/zandrik.svg")))
            return icon_name;
    if (!program_dir.isEmpty()) {
        const QFileInfo beside(QDir(program_dir).filePath(QStringLiteral("icons/zandrik.svg")));
        if (beside.isFile())
            return QUrl::fromLocalFile(beside.absoluteFilePath()).toString();
    }
    return icon_name; // an icon theme of the desktop's own may still have it
}

void DesktopNotifications::send_notify(quint64 handle, const Pending& notification) {
    // app_icon_for() never returns an empty string, so the files are looked up only for the first
    // notification sent.
    if (app_icon_.isEmpty())
        app_icon_ = app_icon_for(
            QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation),
            QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("zandrik"));
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // Asks the server to keep the notification up after an action is chosen; on_action_invoked()
    // likewise leaves its entry in open_.
    hints.insert(QStringLiteral("resident"), true);
    QDBusMessage notify =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // QtDBus builds the call's signature from these C++ types, so their order and the uint and int
    // casts matter. The uint 0 asks for a new notification instead of replacing one. Only the body
    // is escaped, "a < b" going out as "a &lt; b".
    notify << QStringLiteral("Zandrik") << uint(0) << app_icon_
           << notification.summary
           << (body_markup_ ? notification.body.toHtmlEscaped() : notification.body)
           << notification.actions << hints << int(0); // 0: stays until withdrawn
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(notify), this);
    // The reply carries only the server's id, so the lambda remembers which handle it belongs to.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handle](QDBusPendingCallWatcher* w) { handle_notify_reply(handle, w); });
}

// A notification still waiting is never sent. One sent but unanswered only loses its entry, and
// handle_notify_reply() closes it when the id comes. One with a known id is closed now; its entry
// is gone by then, so the server's closing signal does not lead to closed().
void DesktopNotifications::withdraw(quint64 handle) {
    waiting_.remove(handle);
    const auto it = open_.find(handle);
    if (it == open_.end())
        return;
    const uint id = it.value();
    open_.erase(it);
    if (id != 0)
        close_on_server(id);
}

// The server's id has come: keep it, or close at once what was withdrawn meanwhile.
void DesktopNotifications::handle_notify_reply(quint64 handle, QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    const auto it = open_.find(handle);
    if (!reply.isValid() || reply.value() == 0) {
        if (it != open_.end())
            open_.erase(it); // the server has gone: nothing is shown
        // Whatever answers next may be a different server, so the next show() asks for
        // capabilities again.
        server_ = Server::Unknown;
        return;
    }
    if (it == open_.end())
        close_on_server(reply.value());
    else
        it.value() = reply.value();
}

// Uses bus_ unchecked: callers pass a non-zero id, which only a Notify reply supplies, so the bus
// has been reached by then.
void DesktopNotifications::close_on_server(uint id) {
    QDBusMessage close = QDBusMessage::createMethodCall(service, path, interface,
                                                        QStringLiteral("CloseNotification"));
    close << id;
    bus_->asyncCall(close);
}

quint64 DesktopNotifications::handle_of(uint id) const {
    // Entries still without an answer hold 0, so searching for 0 would match an unrelated
    // notification.
    if (id == 0)
        return 0;
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (it.value() == id)
            return it.key();
    // An id not in open_ gives 0, which makes both slots ignore the signal.
    return 0;
}

void DesktopNotifications::on_action_invoked(uint id, const QString& key) {
    if (const quint64 handle = handle_of(id))
        Q_EMIT action_invoked(handle, key);
}

void DesktopNotifications::on_notification_closed(uint id, uint /*reason*/) {
    if (const quint64 handle = handle_of(id)) {
        // Removed before the signal, so a receiver that calls withdraw() or open_count() finds it
        // already gone.
        open_.remove(handle);
        Q_EMIT closed(handle);
    }
}

} // namespace zk

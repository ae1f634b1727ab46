// The recording notification server.
#include "notification_server.h"

namespace zk::test {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString object_path = QStringLiteral("/org/freedesktop/Notifications");
constexpr uint reason_dismissed = 2;
constexpr uint reason_closed_by_call = 3;
} // namespace

NotificationServer::NotificationServer(const QDBusConnection& bus, bool body_markup)
    : bus_(bus), body_markup_(body_markup) {
    // The object is registered before the name is claimed, so a client that sees the name finds
    // the object there. If the first step fails the name is not claimed, and registered_ is true
    // only when both succeed.
    registered_ = bus_.registerObject(object_path, this,
                                      QDBusConnection::ExportAllSlots |
                                          QDBusConnection::ExportAllSignals) &&
                  bus_.registerService(service);
}

NotificationServer::~NotificationServer() {
    bus_.unregisterService(service);
    bus_.unregisterObject(object_path);
}

// Closed notifications stay in the list as a record, so the open ones have to be counted by their
// flag.
int NotificationServer::open_count() const {
    int count = 0;
    for (const Notification& n : notifications_)
        count += n.closed ? 0 : 1;
    return count;
}

// Also finds closed entries, so callers test the flag themselves. The pointer is for immediate
// use, since Notify appends to the same container.
NotificationServer::Notification* NotificationServer::find(uint id) {
    for (Notification& n : notifications_)
        if (n.id == id)
            return &n;
    return nullptr;
}

// The action is signalled first, even for an unknown or closed id. The entry is looked up only
// afterwards, so a close made while handling the action is seen and not signalled twice.
void NotificationServer::invoke(uint id, const QString& key) {
    Q_EMIT ActionInvoked(id, key);
    if (Notification* n = find(id); n && !n->closed) {
        n->closed = true;
        Q_EMIT NotificationClosed(id, reason_dismissed);
    }
}

void NotificationServer::dismiss(uint id) {
    if (Notification* n = find(id); n && !n->closed) {
        // Set before the signal goes out, so a handler that closes the same id again finds it
        // closed and does nothing.
        n->closed = true;
        Q_EMIT NotificationClosed(id, reason_dismissed);
    }
}

QStringList NotificationServer::GetCapabilities() {
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    if (body_markup_)
        capabilities << QStringLiteral("body-markup");
    return capabilities;
}

// The replaced id is ignored: each call adds an entry with its own new id, and the earlier one
// stays open until closed.
uint NotificationServer::Notify(const QString& app_name, uint /*replaces_id*/,
                                const QString& app_icon, const QString& summary,
                                const QString& body, const QStringList& actions,
                                const QVariantMap& hints, int expire_timeout) {
    Notification n;
    n.id = next_id_++;
    n.app_name = app_name;
    n.app_icon = app_icon;
    n.summary = summary;
    n.body = body;
    n.actions = actions;
    n.hints = hints;
    n.expire_timeout = expire_timeout;
    notifications_.push_back(n);
    return n.id;
}

// Differs from dismiss only in the reason sent, 3 instead of 2. An unknown or already closed id
// sends no signal.
void NotificationServer::CloseNotification(uint id) {
    if (Notification* n = find(id); n && !n->closed) {
        n->closed = true;
        Q_EMIT NotificationClosed(id, reason_closed_by_call);
    }
}

// Qt D-Bus sends the return value as the first output, the server's name, and the non-const
// reference parameters as the outputs after it.
QString NotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                 QString& protocol_version) {
    vendor = QStringLiteral("Zandrik tests");
    version = QStringLiteral("1");
    protocol_version = QStringLiteral("1.2");
    return QStringLiteral("recording server");
}

} // namespace zk::test

// A small notification server for tests: it takes the well-known name
// org.freedesktop.Notifications on a (private) bus, records every
// notification and closing, and can invoke an action as a user would.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace zk::test {

class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        uint id = 0;
        QString app_name;
        QString app_icon;
        QString summary;
        QString body;
        QStringList actions; // key, label, key, label ...
        QVariantMap hints;
        int expire_timeout = -1;
        bool closed = false;
    };

    // Serves on bus; body_markup: whether it says it reads markup in bodies.
    NotificationServer(const QDBusConnection& bus, bool body_markup);
    ~NotificationServer() override;

    bool registered() const { return registered_; }
    const std::vector<Notification>& notifications() const { return notifications_; }
    // The notifications not closed yet.
    int open_count() const;
    // The user clicks an action of notification id; the server then closes it, as servers do.
    void invoke(uint id, const QString& key);
    // The user dismisses notification id.
    void dismiss(uint id);

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expire_timeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& protocol_version);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& action_key);
    void NotificationClosed(uint id, uint reason);

private:
    Notification* find(uint id);

    QDBusConnection bus_;
    bool body_markup_;
    bool registered_ = false;
    uint next_id_ = 1;
    std::vector<Notification> notifications_;
};

} // namespace zk::test

// Desktop notifications: the freedesktop notification service
// (org.freedesktop.Notifications) reached over the session bus.
//
// Every call is asynchronous, so a slow or missing server never holds up
// the program: the server's id for a notification arrives later, and a
// notification withdrawn before that is closed as soon as its id is known.
// Without a bus or a server nothing is shown and nothing else changes.
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class QDBusPendingCallWatcher;

namespace zk {

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    // One action: the key the server reports and the label it shows.
    using Action = std::pair<QString, QString>;

    // On the user's session bus, reached when the first notification goes.
    explicit DesktopNotifications(QObject* parent = nullptr);
    // On a given bus (tests start one of their own).
    explicit DesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);
    ~DesktopNotifications() override;

    // Shows a notification that stays until withdrawn; summary and body are
    // plain text. Returns the program's handle for it (never 0), or 0 when
    // there is no bus.
    quint64 show(const QString& summary, const QString& body, const std::vector<Action>& actions);
    // Takes a notification off the screen (nothing when it is gone already).
    void withdraw(quint64 handle);
    // The program's icon as a notification names it: the icon theme's
    // "zandrik" once installed (found under icons/hicolor in one of
    // data_dirs); otherwise, run from the build folder, the file the build
    // puts beside the program (icons/zandrik.svg in program_dir) as a
    // file address, which a server shows without any theme.
    static QString app_icon_for(const QStringList& data_dirs, const QString& program_dir);
    // Notifications shown (or on their way) and not yet withdrawn or closed.
    int open_count() const { return static_cast<int>(open_.size()); }

Q_SIGNALS:
    // The user chose an action ("default": the notification itself).
    void action_invoked(quint64 handle, const QString& key);
    // The server closed it (the user dismissed it, or it expired).
    void closed(quint64 handle);

private:
    struct Pending {
        QString summary;
        QString body;
        QStringList actions;
    };
    bool reach_bus();
    void ask_capabilities();
    void handle_capabilities(QDBusPendingCallWatcher* watcher);
    void send_notify(quint64 handle, const Pending& notification);
    void handle_notify_reply(quint64 handle, QDBusPendingCallWatcher* watcher);
    void close_on_server(uint id);
    quint64 handle_of(uint id) const;

private Q_SLOTS:
    void on_action_invoked(uint id, const QString& key);
    void on_notification_closed(uint id, uint reason);

private:
    enum class Server { Unknown, Asking, Ready };
    std::optional<QDBusConnection> bus_;
    bool signals_connected_ = false;
    Server server_ = Server::Unknown;
    bool body_markup_ = false; // the server reads markup in bodies
    QString app_icon_;
    quint64 next_handle_ = 1;
    QHash<quint64, uint> open_;        // handle -> the server's id (0 until it answers)
    QHash<quint64, Pending> waiting_;  // shown before the server's capabilities were known
};

} // namespace zk

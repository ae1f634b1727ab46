// MissedCallNotifier: a desktop notification for each call that stopped
// ringing unanswered, "Missed call from user@host, ...", with "Call back".
//
// Only while the desktop-notifications setting allows notifications; the
// names come from the network and go out as plain text. The notifications
// stay until the user dismisses or uses one, or the list is cleared.
#pragma once

#include "config/missed_calls.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace zk {

class DesktopNotifications;

class MissedCallNotifier : public QObject {
    Q_OBJECT
public:
    explicit MissedCallNotifier(DesktopNotifications& notifications, QObject* parent = nullptr);
    ~MissedCallNotifier() override;

    static QString summary_text(const MissedCall& call);
    static QString body_text(const MissedCall& call);

    // Tells the user about a call just missed.
    void notify(const MissedCall& call);
    // Takes every missed-call notification off the screen.
    void withdraw_all();
    int shown_count() const { return static_cast<int>(shown_.size()); }

Q_SIGNALS:
    // "Call back" on a call's notification.
    void call_back(const zk::MissedCall& call);
    // The notification itself was clicked: the user wants the list.
    void show_list();

private:
    void act(quint64 handle, const QString& key);

    DesktopNotifications& notifications_;
    QHash<quint64, MissedCall> shown_; // handle -> the call it tells of
};

} // namespace zk

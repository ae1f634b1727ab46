// Missed calls as desktop notifications, beside the icon's "Missed calls" list.
#include "missed_call_notifier.h"

#include "config/settings.h"
#include "platform/desktop/desktop_notifications.h"


namespace zk {

MissedCallNotifier::MissedCallNotifier(DesktopNotifications& notifications, QObject* parent)
    : QObject(parent), notifications_(notifications) {
    connect(&notifications_, &DesktopNotifications::action_invoked, this,
            &MissedCallNotifier::act);
    connect(&notifications_, &DesktopNotifications::closed, this,
            [this](quint64 handle) { shown_.remove(handle); });
}

MissedCallNotifier::~MissedCallNotifier() = default;

// The summary is the program's own text: servers that read markup may read
// it in summaries too, and only the body is escaped for them. The names
// from the network go in the body.
QString MissedCallNotifier::summary_text(const MissedCall&) { return tr("Missed call"); }

QString MissedCallNotifier::body_text(const MissedCall& call) {
    // The time as the "Missed calls" list shows it.
    const QString time = call.time.toLocalTime().toString(QStringLiteral("HH:mm"));
    return tr("Missed call from %1@%2, for %3 at %4.")
        .arg(call.caller, call.host, call.callee, time);
}

void MissedCallNotifier::notify(const MissedCall& call) {
    if (!settings.desktop_notifications)
        return;
    const quint64 handle =
        notifications_.show(summary_text(call), body_text(call),
                            {{QStringLiteral("call-back"), tr("Call back")},
                             {QStringLiteral("default"), tr("Show")}});
    if (handle != 0)
        shown_.insert(handle, call);
}

void MissedCallNotifier::withdraw_all() {
    const QList<quint64> handles = shown_.keys();
    shown_.clear();
    for (const quint64 handle : handles)
        notifications_.withdraw(handle);
}

void MissedCallNotifier::act(quint64 handle, const QString& key) {
    const auto it = shown_.constFind(handle);
    if (it == shown_.cend())
        return; // another part's notification (a ring's)
    const MissedCall call = it.value();
    shown_.erase(it);
    notifications_.withdraw(handle);
    if (key == QLatin1String("call-back"))
        Q_EMIT call_back(call);
    else if (key == QLatin1String("default"))
        Q_EMIT show_list();
}

} // namespace zk

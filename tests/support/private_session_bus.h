// A D-Bus session bus of the test's own: a dbus-daemon started for the
// test and ended with it, so nothing reaches the user's desktop session.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace zk::test {

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Whether the daemon runs; why not, when it does not.
    bool running() const { return !address_.isEmpty(); }
    const QString& error() const { return error_; }
    const QString& address() const { return address_; }

    // A new connection to the bus under a name of the test's choosing.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess daemon_;
    QString address_;
    QString error_;
};

} // namespace zk::test

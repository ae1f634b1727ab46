// The hand-over between two instances of the program on one desktop.
//
// The first instance listens on a per-user local socket named after its
// window class, in $XDG_RUNTIME_DIR (or a private per-user directory when
// that is unset). A second instance finds it by connecting, sends its target
// text and waits for the reply, so the hand-over stays synchronous: the
// running instance has handled the target before the second one ends.
//
// Wire format, one exchange per connection:
//   request = target-text LF     (UTF-8, may be empty; at most 4096 bytes)
//   reply   = "OK" LF
// Connections from another user are closed unanswered (peer credentials).
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace zk {

// The socket path for a window class.
QString instance_socket_path(const QString& class_name);

class InstanceServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& target)>;

    explicit InstanceServer(Handler handler, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens for class_name; a stale socket left by a crashed instance is
    // removed. False when another live instance already listens.
    bool listen(const QString& class_name);
    QString path() const;

private:
    void accept_connections();
    Handler handler_;
    QLocalServer* server_;
};

enum class HandOver { NoInstance, Delivered, Failed };

// Hands target to the instance listening for class_name and waits (at most
// timeout_ms) for its reply. NoInstance when nobody listens.
HandOver hand_over_to_running_instance(const QString& class_name, const QString& target,
                                       int timeout_ms = 10000);

} // namespace zk

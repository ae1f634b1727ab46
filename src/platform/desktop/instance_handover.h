// The hand-over between two instances of the program on one desktop.
//
// The first instance listens on a per-user local socket named after its
// window class, in $XDG_RUNTIME_DIR, or, when that is unset, in the private
// directory ~/.zandrik-<host name> (made mode 0700; refused unless it is a
// real directory of ours that no one else may enter). Not in /tmp, where
// another user could make the folder first. The socket itself is made
// mode 0600 before it accepts anything. A socket file left by a crashed
// instance does not block the next start: when connecting to it is refused,
// nobody listens, so it is removed and bound anew.
//
// A second instance finds the first by connecting, sends its request and
// waits (bounded) for the reply, so the hand-over stays synchronous: the
// running instance has handled it before the second one ends. The second
// instance talks only to a listener of its own user.
//
// Wire format, one exchange per connection, one of two requests:
//   target  = byte count (decimal) LF, then that many bytes of UTF-8 text
//             (may be empty, at most HANDOVER_TEXT_ROOM characters and so
//             at most HANDOVER_BYTE_ROOM bytes; line ends in it are kept)
//   line    = "L", byte count (decimal) LF, then that many bytes: the
//             sender's working directory (absolute, at most
//             HANDOVER_DIRECTORY_ROOM bytes with its NUL) and NUL, then
//             each argument of its command line (program name excluded)
//             followed by NUL, at most HANDOVER_LINE_ROOM bytes in all
//   reply   = "OK" LF once the handler has returned and took the request;
//             "NO" LF when the line handler declined the command line
// A line is the launcher's: it asks the running instance to read the
// command line as the second start would, relative names in the sender's
// directory; a declined line is started by the sender itself. A listener
// that knows only target requests finds no count in a line request and
// closes the connection unanswered at once.
// The first instance checks the caller's credentials (SO_PEERCRED) as it
// accepts: connections from another user are closed unanswered. A request
// that is malformed, too long, or not complete within REQUEST_TIME_LIMIT_MS
// is dropped unanswered, so a silent client never holds up the program.
#pragma once

#include "platform/instance_sender.h"
#include "platform/message_target.h"

#include <QObject>
#include <QStringList>
#include <QPointer>
#include <functional>
#include <map>
#include <sys/types.h>

class QLocalSocket;
class QSocketNotifier;

namespace zk {

// How long a connection may take to deliver its request.
constexpr unsigned REQUEST_TIME_LIMIT_MS = 3000;
// Out of descriptors, the listener stops taking connections this long (the
// waiting one would wake it at once again). Its timer id is no connection's.
constexpr unsigned LISTEN_PAUSE_TIMER = 0;
constexpr unsigned LISTEN_PAUSE_MS = 1000;

class InstanceServer : public QObject, public MessageTarget {
    Q_OBJECT
public:
    // Called on the GUI thread with each target handed over (maybe empty);
    // the sender gets its reply once the handler has returned.
    using Handler = std::function<void(const QString& target)>;
    // Called on the GUI thread with each command line handed over and the
    // sender's directory; true when it took the line, false to decline it.
    using LineHandler =
        std::function<bool(const QStringList& arguments, const QString& directory)>;

    explicit InstanceServer(Handler handler, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens for class_name; a stale socket left by a crashed instance is
    // removed. False when another live instance already listens, or when
    // the socket cannot be made safely (the reason goes to stderr).
    bool listen(const QString& class_name);
    // Takes command lines from now on; without a line handler every one is declined.
    void set_line_handler(LineHandler handler);
    // The socket path while listening, else empty.
    QString path() const;

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;
    // A connection's time limit ran out (timer id = connection number), or
    // the pause after running out of descriptors ended (LISTEN_PAUSE_TIMER).
    void handle_timer(unsigned timer_id) override;

private:
    struct Connection {
        QPointer<QLocalSocket> socket;
        QByteArray request;
    };

    void accept_connections();
    void adopt_connection(int fd);
    void read_request(unsigned number);
    void answer(unsigned number, const std::function<bool()>& handle);
    void drop_connection(unsigned number);
    void stop_listening();

    Handler handler_;
    LineHandler line_handler_;
    int listen_fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QString path_;
    dev_t socket_device_ = 0;
    ino_t socket_inode_ = 0;
    unsigned next_number_ = 1;
    std::map<unsigned, Connection> connections_;
};

} // namespace zk

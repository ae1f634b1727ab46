// The hand-over between two instances of the program: the socket's place,
// and the second instance's one-shot, blocking sender. Plain POSIX sockets,
// so a second start needs no more than Qt Core to hand its target over.
// The protocol and the listener are described in instance_handover.h.
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/un.h>

namespace zk {

// The largest target text a hand-over carries, in characters: far more
// than any valid target needs (a host name alone may have 253).
constexpr int HANDOVER_TEXT_ROOM = 4096;
// The same in bytes of UTF-8: a character (one UTF-16 unit) takes at most 3.
constexpr int HANDOVER_BYTE_ROOM = 3 * HANDOVER_TEXT_ROOM;

// The socket path for a window class.
QString instance_socket_path(const QString& class_name);

// True when path is a directory (not a link) owned by this user that no one
// else may read, write or enter. When it is missing and create is set, it is
// made with mode 0700 first. Explains a refusal on stderr.
bool ensure_private_directory(const QString& path, bool create);

enum class HandOver { NoInstance, Delivered, Failed, Cancelled };

// Hands target to the instance listening for class_name and waits (at most
// timeout_ms) for its reply. NoInstance when nobody listens (also when the
// socket's directory is not safe to use); Failed when an instance listens
// but did not answer in time, refused, or the target is too long;
// Cancelled as soon as cancel_fd (when not -1) becomes readable, so a
// signal can end the wait at once.
HandOver hand_over_to_running_instance(const QString& class_name, const QString& target,
                                       int timeout_ms = 10000, int cancel_fd = -1);

// The pieces the listener shares with the sender.
namespace handover_socket {

// The reply that tells the sender its target was taken.
inline const QByteArray reply_ok = QByteArrayLiteral("OK\n");

// $XDG_RUNTIME_DIR when it names an absolute directory, else empty.
QString runtime_directory();
// The private directory used when there is no runtime directory.
QString fallback_directory();
// Fills addr for path; false when the path does not fit a socket address.
bool make_address(const QString& path, sockaddr_un& addr);
// A non-blocking local stream socket, or -1.
int new_socket();
// Connects fd to addr; 0 or the error number.
int connect_socket(int fd, const sockaddr_un& addr);
// True when the process at the other end of fd runs as this user.
bool peer_is_own_user(int fd);

} // namespace handover_socket

} // namespace zk

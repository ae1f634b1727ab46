// The hand-over's sender and the socket's place rules in Qt's terms, for
// the program's own second start and the listener: each call is the
// Qt-free one of instance_socket.h, its refusals told through qWarning.
#pragma once

#include "platform/plain/instance_socket.h"

#include <QString>

namespace zk {

// The socket path for a window class.
QString instance_socket_path(const QString& class_name);

// True when path is a directory (not a link) owned by this user that no one
// else may read, write or enter. When it is missing and create is set, it is
// made with mode 0700 first. Explains a refusal on stderr.
bool ensure_private_directory(const QString& path, bool create);

// Hands target to the instance listening for class_name and waits (at most
// timeout_ms) for its reply. NoInstance when nobody listens; Unsafe when
// the socket's directory is not safe to use; TooLong at once for a target
// of more than HANDOVER_TEXT_ROOM characters when an instance listens; Failed when an instance
// listens but did not answer in time or refused;
// Cancelled as soon as cancel_fd (when not -1) becomes readable, so a
// signal can end the wait at once.
HandOver hand_over_to_running_instance(const QString& class_name, const QString& target,
                                       int timeout_ms = 10000, int cancel_fd = -1);

} // namespace zk

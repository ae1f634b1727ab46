// The Qt face of the hand-over's sender.
#include "instance_sender.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <unistd.h>

namespace zk {
namespace {

// The fixed "%s" format keeps a percent sign inside message, for example from a path, from being
// read as a conversion.
void warn_through_qt(const char* message) { qWarning("%s", message); }

// Someone listens for class_name (a target too long to send is refused only then).
bool instance_listening(const QString& class_name) {
    char path[HANDOVER_PATH_ROOM];
    sockaddr_un addr;
    if (!instance_socket_path(QFile::encodeName(class_name).constData(), path, sizeof path) ||
        !handover_socket::make_address(path, addr))
        return false;
    const int probe = handover_socket::new_socket();
    if (probe < 0)
        return false;
    // The probe only connects and sends no request. EAGAIN counts as listening too: a non-blocking
    // local connect reports it when a listener's queue is full, whereas a socket file nobody
    // listens on gives ECONNREFUSED.
    const int error = handover_socket::connect_socket(probe, addr);
    ::close(probe);
    return error == 0 || error == EAGAIN;
}

} // namespace

QString instance_socket_path(const QString& class_name) {
    char path[HANDOVER_PATH_ROOM];
    // The char arguments pick the Qt-free overload, so this is no recursion; when that call fails,
    // the caller gets an empty string.
    if (!instance_socket_path(QFile::encodeName(class_name).constData(), path, sizeof path))
        return {};
    return QFile::decodeName(path);
}

bool ensure_private_directory(const QString& path, bool create) {
    return ensure_private_directory(QFile::encodeName(path).constData(), create, warn_through_qt);
}

HandOver hand_over_to_running_instance(const QString& class_name, const QString& target,
                                       int timeout_ms, int cancel_fd) {
    if (!instance_directory_usable(warn_through_qt))
        return HandOver::Unsafe;
    // size() counts UTF-16 units, not UTF-8 bytes. Without a listener the length does not matter,
    // so the result is then NoInstance.
    if (target.size() > HANDOVER_TEXT_ROOM)
        return instance_listening(class_name) ? HandOver::TooLong : HandOver::NoInstance;
    const QByteArray text = target.toUtf8();
    // Allocated at full room without clearing, then cut to the length target_request returns, so
    // no uninitialized tail is sent.
    QByteArray request(static_cast<qsizetype>(HANDOVER_REQUEST_ROOM), Qt::Uninitialized);
    request.truncate(static_cast<qsizetype>(
        target_request(text.constData(), static_cast<std::size_t>(text.size()), request.data(),
                       HANDOVER_REQUEST_ROOM)));
    switch (send_to_running_instance(QFile::encodeName(class_name).constData(),
                                     request.constData(), static_cast<std::size_t>(request.size()),
                                     timeout_ms, cancel_fd, warn_through_qt)) {
    case Answer::NoInstance: return HandOver::NoInstance;
    case Answer::Unsafe: return HandOver::Unsafe;
    case Answer::Taken: return HandOver::Delivered;
    case Answer::Cancelled: return HandOver::Cancelled;
    // These three leave the switch and become Failed, so the caller cannot tell a refusal from
    // silence or a timeout.
    case Answer::Declined:
    case Answer::Unanswered:
    case Answer::TimedOut: break;
    }
    return HandOver::Failed;
}

} // namespace zk

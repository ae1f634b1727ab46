// The socket helpers. Every socket ws_socket makes is already non-blocking,
// so there is no separate step for that here.
#include "socket_helpers.h"

#include "platform/log.h"
#include "platform/socket_error_words.h"
#include "platform/user_interface.h"

#include <QCoreApplication>

namespace zk {
namespace {

// Closes a socket that failed a later step without losing the error that
// made it fail, then reports that error.
void close_and_report(SOCKET& s, const char* text) {
    const int error = last_socket_error();
    Killsocket(s);
    set_last_socket_error(error);
    report_socket_error(QLatin1String(text), true);
}

} // namespace

bool open_socket(SOCKET& talk_socket, sockaddr_in& talk_addr) {
    // A socket left over from an earlier attempt would leak otherwise.
    if (talk_socket != INVALID_SOCKET)
        Killsocket(talk_socket);
    talk_addr = make_address(own_address, 0);
    talk_socket = ws_socket(AF_INET, SOCK_STREAM, 0);
    if (talk_socket == INVALID_SOCKET) {
        report_socket_error(QStringLiteral(QT_TRANSLATE_NOOP(
                                "SocketErrors", "socket() returned -1 in open_socket")),
                            true);
        return false;
    }
    // Keys are one byte each; without this the second key of a series
    // waits for the peer's delayed acknowledgement of the first.
    if (ws_send_at_once(talk_socket) == SOCKET_ERROR)
        log_message(LOG_SOCKETS, "Could not ask for keys to be sent at once (%d)",
                    last_socket_error());
    if (ws_bind(talk_socket, talk_addr) == SOCKET_ERROR) {
        report_socket_error(
            QStringLiteral(QT_TRANSLATE_NOOP("SocketErrors", "Binding local socket")), true);
        return false;
    }
    if (ws_getsockname(talk_socket, &talk_addr) == SOCKET_ERROR) {
        report_socket_error(
            QStringLiteral(QT_TRANSLATE_NOOP("SocketErrors", "Bad address for socket")), true);
        return false;
    }
    // Keep the port the system chose, but name the address peers can reach.
    talk_addr.sin_addr.s_addr = own_address;
    log_message(LOG_SOCKETS, "Got talk socket (%d)", talk_socket);
    return true;
}

SOCKET init_dgram(sockaddr_in& address, MessageTarget* window, unsigned message) {
    address = make_address(own_address, 0);
    SOCKET s = ws_socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) {
        report_socket_error(
            QStringLiteral(QT_TRANSLATE_NOOP("SocketErrors", "Bad socket in init_dgram")), true);
        return INVALID_SOCKET;
    }
    if (ws_bind(s, address) == SOCKET_ERROR) {
        close_and_report(s, QT_TRANSLATE_NOOP("SocketErrors", "Couldn't bind control socket"));
        return INVALID_SOCKET;
    }
    if (ws_getsockname(s, &address) == SOCKET_ERROR) {
        close_and_report(s, QT_TRANSLATE_NOOP("SocketErrors", "Bad address for ctl socket"));
        return INVALID_SOCKET;
    }
    address.sin_addr.s_addr = own_address;
    // Without read events no answer would ever be seen: fail now, not silently later.
    if (async_select(s, window, message, FD_READ) == SOCKET_ERROR) {
        close_and_report(s, QT_TRANSLATE_NOOP("SocketErrors", "Couldn't watch control socket"));
        return INVALID_SOCKET;
    }
    return s;
}

int Killsocket(SOCKET& s) {
    if (s == INVALID_SOCKET) {
        log_message(LOG_SOCKETS, "Killsocket(%d): already invalid", s);
        return 0;
    }
    const int result = ws_closesocket(s);
    log_message(LOG_SOCKETS, "Killsocket(%d): closesocket returns %d", s, result);
    // Linux releases the descriptor even when close reports an error, so
    // the handle is never valid afterwards; closing it again could hit a
    // descriptor that was reused meanwhile.
    s = INVALID_SOCKET;
    return result == SOCKET_ERROR ? SOCKET_ERROR : 0;
}

void report_socket_error(const QString& text, bool show, const QString& advice) {
    // Taken first: the box's nested loop may run other socket calls.
    const int error = last_socket_error();
    if (show) {
        // The number, then what it means on Linux and what to do.
        const SocketErrorWords words = socket_error_words(error);
        QString box_text = QString::fromStdString(numbered_socket_error("Error #", error));
        box_text += QStringLiteral("\n\n") + shown_socket_words(words.happened);
        box_text +=
            QStringLiteral("\n\n") + (advice.isEmpty() ? shown_socket_words(words.remedy) : advice);
        // The log below keeps the English text; a formatted one stays English here too.
        const QString shown =
            QCoreApplication::translate("SocketErrors", text.toUtf8().constData());
        message_box(box_text,
                    QCoreApplication::translate("SocketErrors", "Zandrik : %1").arg(shown),
                    MB_OK | MB_ICONWARNING);
    }
    log_message(LOG_ALWAYS, "%s : Error #%d", text.toUtf8().constData(), error);
}

} // namespace zk

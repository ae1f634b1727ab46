// The talk daemon's sockets and receive loop: opening and closing the two
// daemon sockets, draining a socket's datagrams into requests and sending
// each answer back from the address its request came to. The dispatch of a
// request is in talk_daemon_requests.cpp, announcements and rings in
// talk_daemon_announcements.cpp.
#include "talk_daemon.h"

#include "daemon/response_sink.h"
#include "platform/log.h"
#include "platform/socket_error_words.h"
#include "platform/user_interface.h"
#include "platform/window_messages.h"
#include "platform/winsock.h"
#include "protocol/ntalk_ctl_msg.h"
#include "protocol/ntalk_ctl_response.h"
#include "protocol/otalk_ctl_msg.h"
#include "protocol/otalk_ctl_response.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <arpa/inet.h>
#include <unistd.h>

namespace zk {
namespace {

// A path as one shell word, so the command can be pasted as shown.
QString shell_word(const QString& path) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// How to let the program bind the privileged talk ports: through sudo
// where there is one, else as root. Each command is one line to copy (the
// box never breaks a line indented by four blanks).
QString port_permission_advice() {
    const bool sudo = !QStandardPaths::findExecutable(QStringLiteral("sudo")).isEmpty();
    const QString prefix = sudo ? QStringLiteral("sudo ") : QString();
    const QString lead =
        sudo ? TalkDaemon::tr("The talk ports 517 and 518 are privileged on Linux.  To let Zandrik "
                              "use them, run once (again after each update of the program):")
             : TalkDaemon::tr("The talk ports 517 and 518 are privileged on Linux.  To let Zandrik "
                              "use them, run once as root (again after each update of the "
                              "program):");
    return lead +
           QStringLiteral("\n    %1setcap cap_net_bind_service=+ep %2\n")
               .arg(prefix, shell_word(QCoreApplication::applicationFilePath())) +
           TalkDaemon::tr("or allow the low ports to every program, until the next reboot, with:") +
           QStringLiteral("\n    %1sysctl net.ipv4.ip_unprivileged_port_start=517").arg(prefix);
}

// The refused bind: what it means for the user first, then the error.
void show_ports_refused(const QString& caption) {
    const int error = last_socket_error();
    const SocketErrorWords words = socket_error_words(error);
    message_box(TalkDaemon::tr("Zandrik cannot use the talk ports.") + QStringLiteral("\n\n") +
                    QString::fromStdString(numbered_socket_error("Error #", error)) +
                    QStringLiteral("\n\n") + shown_socket_words(words.happened) +
                    QStringLiteral("\n\n") + port_permission_advice(),
                QCoreApplication::translate("SocketErrors", "Zandrik : %1").arg(caption),
                MB_OK | MB_ICONWARNING);
    set_last_socket_error(error); // the box's loop may have run other socket calls
    report_socket_error(caption, false);
}

// The port another program holds, and how to find which.
void show_port_in_use(const QString& name, std::uint16_t port) {
    message_box(TalkDaemon::tr("Some other process seems to have already bound the %1 "
                               "socket - this usually means you have some other talk "
                               "program already running.  Please shut it down and then "
                               "try Zandrik again.")
                        .arg(name) +
                    QStringLiteral("\n\n") +
                    TalkDaemon::tr("UDP port %1 is taken.  This shows which program holds it "
                                   "(run as root to see every user's):")
                        .arg(port) +
                    QStringLiteral("\n    ss -ulpn 'sport = :%1'\n").arg(port) +
                    TalkDaemon::tr("The usual holder is the inetd that Debian's talkd package "
                                   "brings."),
                TalkDaemon::tr("Error binding socket - Zandrik aborting!"), MB_OK | MB_ICONWARNING);
}

// A socket the launcher could not make or bind, as this process's own
// failed call would have left it.
bool take_bound_port(const BoundPort& bound, SOCKET& sock, bool& bind_failed) {
    bind_failed = bound.step == BoundPort::BindFailed;
    if (bound.step == BoundPort::Bound) {
        sock = ws_adopt_socket(bound.fd);
        if (sock != INVALID_SOCKET)
            return true;
        ::close(bound.fd);
        return false;
    }
    set_last_socket_error(winsock_error_from_errno(bound.error));
    return false;
}

} // namespace

TalkDaemon::TalkDaemon(DaemonHost& host)
    : host_(host), host_req_(*this, LOOKUP_TIMER, LOOKUP_TIMER_MS) {
    table_.set_ring_answerer(this);
}

TalkDaemon::~TalkDaemon() {
    destroy_table_entries();
    destroy_host_requests();
    close_daemon_sockets();
    destroy_answer_list();
    destroy_rings();
}

// ---- Sockets ----

bool TalkDaemon::open_daemon_socket(SOCKET& sock, const BoundPort* bound, const char* upper_name,
                                    const char* lower_name, std::uint16_t port) {
    const QString name = QLatin1String(upper_name);
    bool bind_failed = false;
    if (bound) {
        if (!take_bound_port(*bound, sock, bind_failed) && !bind_failed) {
            report_socket_error(QStringLiteral("Couldn't get %1 socket").arg(name), true);
            return false;
        }
    } else {
        sock = ws_socket(AF_INET, SOCK_DGRAM, 0);
        if (sock == INVALID_SOCKET) {
            report_socket_error(QStringLiteral("Couldn't get %1 socket").arg(name), true);
            return false;
        }
        bind_failed = ws_bind(sock, make_address(htonl(INADDR_ANY), htons(port))) != 0;
    }
    if (bind_failed) {
        const QString caption = QStringLiteral("%1 Control socket bind").arg(name);
        if (last_socket_error() == WSAEADDRINUSE)
            show_port_in_use(name, port);
        else if (last_socket_error() == WSAEACCES)
            show_ports_refused(caption);
        else
            report_socket_error(caption, true);
        return false;
    }
    // Bound to the any-address, yet every answer must leave from the
    // address its request came to: the socket reports that per datagram.
    if (ws_enable_packet_info(sock) != 0)
        report_socket_error(QStringLiteral("Asking the %1 socket for arrival addresses").arg(name),
                            false);
    log_message(LOG_SOCKETS, "Got %s daemon socket (%d)", lower_name, sock);
    return true;
}

bool TalkDaemon::open_daemon_sockets(std::uint16_t ntalk_port, std::uint16_t otalk_port,
                                     const BoundPorts* bound) {
    const bool ntalk_open = open_daemon_socket(ntalkd_sock, bound ? &bound->ntalk : nullptr,
                                               "NTALK", "ntalk", ntalk_port);
    // The launcher's other socket is not taken then: it goes at once.
    if (!ntalk_open && bound && bound->otalk.fd >= 0)
        ::close(bound->otalk.fd);
    if (!ntalk_open || !open_daemon_socket(otalkd_sock, bound ? &bound->otalk : nullptr, "OTALK",
                                           "otalk", otalk_port)) {
        host_.post_close(); // a socket already open goes with the shutdown
        return false;
    }
    async_select(ntalkd_sock, host_.event_target(), WM_NTALKD_EVENT, FD_READ);
    async_select(otalkd_sock, host_.event_target(), WM_OTALKD_EVENT, FD_READ);
    return true;
}

SOCKET TalkDaemon::socket_of(int variant) const {
    return variant == VARIANT_OTALK ? otalkd_sock : ntalkd_sock;
}

bool TalkDaemon::handle_message(unsigned message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_NTALKD_EVENT:
        handle_socket_event(VARIANT_NTALK, lparam);
        return true;
    case WM_OTALKD_EVENT:
        handle_socket_event(VARIANT_OTALK, lparam);
        return true;
    case WM_ANNOUNCE_RESOLVED:
        lookup_done(static_cast<TaskHandle>(wparam), lparam);
        return true;
    default:
        return false;
    }
}

void TalkDaemon::handle_socket_event(int variant, LPARAM event) {
    if (select_event(event) != static_cast<unsigned>(FD_READ)) {
        message_box(tr("Unknown message %1").arg(event), variant == VARIANT_NTALK
                                                             ? tr("Talkd Socket Error")
                                                             : tr("OTalkd Socket Error"));
        return;
    }
    if (variant == VARIANT_NTALK) {
        NtalkCtlMsg request;
        receive_requests(ntalkd_sock, request, std::make_unique<NtalkCtlResponse>());
    } else {
        OtalkCtlMsg request;
        receive_requests(otalkd_sock, request, std::make_unique<OtalkCtlResponse>());
    }
}

void TalkDaemon::receive_requests(SOCKET& socket, CtlMsg& request,
                                  std::unique_ptr<CtlResponse> response) {
    const LifeWatch life = watch_life();
    const int size = request.size();
    int error = 0;
    // A flood must not keep the window's other messages waiting: after this
    // many datagrams the loop yields, and the socket's next read event (it
    // comes while data remains) goes on with the rest.
    for (int taken = 0; taken < MAX_DATAGRAMS_PER_EVENT && socket != INVALID_SOCKET; ++taken) {
        const SOCKET s = socket;
        std::uint32_t arrived_at = 0;
        sockaddr_in from{};
        const int length = ws_recvfrom_local(s, request.raw(), size, &from, &arrived_at);
        if (length == SOCKET_ERROR) {
            error = last_socket_error();
            break;
        }
        if (length != size)
            continue; // not a request of this variant
        std::unique_ptr<CtlResponse> next = response->create();
        const int result =
            process_request(request.decode(), response, arrived_at, from.sin_addr.s_addr);
        if (life.expired())
            return; // a pop-up's loop saw the daemon end
        // A pop-up's loop may have closed the socket meanwhile, and its number
        // may already belong to another socket: the answer has no way out then.
        if (result == ANSWER_NOW && socket == s)
            send_response_from(s, std::move(response), arrived_at);
        if (life.expired())
            return;
        response = std::move(next); // a kept or dropped response is gone either way
    }
    response.reset();
    if (error != 0 && error != WSAEWOULDBLOCK && error != WSAECONNREFUSED &&
        error != WSAEHOSTUNREACH && error != WSAEACCES)
        report_socket_error(QStringLiteral("TALKD receive error"), false);
}

void TalkDaemon::send_response_from(SOCKET s, std::unique_ptr<CtlResponse> response,
                                    std::uint32_t from) {
    const int size = response->size();
    int sent = size;
    if (sink_)
        sink_->take_response(s, *response, from);
    else
        sent = ws_sendto_from(s, response->raw(), size, response->reply_to, from);
    if (sent == size) {
        if (log_wanted(LOG_PACKETS))
            log_message(LOG_PACKETS, "Sent response %d to %s", response->answer(),
                        dotted(response->reply_to.sin_addr.s_addr).c_str());
    } else if (sent == SOCKET_ERROR) {
        report_socket_error(QStringLiteral("Sending talkd response"), false);
    } else {
        response.reset();
        message_box(tr("Error sending response!"), tr("Ctl Socket Error"));
    }
}

void TalkDaemon::send_held_answer(HostRequest& record, std::uint8_t code) {
    std::unique_ptr<CtlResponse> response = std::move(record.response);
    if (!response)
        return;
    response->answer() = code;
    // The kept response is that of the latest announcement, which may have
    // come over the other variant than the first: it leaves from its own port.
    const int variant = dynamic_cast<const OtalkCtlResponse*>(response.get()) ? VARIANT_OTALK
                                                                              : VARIANT_NTALK;
    send_response_from(socket_of(variant), std::move(response), record.reply_from);
}

// ---- Timers ----

void TalkDaemon::start_timer(unsigned timer_id, unsigned interval_ms) {
    host_.start_timer(timer_id, interval_ms);
}

void TalkDaemon::stop_timer(unsigned timer_id) { host_.stop_timer(timer_id); }

bool TalkDaemon::handle_timer(unsigned timer_id) {
    if (timer_id == LOOKUP_TIMER) {
        tick_host_requests();
        return true;
    }
    if (timer_id == RING_TIMER) {
        tick_rings();
        return true;
    }
    return false;
}

// ---- Shutdown ----

void TalkDaemon::destroy_table_entries() {
    // Rings withdrawn by the program's own end are not missed calls.
    destroying_table_ = true;
    table_.destroy_all();
    destroying_table_ = false;
}

void TalkDaemon::destroy_host_requests() { host_req_.destroy_all(); }

void TalkDaemon::close_daemon_sockets() {
    // Linux has no blocking call to cancel, and a failed close still frees
    // the descriptor, so one Killsocket per socket is the whole step.
    if (ntalkd_sock != INVALID_SOCKET)
        Killsocket(ntalkd_sock);
    if (otalkd_sock != INVALID_SOCKET)
        Killsocket(otalkd_sock);
}

} // namespace zk

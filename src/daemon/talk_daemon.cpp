// The talk daemon's sockets and receive loop: opening and closing the two
// daemon sockets, draining a socket's datagrams into requests and sending
// each answer back from the address its request came to. The dispatch of a
// request is in talk_daemon_requests.cpp, announcements and rings in
// talk_daemon_announcements.cpp.
#include "talk_daemon.h"

#include "daemon/response_sink.h"
#include "platform/log.h"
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
#include <arpa/inet.h>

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

// How to let the program bind the privileged talk ports.
QString port_permission_advice() {
    return TalkDaemon::tr(
               "The talk ports 517 and 518 are privileged on Linux.  To let Zandrik use them, "
               "run once (again after each update of the program):\n"
               "    sudo setcap cap_net_bind_service=+ep %1\n"
               "or allow the low ports to every program, until the next reboot, with:\n"
               "    sudo sysctl net.ipv4.ip_unprivileged_port_start=517")
        .arg(shell_word(QCoreApplication::applicationFilePath()));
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

bool TalkDaemon::open_daemon_socket(SOCKET& sock, const char* upper_name, const char* lower_name,
                                    std::uint16_t port) {
    const QString name = QLatin1String(upper_name);
    sock = ws_socket(AF_INET, SOCK_DGRAM, 0);
    if (sock == INVALID_SOCKET) {
        report_socket_error(QStringLiteral("Couldn't get %1 socket").arg(name), true);
        return false;
    }
    if (ws_bind(sock, make_address(htonl(INADDR_ANY), htons(port))) != 0) {
        if (last_socket_error() == WSAEADDRINUSE) {
            message_box(tr("Some other process seems to have already bound the %1 "
                           "socket - this usually means you have some other talk "
                           "program already running.  Please shut it down and then "
                           "try Zandrik again.")
                            .arg(name),
                        tr("Error binding socket - Zandrik aborting!"), MB_OK | MB_ICONWARNING);
        } else {
            report_socket_error(QStringLiteral("%1 Control socket bind").arg(name), true,
                                last_socket_error() == WSAEACCES ? port_permission_advice()
                                                                 : QString());
        }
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

bool TalkDaemon::open_daemon_sockets(std::uint16_t ntalk_port, std::uint16_t otalk_port) {
    if (!open_daemon_socket(ntalkd_sock, "NTALK", "ntalk", ntalk_port) ||
        !open_daemon_socket(otalkd_sock, "OTALK", "otalk", otalk_port)) {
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

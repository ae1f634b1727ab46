// TalkSession: the set-up of a call and the dispatch of the window's
// socket events and timers.
#include "session/talk_session.h"

#include "config/settings.h"
#include "platform/log.h"
#include "platform/timer_service.h"
#include "platform/user_interface.h"
#include "platform/window_messages.h"
#include "protocol/daemon_port.h"
#include "protocol/ntalk_ctl_msg.h"
#include "protocol/otalk_ctl_msg.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "protocol/wire_format.h"
#include "session/machine_addresses.h"
#include "session/session_ids.h"

#include <arpa/inet.h>

namespace zk {

using namespace session;

namespace {

constexpr std::uint32_t ADDRESS_UNKNOWN = INADDR_NONE;

// The text before the first "@" of a party's address.
std::string user_part(const QString& party) {
    const qsizetype at = party.indexOf(QLatin1Char('@'));
    return (at >= 0 ? party.left(at) : party).toStdString();
}

} // namespace

TalkSession::TalkSession(TalkView& view, const TalkCall& call)
    : view_(view), local_user_(call.local_user), remote_party_(call.remote_user),
      remote_tty_(call.tty.isEmpty() ? QStringLiteral("Any") : call.tty), remote_host_(call.host),
      remote_ip_(call.remote_address == 0 ? ADDRESS_UNKNOWN : call.remote_address),
      requests_(*this, view, ctl_socket_), connection_(*this, view, talk_socket_, remote_party_,
                                                       remote_ip_, [this] { close_connection(); }) {
    if (remote_host_.isEmpty() && remote_ip_ != ADDRESS_UNKNOWN)
        remote_host_ = QString::fromStdString(dotted(remote_ip_));
    if (!call.initiator) {
        use_otalk_ = call.variant == VARIANT_OTALK;
        use_ntalk_ = !use_otalk_;
    }
}

TalkSession::~TalkSession() {
    timer_service().kill_timers_of(this);
    if (resolve_task_ != 0)
        cancel_async_request(resolve_task_);
    requests_.release_records();
    connection_.end();
    for (SOCKET* s : {&ntalk_socket_, &otalk_socket_, &ctl_socket_, &talk_socket_})
        if (*s != INVALID_SOCKET)
            Killsocket(*s);
}

// --- Starting an attempt -------------------------------------------------

void TalkSession::Start_Talk() {
    // "Try again" exists only once an attempt has ended; a second start
    // while one runs would leave the first one's sockets behind.
    if (started_ && !can_retry_) {
        log_message(LOG_SOCKETS, "Start_Talk while an attempt runs: ignored.");
        return;
    }
    started_ = true;
    set_can_retry(false);
    if (remote_ip_ != ADDRESS_UNKNOWN) {
        log_message(LOG_SOCKETS, "Had IP address in Start_Talk.");
        begin_attempt();
        return;
    }
    std::uint32_t parsed = 0;
    const bool dotted_host = parse_dotted(remote_host_.toStdString(), parsed);
    remote_ip_ = dotted_host ? parsed : ADDRESS_UNKNOWN;
    host_buffer_ = HostEntry{};
    resolve_task_ =
        dotted_host ? async_get_host_by_addr(this, WM_HOSTNAME_RESOLVED, remote_ip_, &host_buffer_)
                    : async_get_host_by_name(this, WM_HOSTNAME_RESOLVED, remote_host_.toStdString(),
                                             &host_buffer_);
    if (resolve_task_ == 0) {
        const LifeWatch life = watch_life();
        report_socket_error(QStringLiteral("Couldn't initiate async hostname resolution"), true);
        if (!life.expired())
            view_.post_close();
        return;
    }
    view_.show_status(QStringLiteral("Resolving hostname..."));
    set_timer(this, RESOLVE_TIMER, RESOLVE_TIMER_MS);
}

void TalkSession::OnHostnameMsg(WPARAM wparam, LPARAM lparam) {
    if (resolve_task_ == 0) {
        log_message(LOG_EVENTS, "Called OnHostnameMsg without a task handle...weird!");
        return;
    }
    if (static_cast<TaskHandle>(wparam) != resolve_task_)
        return; // an answer to a look-up this window no longer waits for
    resolve_task_ = 0;
    kill_timer(this, RESOLVE_TIMER);
    int error = select_error(lparam);
    if (error == 0 && host_buffer_.addresses.empty())
        error = WSANO_DATA;
    if (error == 0) {
        remote_ip_ = host_buffer_.addresses.front();
        if (!host_buffer_.name.empty())
            remote_host_ = QString::fromStdString(host_buffer_.name);
        log_message(LOG_WARNINGS, "(TalkWindow) DNS returned %s [%s]",
                    remote_host_.toUtf8().constData(), dotted(remote_ip_).c_str());
        begin_attempt();
        return;
    }
    if (remote_ip_ == ADDRESS_UNKNOWN) {
        QString reason;
        if (error == WSAHOST_NOT_FOUND)
            reason = QStringLiteral("Host not found");
        else if (error == WSANO_DATA)
            reason = QStringLiteral("No IP address associated with name");
        else
            reason = QStringLiteral("Error code %1").arg(error);
        const QString text = QStringLiteral("Couldn't resolve hostname!  (%1)").arg(reason);
        view_.show_status(text);
        log_message(LOG_EVENTS, "%s", text.toUtf8().constData());
        set_can_retry(true);
        return;
    }
    log_message(LOG_SOCKETS, "DNS returned %d, but we had an IP address.", error);
    begin_attempt();
}

void TalkSession::resolve_timed_out() {
    kill_timer(this, RESOLVE_TIMER);
    if (resolve_task_ != 0)
        cancel_async_request(resolve_task_);
    resolve_task_ = 0;
    view_.show_status(QStringLiteral("DNS timed out resolving hostname..."));
    set_can_retry(true);
}

void TalkSession::begin_attempt() {
    const qsizetype at = remote_party_.indexOf(QLatin1Char('@'));
    if (at >= 0)
        remote_party_.truncate(at + 1);
    else
        remote_party_ += QLatin1Char('@');
    remote_party_ += remote_host_;
    view_.set_title(QStringLiteral("Talk with ") + remote_party_);
    if (settings.auto_hotlist)
        view_.add_to_hotlist();

    const bool scanning = !use_ntalk_ && !use_otalk_;
    const LifeWatch life = watch_life();
    if (scanning || use_ntalk_) {
        ntalk_socket_ = init_dgram(ntalk_ctl_addr_, this, WM_NTALK_EVENT);
        if (life.expired() || ntalk_socket_ == INVALID_SOCKET)
            return;
        log_message(LOG_SOCKETS, "Got ntalk socket (%d)", ntalk_socket_);
    }
    if (scanning || use_otalk_) {
        otalk_socket_ = init_dgram(otalk_ctl_addr_, this, WM_OTALK_EVENT);
        if (life.expired())
            return;
        if (otalk_socket_ == INVALID_SOCKET) {
            Killsocket(ntalk_socket_);
            return;
        }
        log_message(LOG_SOCKETS, "Got otalk socket (%d)", otalk_socket_);
    }
    log_message(LOG_EVENTS, "Attempting talk with %s", remote_party_.toUtf8().constData());
    if (scanning) {
        view_.show_status(QStringLiteral("Scanning for remote talk daemon..."));
        scan_ticks_ = 0;
        scan_for_daemon();
        set_timer(this, SCAN_TIMER, SCAN_TIMER_MS);
    } else {
        use_protocol();
    }
}

// --- Finding the remote daemon -------------------------------------------

void TalkSession::scan_for_daemon() {
    NtalkCtlMsg nprobe;
    OtalkCtlMsg oprobe;
    CtlMsg* probes[2] = {&nprobe, &oprobe};
    for (CtlMsg* probe : probes) {
        probe->type() = LOOK_UP;
        probe->l_name = "zandrik";
        probe->r_name = "zandrik";
        probe->r_tty.clear();
        probe->pack_names();
        write_be32(probe->id_num(), 0xFFFFFFFFu);
        write_family(probe->addr(), TALK_FAMILY);
    }
    sockaddr_to_wire(ntalk_ctl_addr_, nprobe.ctl_addr());
    sockaddr_to_wire(otalk_ctl_addr_, oprobe.ctl_addr());
    // The new-talk probe's process number: 0x5432, least significant byte first.
    nprobe.pid()[0] = 0x32;
    nprobe.pid()[1] = 0x54;
    if (ntalk_socket_ != INVALID_SOCKET)
        ws_sendto(ntalk_socket_, nprobe.raw(), nprobe.size(),
                  make_address(remote_ip_, htons(daemon_port(VARIANT_NTALK))));
    if (otalk_socket_ != INVALID_SOCKET)
        ws_sendto(otalk_socket_, oprobe.raw(), oprobe.size(),
                  make_address(remote_ip_, htons(daemon_port(VARIANT_OTALK))));
}

void TalkSession::read_scan_reply(int variant) {
    const bool ntalk = variant == VARIANT_NTALK;
    SOCKET s = ntalk ? ntalk_socket_ : otalk_socket_;
    if (s == INVALID_SOCKET)
        return;
    std::uint8_t image[24];
    sockaddr_in from{};
    if (ws_recvfrom(s, image, sizeof image, &from) == SOCKET_ERROR) {
        const int error = last_socket_error();
        if (error != WSAEWOULDBLOCK && error != WSAECONNREFUSED && error != WSAEHOSTUNREACH &&
            error != WSAEACCES)
            report_socket_error(
                ntalk ? QStringLiteral("Reading from ntalk socket while finding daemon")
                      : QStringLiteral("Reading from otalk socket while finding daemon"),
                false);
        return;
    }
    // Only the daemon probed may decide the protocol.
    if (from.sin_addr.s_addr != remote_ip_ || from.sin_port != htons(daemon_port(variant))) {
        log_message(LOG_DETAILS, "Dropped a scan answer from %s:%d (not the daemon probed)",
                    dotted(from.sin_addr.s_addr).c_str(), ntohs(from.sin_port));
        return;
    }
    if (ntalk && !use_otalk_) {
        use_ntalk_ = true;
        use_protocol();
    } else if (!ntalk && !use_ntalk_) {
        use_otalk_ = true;
        use_protocol();
    }
}

void TalkSession::scan_timed_out() {
    if (use_ntalk_ || use_otalk_) {
        kill_timer(this, SCAN_TIMER);
        return;
    }
    if (++scan_ticks_ > MAX_SCAN_TICKS) {
        kill_timer(this, SCAN_TIMER);
        view_.show_status(QStringLiteral("No remote talk daemon!"));
        log_message(LOG_EVENTS, "No remote talk daemon!");
        Killsocket(ntalk_socket_);
        Killsocket(otalk_socket_);
        set_can_retry(true);
        return;
    }
    scan_for_daemon();
}

void TalkSession::use_protocol() {
    kill_timer(this, SCAN_TIMER);
    const int variant = use_otalk_ ? VARIANT_OTALK : VARIANT_NTALK;
    SOCKET unchosen;
    if (variant == VARIANT_NTALK) {
        ctl_socket_ = ntalk_socket_;
        ctl_addr_ = ntalk_ctl_addr_;
        unchosen = otalk_socket_;
    } else {
        ctl_socket_ = otalk_socket_;
        ctl_addr_ = otalk_ctl_addr_;
        unchosen = ntalk_socket_;
    }
    if (unchosen != INVALID_SOCKET)
        ws_closesocket(unchosen);
    ntalk_socket_ = INVALID_SOCKET;
    otalk_socket_ = INVALID_SOCKET;

    requests_.create_records(variant);
    CtlMsg& request = requests_.request();
    request.l_name = local_user_.toStdString();
    request.r_name = user_part(remote_party_);
    request.r_tty = remote_tty_.toStdString();
    request.pack_names();
    write_family(request.addr(), TALK_FAMILY);
    write_family(request.ctl_addr(), TALK_FAMILY);
    write_be32(request.id_num(), 0);

    const LifeWatch life = watch_life();
    const bool opened = open_socket(talk_socket_, talk_addr_);
    if (life.expired())
        return;
    if (opened) {
        check_invitation();
        return;
    }
    requests_.release_records();
    Killsocket(ctl_socket_);
    set_can_retry(true);
}

// --- Looking for the other party's invitation ----------------------------

void TalkSession::check_invitation() {
    sockaddr_to_wire(ctl_addr_, requests_.request().ctl_addr());
    view_.show_status(QStringLiteral("Checking for invitation on caller's machine"));
    requests_.send_request(remote_ip_, IDENTIFY, [this](int result) { identify_done(result); });
}

void TalkSession::identify_done(int result) {
    // Only our daemon answers IDENTIFY with its own type and SUCCESS.
    if (result == 0 && requests_.response().type() == IDENTIFY &&
        requests_.response().answer() == SUCCESS) {
        view_.set_remote_wrap_col(0);
        view_.set_wrap_pane(QStringLiteral("Remote Auto-Wrap: OFF (Zandrik detected)"));
    }
    requests_.send_request(remote_ip_, LOOK_UP, [this](int r) { look_up_done(r); });
}

void TalkSession::look_up_done(int result) {
    if (result != 0 || requests_.response().answer() != SUCCESS) {
        start_inviting();
        return;
    }
    CtlResponse& response = requests_.response();
    write_be32(requests_.request().id_num(), read_host32(response.id_num()));
    log_message(LOG_DETAILS, "Confirmed foreign invitation!");
    view_.show_status(QStringLiteral("Waiting to connect with caller"));
    if (read_host_family(response.addr()) != TALK_FAMILY) {
        log_message(LOG_WARNINGS, "Response uses invalid network address for talk socket");
        Killsocket(ctl_socket_);
        return;
    }
    caller_addr_ = sockaddr_from_host_image(response.addr());
    connect_to_caller();
}

void TalkSession::connect_to_caller() {
    // An interrupted connect is started again, a few times at most.
    for (int attempt = 0; attempt < 4; ++attempt) {
        async_select(talk_socket_, this, WM_TALK_EVENT, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
        if (ws_connect(talk_socket_, caller_addr_) == 0) {
            connect_completed(0);
            return;
        }
        const int error = last_socket_error();
        if (error == WSAEWOULDBLOCK) {
            // The control socket stays until the connect is through: a
            // refusal then still needs it for the stale invitation's DELETE.
            connecting_ = true;
            return;
        }
        report_socket_error(QStringLiteral("Connecting to foreign TCP port"), false);
        if (error == WSAEINTR)
            continue;
        if (error == WSAECONNREFUSED) {
            caller_gone();
            return;
        }
        set_last_socket_error(error);
        report_socket_error(QStringLiteral("Unable to connect with initiator"), false);
        Killsocket(ctl_socket_);
        return;
    }
    Killsocket(ctl_socket_);
}

void TalkSession::connect_completed(int error) {
    if (!connecting_ && error != 0)
        return;
    connecting_ = false;
    if (error == 0) {
        if (ctl_socket_ != INVALID_SOCKET)
            Killsocket(ctl_socket_);
        connection_.send_edit_chars();
        return;
    }
    set_last_socket_error(error);
    report_socket_error(QStringLiteral("Connecting to foreign TCP port"), false);
    if (error == WSAECONNREFUSED) {
        // Refused later is refused all the same: the caller has gone.
        caller_gone();
        return;
    }
    set_last_socket_error(error);
    report_socket_error(QStringLiteral("Unable to connect with initiator"), false);
    Killsocket(ctl_socket_);
    Killsocket(talk_socket_);
}

void TalkSession::caller_gone() {
    // The request still holds the stale invitation's id.
    requests_.send_request(remote_ip_, DELETE, [this](int) {
        Killsocket(talk_socket_);
        open_socket(talk_socket_, talk_addr_);
        start_inviting();
    });
}

// --- Inviting and ringing ------------------------------------------------

void TalkSession::start_inviting() {
    if (!requests_.has_records())
        return;
    if (ws_listen(talk_socket_, 3) == SOCKET_ERROR)
        report_socket_error(QStringLiteral("Error on attempt to listen for caller"), false);
    async_select(talk_socket_, this, WM_TALK_EVENT, FD_ACCEPT);
    CtlMsg& request = requests_.request();
    sockaddr_to_wire(talk_addr_, request.addr());
    write_be32(request.id_num(), 0xFFFFFFFFu);
    inviting_ = true;
    ring_count_ = 0;
    view_.commands_changed();
    ring_party();
}

void TalkSession::ring_party() {
    if (ring_count_ == 0)
        view_.show_status(QStringLiteral("Trying to connect to your party's talk daemon"));
    requests_.send_request(remote_ip_, ANNOUNCE, [this](int r) { announce_done(r); });
}

void TalkSession::announce_done(int result) {
    if (result != 0) {
        kill_timer(this, RING_TIMER);
        send_delete();
        return;
    }
    CtlResponse& response = requests_.response();
    remote_invite_id_ = read_host32(response.id_num());
    const int answer = response.answer();
    if (answer == SUCCESS) {
        requests_.send_request(own_address, LEAVE_INVITE, [this](int r) { leave_invite_done(r); });
        return;
    }
    const QString text = answer_text(answer);
    if (!text.isEmpty()) {
        view_.show_status(text);
        log_message(LOG_EVENTS, "%s", text.toUtf8().constData());
    }
    kill_timer(this, RING_TIMER);
    send_delete();
    set_can_retry(true);
}

void TalkSession::leave_invite_done(int result) {
    // A time-out leaves the last id: the response then holds another
    // request's answer.
    if (result == 0)
        local_invite_id_ = read_host32(requests_.response().id_num());
    if (ring_count_ == 0 && inviting_) {
        set_timer(this, RING_TIMER, RING_TIMER_MS);
        view_.show_status(QStringLiteral("Waiting for your party to respond..."));
    }
}

void TalkSession::ring_timed_out() {
    if (!inviting_) {
        kill_timer(this, RING_TIMER);
        return;
    }
    if (++ring_count_ <= MAX_RINGS) {
        ring_again();
        return;
    }
    kill_timer(this, RING_TIMER);
    const QString callee = QString::fromStdString(requests_.request().r_name);
    // Everything is withdrawn before the box: a connection that came in
    // while it is open must not be torn down when it closes.
    send_delete();
    view_.show_status(QStringLiteral("No answer."));
    log_message(LOG_EVENTS, "No answer.");
    set_can_retry(true);
    message_box(QStringLiteral("Timeout calling '%1'.  No answer.").arg(callee), app_title, MB_OK);
}

void TalkSession::ring_again() {
    view_.show_status(QStringLiteral("Ringing your party again..."));
    // Above the id the daemon gave: it takes this as a new announcement.
    write_be32(requests_.request().id_num(), remote_invite_id_ + 1);
    ring_party();
}

bool TalkSession::peer_allowed(std::uint32_t peer_net) const {
    if (peer_net == remote_ip_)
        return true;
    const MachineAddresses machine;
    return machine.is_own(remote_ip_) && machine.is_own(peer_net);
}

void TalkSession::accept_caller() {
    sockaddr_in peer{};
    const SOCKET accepted = ws_accept(talk_socket_, &peer);
    if (accepted == INVALID_SOCKET) {
        if (last_socket_error() == WSAEWOULDBLOCK)
            return; // the connection went before we took it; keep listening
        report_socket_error(QStringLiteral("Accepting new connection"), false);
        kill_timer(this, RING_TIMER);
        Killsocket(talk_socket_);
        return;
    }
    if (!peer_allowed(peer.sin_addr.s_addr)) {
        log_message(LOG_WARNINGS, "Refused a talk connection from %s:%d (not the party called)",
                    dotted(peer.sin_addr.s_addr).c_str(), ntohs(peer.sin_port));
        SOCKET stranger = accepted;
        Killsocket(stranger);
        return;
    }
    kill_timer(this, RING_TIMER);
    log_message(LOG_SOCKETS, "Got connection, closing socket...");
    Killsocket(talk_socket_);
    talk_socket_ = accepted;
    async_select(talk_socket_, this, WM_TALK_EVENT, FD_READ | FD_WRITE | FD_CLOSE);
    connection_.send_edit_chars();

    // A re-ring may still be waiting for its answer; the DELETEs go now.
    requests_.abandon();
    if (!requests_.has_records())
        return;
    write_be32(requests_.request().id_num(), local_invite_id_);
    requests_.send_request(own_address, DELETE, [this](int) {
        log_message(LOG_SOCKETS, "Deleted local invite...");
        write_be32(requests_.request().id_num(), remote_invite_id_);
        requests_.send_request(remote_ip_, DELETE, [this](int) {
            Killsocket(ctl_socket_);
            log_message(LOG_SOCKETS, "Deleted remote invite...");
            inviting_ = false;
            view_.commands_changed();
        });
    });
}

void TalkSession::send_delete() {
    inviting_ = false;
    kill_timer(this, RING_TIMER);
    if (ctl_socket_ != INVALID_SOCKET)
        async_select(ctl_socket_, this, 0, 0);
    Killsocket(talk_socket_);
    // The DELETEs go once; nothing waits for their answers.
    requests_.abandon();
    if (requests_.has_records() && ctl_socket_ != INVALID_SOCKET) {
        CtlMsg& request = requests_.request();
        const std::uint16_t port = htons(daemon_port(request.variant()));
        request.type() = DELETE;
        write_be32(request.id_num(), remote_invite_id_);
        if (ws_sendto(ctl_socket_, request.raw(), request.size(), make_address(remote_ip_, port)) !=
            request.size())
            report_socket_error(QStringLiteral("send_delete (remote)"), false);
        write_be32(request.id_num(), local_invite_id_);
        if (ws_sendto(ctl_socket_, request.raw(), request.size(),
                      make_address(own_address, port)) != request.size())
            report_socket_error(QStringLiteral("send_delete (local)"), false);
    }
    Killsocket(ctl_socket_);
    view_.commands_changed();
}

// --- The conversation and its end ---------------------------------------

void TalkSession::init_timed_out() {
    kill_timer(this, INIT_TIMER);
    const LifeWatch life = watch_life();
    message_box(QStringLiteral("Timeout waiting for talk initialization"),
                QStringLiteral("Aborting talk..."), MB_OK);
    if (!life.expired())
        view_.post_close();
}

bool TalkSession::send_char(char32_t c) {
    return connection_.send_char(c);
}

void TalkSession::send_block(std::string bytes) {
    connection_.send_block(std::move(bytes));
}

void TalkSession::close_connection() {
    const bool was_connected = connection_.end();
    if (inviting_)
        send_delete();
    Killsocket(talk_socket_);
    requests_.release_records();
    if (ctl_socket_ != INVALID_SOCKET)
        Killsocket(ctl_socket_);
    connecting_ = false;
    if (was_connected) {
        view_.set_connected(false);
        log_message(LOG_EVENTS, "Connection to %s closed.", remote_party_.toUtf8().constData());
    }
    view_.show_status(QStringLiteral("Connection closed..."));
    set_can_retry(true);
}

void TalkSession::close_window() {
    if (resolve_task_ != 0) {
        cancel_async_request(resolve_task_);
        resolve_task_ = 0;
    }
    kill_timer(this, RESOLVE_TIMER);
    // Nothing of the set-up may fire between now and the window's end.
    timer_service().kill_timers_of(this);
    // The invitations are withdrawn first, while the control socket that
    // sends the DELETEs is still open; then every socket goes.
    close_connection();
    Killsocket(otalk_socket_);
    Killsocket(ntalk_socket_);
    if (ctl_socket_ != INVALID_SOCKET)
        Killsocket(ctl_socket_);
}

// --- Events ----------------------------------------------------------------

LRESULT TalkSession::handle_message(unsigned message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_NTALK_EVENT:
        handle_control_event(VARIANT_NTALK, lparam);
        break;
    case WM_OTALK_EVENT:
        handle_control_event(VARIANT_OTALK, lparam);
        break;
    case WM_TALK_EVENT:
        if (static_cast<SOCKET>(wparam) == talk_socket_)
            handle_talk_event(lparam);
        break;
    case WM_HOSTNAME_RESOLVED:
        OnHostnameMsg(wparam, lparam);
        break;
    default:
        break;
    }
    return 0;
}

void TalkSession::handle_control_event(int variant, LPARAM event) {
    if (select_event(event) != static_cast<unsigned>(FD_READ)) {
        message_box(QStringLiteral("Unknown message %1").arg(static_cast<qlonglong>(event)),
                    QStringLiteral("Control Socket Confusion"), MB_OK);
        return;
    }
    const bool chosen = variant == VARIANT_NTALK ? use_ntalk_ : use_otalk_;
    if (chosen)
        requests_.read_reply();
    else
        read_scan_reply(variant);
}

void TalkSession::handle_talk_event(LPARAM event) {
    switch (select_event(event)) {
    case FD_READ:
        connection_.handle_readable();
        break;
    case FD_WRITE:
        connection_.flush();
        break;
    case FD_ACCEPT:
        accept_caller();
        break;
    case FD_CONNECT:
        connect_completed(select_error(event));
        break;
    case FD_CLOSE:
        close_connection();
        break;
    default:
        message_box(QStringLiteral("Unknown message %1").arg(static_cast<qlonglong>(event)),
                    QStringLiteral("Talk Socket Error"), MB_OK);
        break;
    }
}

void TalkSession::handle_timer(unsigned timer_id) {
    switch (timer_id) {
    case REQUEST_TIMER:
        requests_.request_timed_out();
        break;
    case RING_TIMER:
        ring_timed_out();
        break;
    case INIT_TIMER:
        init_timed_out();
        break;
    case SCAN_TIMER:
        scan_timed_out();
        break;
    case RESOLVE_TIMER:
        resolve_timed_out();
        break;
    default:
        break;
    }
}

void TalkSession::set_can_retry(bool can_retry) {
    can_retry_ = can_retry;
    view_.commands_changed();
}

bool TalkSession::connected() const {
    return connection_.connected();
}
bool TalkSession::inviting() const {
    return inviting_;
}
bool TalkSession::can_retry() const {
    return can_retry_;
}
const QString& TalkSession::local_user() const {
    return local_user_;
}
const QString& TalkSession::remote_party() const {
    return remote_party_;
}
const QString& TalkSession::remote_host() const {
    return remote_host_;
}
std::uint32_t TalkSession::remote_ip() const {
    return remote_ip_;
}

} // namespace zk

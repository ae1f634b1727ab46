// TalkSession: making and ending the session, the end of the
// conversation, and the dispatch of the window's socket events and timers
// to the set-up's steps (in the talk_session_*.cpp files beside this one).
#include "session/talk_session.h"

#include "platform/log.h"
#include "platform/timers.h"
#include "platform/user_interface.h"
#include "platform/window_messages.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "session/pin_decision.h"
#include "session/session_ids.h"

#include <arpa/inet.h>

#include <string>

namespace zk {

using namespace session;

// The connection keeps references to talk_socket_, remote_party_ and remote_ip_, so it sees later
// changes to them. Members are built in the order the class declares them, which is why those
// fields must stay declared ahead of connection_. An address of 0 in the call becomes
// ADDRESS_UNKNOWN, so one value alone means not known.
TalkSession::TalkSession(TalkView& view, const TalkCall& call)
    : view_(view), local_user_(call.local_user), remote_party_(call.remote_user),
      remote_tty_(call.tty.isEmpty() ? QStringLiteral("Any") : call.tty), remote_host_(call.host),
      remote_ip_(call.remote_address == 0 ? ADDRESS_UNKNOWN : call.remote_address),
      requests_(*this, view, ctl_socket_), connection_(*this, view, talk_socket_, remote_party_,
                                                       remote_ip_, [this] { close_connection(); }),
      privacy_(std::make_unique<PinDecision>()) {
    // A call that brings an address but no name shows the dotted address as its host.
    if (remote_host_.isEmpty() && remote_ip_ != ADDRESS_UNKNOWN)
        remote_host_ = QString::fromStdString(dotted(remote_ip_));
    connection_.set_hooks([this] { stream_connected(); }, [this] { secure_opened(); },
                          [this](const QString& why) { secure_failed(why); });
    connection_.set_peer_hold_hook([this](bool holds) { peer_holds(holds); });
    answers_ring_ = !call.initiator;
    // An answering window already knows the variant from the ring, so its state starts as if the
    // scan had found that daemon. An initiator keeps the default state and has to find out.
    if (!call.initiator)
        state_ = SetUpState(call.variant == VARIANT_OTALK ? SetUpState::Found::old_talk
                                                          : SetUpState::Found::new_talk);
}

TalkSession::~TalkSession() {
    // Timers go first, so none can fire on a session that is being taken apart. Unlike
    // close_connection, nothing here reports to view_, which may be going too.
    timer_service().kill_timers_of(this);
    list_offer(false);
    if (resolve_task_ != 0)
        cancel_async_request(resolve_task_);
    requests_.release_records();
    connection_.end();
    for (SOCKET* s : {&ntalk_socket_, &otalk_socket_, &ctl_socket_, &talk_socket_})
        if (*s != INVALID_SOCKET)
            Killsocket(*s);
}

// --- The conversation and its end ---------------------------------------

void TalkSession::init_timed_out() {
    // Stopped before the box opens, so the same timeout cannot come in again while the user is
    // reading it.
    kill_timer(this, INIT_TIMER);
    if (connection_.handshaking()) {
        // A peer that stalls the handshake ends this attempt, not the window.
        secure_failed(QStringLiteral(QT_TRANSLATE_NOOP(
            "SecureConnection", "The secure connection was not made within 10 seconds")));
        return;
    }
    // The session can be destroyed while the box is open. The weak pointer lives on the stack and
    // expires with life_, so it can still be asked afterwards, when reading view_ would touch
    // freed memory.
    const LifeWatch life = watch_life();
    message_box(tr("Timeout waiting for talk initialization"), tr("Aborting talk..."), MB_OK,
                view_.box_owner());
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
    // Whether the conversation ran has to be taken from end() now, since the stream's state is
    // gone after it. It decides below whether the view and the log hear of a lost connection or
    // only of an abandoned set-up.
    const bool was_connected = connection_.end();
    list_offer(false);
    // This must come before ctl_socket_ is closed, which carries the DELETEs, and before move_on,
    // which changes the state asked here.
    if (state_.inviting())
        send_delete();
    Killsocket(talk_socket_);
    requests_.release_records();
    if (ctl_socket_ != INVALID_SOCKET)
        Killsocket(ctl_socket_);
    kill_timer(this, CROSSING_TIMER);
    view_.set_peer_address(QString());
    if (was_connected) {
        view_.set_connected(false);
        log_message(LOG_EVENTS, "Connection to %s closed.", remote_party_.toUtf8().constData());
    }
    view_.show_status(tr("Connection closed..."));
    // Last, because move_on calls the view, which may offer another attempt: by then the sockets
    // are closed and the records released.
    move_on(SetUpState::Event::closed);
}

void TalkSession::close_window() {
    if (resolve_task_ != 0) {
        cancel_async_request(resolve_task_);
        // Cleared so that the destructor does not cancel the same look-up again.
        resolve_task_ = 0;
    }
    kill_timer(this, RESOLVE_TIMER);
    // Nothing of the set-up may fire between now and the window's end.
    timer_service().kill_timers_of(this);
    // The invitations are withdrawn first, while the control socket that
    // sends the DELETEs is still open; then every socket goes.
    close_connection();
    // close_connection leaves the two scan sockets alone, so they are closed here.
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
        // An event may still be queued for a talk socket that has since been closed or replaced by
        // a new attempt. Its handle no longer matches, and it is dropped.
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
        message_box(tr("Unknown message %1").arg(static_cast<qlonglong>(event)),
                    tr("Control Socket Confusion"), MB_OK, view_.box_owner());
        return;
    }
    // Once the set-up has settled on this variant, the datagram answers the request under way.
    // Until then, or on the other variant, it can only belong to the scan.
    if (state_.uses(variant))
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
        if (connection_.handshaking()) {
            // What came last may say why (an alert); then the end is the reason.
            connection_.handle_readable();
            // The last read may itself have ended the attempt, which shows as a closed socket. If
            // it completed the handshake instead, end_of_handshake returns false and the close
            // goes on as an ordinary one.
            if (talk_socket_ == INVALID_SOCKET || connection_.end_of_handshake())
                break; // the attempt has ended, with its reason shown
        }
        close_connection();
        break;
    default:
        message_box(tr("Unknown message %1").arg(static_cast<qlonglong>(event)),
                    tr("Talk Socket Error"), MB_OK, view_.box_owner());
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
    // The connection starts this timer, but its running out may end the attempt or the whole
    // window, so the session handles it.
    case INIT_TIMER:
        init_timed_out();
        break;
    case SCAN_TIMER:
        scan_timed_out();
        break;
    case SCAN_GRACE_TIMER:
        scan_grace_over();
        break;
    case RESOLVE_TIMER:
        resolve_timed_out();
        break;
    case CROSSING_TIMER:
        crossing_timed_out();
        break;
    case OPENING_TIMER:
        connection_.opening_timed_out();
        break;
    default:
        break;
    }
}

void TalkSession::name_connection(const char* what, const sockaddr_in& peer) {
    // The port is in network byte order: 518 is stored as the bytes 2 and 6, which a little-endian
    // machine would read as 1538 without ntohs.
    const std::string address =
        dotted(peer.sin_addr.s_addr) + ':' + std::to_string(ntohs(peer.sin_port));
    log_message(LOG_WARNINGS, "%s %s", what, address.c_str());
    view_.set_peer_address(QString::fromStdString(address));
}

// False has two meanings, and in one of them the session no longer exists. A caller must therefore
// return at once on false, without touching a member.
bool TalkSession::open_talk_socket() {
    const LifeWatch life = watch_life();
    const bool opened = open_socket(talk_socket_, talk_addr_);
    if (life.expired())
        return false; // the window went meanwhile: nothing of it may be touched
    if (!opened) {
        // The attempt ends here; the user may try again.
        requests_.release_records();
        Killsocket(ctl_socket_);
        move_on(SetUpState::Event::no_talk_socket);
    }
    return opened;
}

CalledHost TalkSession::called_host() const {
    return CalledHost(remote_ip_, name_addresses_);
}

// An event the table refuses changes nothing and the view is not told. Otherwise the state has
// already moved when the view is called, so what it asks back, such as can_retry, gives the new
// answer.
bool TalkSession::move_on(SetUpState::Event event) {
    if (!state_.on(event))
        return false;
    view_.commands_changed();
    if (state_.can_retry())
        view_.set_up_waits();
    return true;
}

bool TalkSession::connected() const {
    return connection_.connected();
}
bool TalkSession::inviting() const {
    return state_.inviting();
}
bool TalkSession::can_retry() const {
    return state_.can_retry();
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

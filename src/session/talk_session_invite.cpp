// TalkSession: inviting the other party, ringing again, and withdrawing
// the invitations.
#include "session/talk_session.h"

#include "platform/log.h"
#include "platform/timers.h"
#include "platform/user_interface.h"
#include "platform/window_messages.h"
#include "protocol/daemon_port.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "protocol/wire_format.h"
#include "session/session_ids.h"

#include <arpa/inet.h>

namespace zk {

using namespace session;

void TalkSession::start_inviting() {
    if (!requests_.has_records())
        return;
    if (ws_listen(talk_socket_, 3) == SOCKET_ERROR)
        report_socket_error(QStringLiteral("Error on attempt to listen for caller"), false);
    async_select(talk_socket_, this, WM_TALK_EVENT, FD_ACCEPT);
    // Listed before LEAVE_INVITE goes, so our daemon marks its answer.
    list_offer(true);
    CtlMsg& request = requests_.request();
    sockaddr_to_wire(talk_addr_, request.addr());
    write_be32(request.id_num(), 0xFFFFFFFFu);
    move_on(SetUpState::Event::no_invitation);
    ring_count_ = 0;
    ring_party();
}

void TalkSession::ring_party() {
    if (ring_count_ == 0)
        view_.show_status(tr("Trying to connect to your party's talk daemon"));
    // The invitation is left before the party is rung, so an answer
    // always finds it, however soon it comes.
    requests_.send_request(own_address, LEAVE_INVITE, [this](int r) { leave_invite_done(r); });
}

void TalkSession::leave_invite_done(int result) {
    // A time-out leaves the last id: the response then holds another
    // request's answer.
    if (result == 0)
        local_invite_id_ = requests_.reply().id_num;
    requests_.send_request(remote_ip_, ANNOUNCE, [this](int r) { announce_done(r); });
}

void TalkSession::announce_done(int result) {
    view_.set_up_waits();
    if (result != 0) {
        kill_timer(this, RING_TIMER);
        send_delete();
        move_on(SetUpState::Event::announce_lost);
        return;
    }
    const CtlReply& reply = requests_.reply();
    remote_invite_id_ = reply.id_num;
    const int answer = reply.answer;
    if (answer == SUCCESS) {
        if (ring_count_ == 0 && move_on(SetUpState::Event::ringing)) {
            set_timer(this, RING_TIMER, RING_TIMER_MS);
            view_.show_status(tr("Waiting for your party to respond..."));
        }
        return;
    }
    const QString text = answer_text(answer);
    if (!text.isEmpty()) {
        view_.show_status(QCoreApplication::translate("TalkCodes", text.toUtf8().constData()));
        log_message(LOG_EVENTS, "%s", text.toUtf8().constData());
    }
    kill_timer(this, RING_TIMER);
    send_delete();
    move_on(SetUpState::Event::refused);
}

void TalkSession::ring_timed_out() {
    if (!state_.is(SetUpState::Phase::ringing) && !state_.is(SetUpState::Phase::inviting)) {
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
    view_.show_status(tr("No answer."));
    log_message(LOG_EVENTS, "No answer.");
    move_on(SetUpState::Event::no_answer);
    message_box(tr("Timeout calling '%1'.  No answer.").arg(callee), app_title, MB_OK,
                view_.box_owner());
}

void TalkSession::ring_again() {
    view_.show_status(tr("Ringing your party again..."));
    // Above the id the daemon gave: it takes this as a new announcement.
    write_be32(requests_.request().id_num(), remote_invite_id_ + 1);
    ring_party();
}

// The phase moves on with the caller's event (refused, no answer, closed...).
void TalkSession::send_delete() {
    list_offer(false);
    kill_timer(this, RING_TIMER);
    kill_timer(this, CROSSING_TIMER);
    if (ctl_socket_ != INVALID_SOCKET)
        async_select(ctl_socket_, this, 0, 0);
    Killsocket(talk_socket_);
    requests_.abandon();
    send_deletes_once();
    Killsocket(ctl_socket_);
    view_.commands_changed();
}

void TalkSession::send_deletes_once() {
    // The DELETEs go once; nothing waits for their answers.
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
}

bool TalkSession::take_crossing_call(const TalkCall& call, const sockaddr_in& listening) {
    const bool own_announcement = listening.sin_addr.s_addr == talk_addr_.sin_addr.s_addr &&
                                  listening.sin_port == talk_addr_.sin_port;
    const bool waiting = state_.is(SetUpState::Phase::inviting) ||
                         state_.is(SetUpState::Phase::ringing) ||
                         state_.is(SetUpState::Phase::crossing);
    if (!waiting || own_announcement || connection_.connected() || !requests_.has_records() ||
        call.remote_address != remote_ip_ || call.variant != requests_.request().variant() ||
        call.remote_user.toStdString() != requests_.request().r_name ||
        call.local_user.toStdString() != requests_.request().l_name)
        return false;
    if (state_.is(SetUpState::Phase::crossing))
        return true; // their call again, while we look for its invitation
    log_message(LOG_WARNINGS, "%s is calling us too: looking up their invitation",
                remote_party_.toUtf8().constData());
    kill_timer(this, RING_TIMER);
    // A ring still waiting for its answer is cut short, and made again
    // should their invitation not turn up.
    move_on(requests_.outstanding() ? SetUpState::Event::crossing_cut_ring
                                    : SetUpState::Event::crossing_call);
    requests_.abandon();
    crossing_look_ups_ = 0;
    view_.show_status(tr("Checking for invitation on caller's machine"));
    look_up_crossing();
    return true;
}

void TalkSession::look_up_crossing() {
    ++crossing_look_ups_;
    requests_.send_request(remote_ip_, LOOK_UP, [this](int r) { crossing_look_up_done(r); });
}

void TalkSession::crossing_timed_out() {
    kill_timer(this, CROSSING_TIMER);
    if (state_.is(SetUpState::Phase::crossing) && !requests_.outstanding())
        look_up_crossing();
}

void TalkSession::crossing_look_up_done(int result) {
    const bool found = result == 0 && requests_.reply().answer == SUCCESS;
    if (!found && result == 0 && crossing_look_ups_ < CROSSING_LOOK_UPS) {
        // Their invitation may follow their ring by a moment.
        set_timer(this, CROSSING_TIMER, CROSSING_TIMER_MS);
        return;
    }
    if (!found) {
        // Not there: ring on as before.
        const bool ring_was_cut = state_.ring_was_cut();
        set_timer(this, RING_TIMER, RING_TIMER_MS);
        if (!ring_was_cut) {
            move_on(SetUpState::Event::ring_on);
            view_.show_status(tr("Waiting for your party to respond..."));
            return;
        }
        // The ring cut short goes again; if it was the first, its answer
        // starts the ring timer anew.
        move_on(ring_count_ > 0 ? SetUpState::Event::ring_on : SetUpState::Event::invite_on);
        if (ring_count_ > 0)
            view_.show_status(tr("Ringing your party again..."));
        ring_party();
        return;
    }
    // Ours are withdrawn, and a fresh socket connects to theirs.
    move_on(SetUpState::Event::their_invitation);
    send_deletes_once();
    Killsocket(talk_socket_);
    if (open_talk_socket())
        look_up_done(0);
}

} // namespace zk

// TalkSession: looking for the other party's invitation and connecting
// to it.
#include "session/talk_session.h"

#include "platform/log.h"
#include "platform/window_messages.h"
#include "protocol/private_offers.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "protocol/wire_format.h"

#include <arpa/inet.h>

namespace zk {

void TalkSession::check_invitation() {
    move_on(SetUpState::Event::talk_socket_open);
    sockaddr_to_wire(ctl_addr_, requests_.request().ctl_addr());
    view_.show_status(tr("Checking for invitation on caller's machine"));
    requests_.send_request(remote_ip_, IDENTIFY, [this](int result) { identify_done(result); });
}

void TalkSession::identify_done(int result) {
    // Only our daemon answers IDENTIFY with its own type and SUCCESS; its
    // mark says the party's invitation offers encryption.
    peer_offered_ = result == 0 && offers_privacy(requests_.reply());
    if (result == 0 && requests_.reply().type == IDENTIFY &&
        requests_.reply().answer == SUCCESS) {
        view_.set_remote_wrap_col(0);
        view_.set_wrap_pane(tr("Remote Auto-Wrap: OFF (Zandrik detected)"));
    }
    requests_.send_request(remote_ip_, LOOK_UP, [this](int r) { look_up_done(r); });
}

void TalkSession::look_up_done(int result) {
    if (result != 0 || requests_.reply().answer != SUCCESS) {
        start_inviting();
        return;
    }
    const CtlReply& reply = requests_.reply();
    write_be32(requests_.request().id_num(), reply.id_num);
    log_message(LOG_DETAILS, "Confirmed foreign invitation!");
    view_.show_status(tr("Waiting to connect with caller"));
    if (reply.addr.sin_family != TALK_FAMILY) {
        log_message(LOG_WARNINGS, "Response uses invalid network address for talk socket");
        // Nothing here can reach it: the attempt ends, and may be tried again.
        requests_.release_records();
        Killsocket(ctl_socket_);
        Killsocket(talk_socket_);
        view_.show_status(tr("The caller's invitation has an address we cannot use"));
        move_on(SetUpState::Event::bad_invitation);
        return;
    }
    caller_addr_ = make_address(reply.addr.sin_addr.s_addr, reply.addr.sin_port);
    if (!called_host().may_connect_to(caller_addr_.sin_addr.s_addr, MachineAddresses())) {
        // Only the called host may be reached this way: an answer naming
        // this machine's own services or a third host is someone else's.
        const QString where = QStringLiteral("%1:%2")
                                  .arg(QString::fromStdString(dotted(caller_addr_.sin_addr.s_addr)))
                                  .arg(ntohs(caller_addr_.sin_port));
        log_message(LOG_EVENTS, "Not connecting to %s (not the host called)",
                    where.toUtf8().constData());
        view_.show_status(tr("Not connecting to %1 (not the host called)").arg(where));
        start_inviting();
        return;
    }
    move_on(SetUpState::Event::invitation_found);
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
            return;
        }
        if (error != WSAEINTR) {
            connect_failed(error);
            return;
        }
        report_socket_error(QStringLiteral("Connecting to foreign TCP port"), false);
    }
    Killsocket(ctl_socket_);
    move_on(SetUpState::Event::connect_failed);
}

void TalkSession::connect_completed(int error) {
    // Only a connect that runs has an outcome.
    if (!state_.is(SetUpState::Phase::connecting))
        return;
    if (error == 0) {
        move_on(SetUpState::Event::connected);
        name_connection("Made the talk connection to", caller_addr_);
        if (ctl_socket_ != INVALID_SOCKET)
            Killsocket(ctl_socket_);
        if (peer_offered_ && offer_)
            connection_.start_secure(*offer_);
        else
            connection_.send_edit_chars();
        return;
    }
    connect_failed(error);
}

void TalkSession::connect_failed(int error) {
    set_last_socket_error(error);
    report_socket_error(QStringLiteral("Connecting to foreign TCP port"), false);
    if (error == WSAECONNREFUSED) {
        // Refused at once or later, the caller has gone.
        caller_gone();
        return;
    }
    set_last_socket_error(error);
    report_socket_error(QStringLiteral("Unable to connect with initiator"), false);
    Killsocket(ctl_socket_);
    Killsocket(talk_socket_);
    move_on(SetUpState::Event::connect_failed);
}

void TalkSession::caller_gone() {
    // The request still holds the stale invitation's id.
    requests_.send_request(remote_ip_, DELETE, [this](int) { stale_invitation_deleted(); });
}

void TalkSession::stale_invitation_deleted() {
    // Whatever the answer: a fresh socket listens for the caller instead.
    Killsocket(talk_socket_);
    open_socket(talk_socket_, talk_addr_);
    start_inviting();
}

} // namespace zk

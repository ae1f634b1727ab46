// TalkSession: taking the other party's connection.
#include "session/talk_session.h"

#include "platform/log.h"
#include "platform/timers.h"
#include "platform/window_messages.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "protocol/wire_format.h"
#include "session/session_ids.h"

#include <arpa/inet.h>

namespace zk {

using namespace session;

// Takes the connection waiting on the listening talk socket, makes it the conversation, and
// withdraws the invitations that led to it. The peer's address is checked first, so a refused
// stranger costs only its own socket. The accepted socket then replaces the listener in
// talk_socket_. If there are request records, two DELETEs follow as a chain of callbacks, first to
// our own daemon and then to the remote one, and the control socket is closed when the second is
// done.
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
    if (!called_host().may_accept_from(peer.sin_addr.s_addr, MachineAddresses())) {
        log_message(LOG_WARNINGS, "Refused a talk connection from %s:%d (not the party called)",
                    dotted(peer.sin_addr.s_addr).c_str(), ntohs(peer.sin_port));
        // The listener and the ring timer are left alone, so the party really called can still
        // connect.
        SOCKET stranger = accepted;
        Killsocket(stranger);
        return;
    }
    kill_timer(this, RING_TIMER);
    kill_timer(this, CROSSING_TIMER);
    move_on(SetUpState::Event::accepted);
    name_connection("Accepted the talk connection from", peer);
    log_message(LOG_SOCKETS, "Got connection, closing socket...");
    Killsocket(talk_socket_);
    talk_socket_ = accepted;
    // The listener was registered for FD_ACCEPT alone; a conversation needs read, write and close
    // events.
    async_select(talk_socket_, this, WM_TALK_EVENT, FD_READ | FD_WRITE | FD_CLOSE);
    // The invitation is being withdrawn: nobody else may be told we offer.
    list_offer(false);
    if (offer_)
        connection_.await_opening(*offer_);
    else
        connection_.send_edit_chars();

    // A re-ring may still be waiting for its answer; the DELETEs go now.
    requests_.abandon();
    if (requests_.has_records()) {
        write_be32(requests_.request().id_num(), local_invite_id_);
        requests_.send_request(own_address, DELETE, [this](int) { local_invite_deleted(); });
    }
    if (offer_)
        connection_.read_opening_now();
}

void TalkSession::local_invite_deleted() {
    log_message(LOG_SOCKETS, "Deleted local invite...");
    // Both DELETEs share one request buffer, so the remote id may be written only after the local
    // DELETE has finished.
    write_be32(requests_.request().id_num(), remote_invite_id_);
    requests_.send_request(remote_ip_, DELETE, [this](int) { remote_invite_deleted(); });
}

void TalkSession::remote_invite_deleted() {
    // Closed here and not in accept_caller, because the DELETEs still needed it.
    Killsocket(ctl_socket_);
    log_message(LOG_SOCKETS, "Deleted remote invite...");
    move_on(SetUpState::Event::withdrawn);
}

} // namespace zk

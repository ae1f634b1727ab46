// TalkSession: starting an attempt and resolving the called host.
#include "session/talk_session.h"

#include "session/pin_decision.h"

#include "config/settings.h"
#include "platform/log.h"
#include "platform/socket_error_words.h"
#include "platform/timers.h"
#include "platform/window_messages.h"
#include "protocol/socket_helpers.h"
#include "session/session_ids.h"

namespace zk {

using namespace session;

// Starts an attempt: finds the called host's address, opens the control sockets, then scans for
// the remote daemon or uses the protocol already found. A known address leads straight to
// begin_attempt; otherwise an asynchronous look-up runs and ends in OnHostnameMsg or
// resolve_timed_out. resolve_task_ links them: it is nonzero while an answer is awaited, and
// whichever handler comes first sets it to 0, so a late answer is dropped. host_buffer_ receives
// the answer and must be left alone until then.
void TalkSession::Start_Talk() {
    // "Try again" exists only once an attempt has ended; a second start
    // while one runs would leave the first one's sockets behind.
    if (!state_.may_start()) {
        log_message(LOG_SOCKETS, "Start_Talk while an attempt runs: ignored.");
        return;
    }
    if (remote_ip_ != ADDRESS_UNKNOWN) {
        move_on(SetUpState::Event::address_known);
        log_message(LOG_SOCKETS, "Had IP address in Start_Talk.");
        begin_attempt();
        return;
    }
    move_on(SetUpState::Event::look_up);
    std::uint32_t parsed = 0;
    // A dotted host already is an address, so the look-up only seeks its name. Keeping the address
    // in remote_ip_ lets OnHostnameMsg go on even if that look-up fails.
    const bool dotted_host = parse_dotted(remote_host_.toStdString(), parsed);
    remote_ip_ = dotted_host ? parsed : ADDRESS_UNKNOWN;
    host_buffer_ = HostEntry{};
    resolve_task_ =
        dotted_host ? async_get_host_by_addr(this, WM_HOSTNAME_RESOLVED, remote_ip_, &host_buffer_)
                    : async_get_host_by_name(this, WM_HOSTNAME_RESOLVED, remote_host_.toStdString(),
                                             &host_buffer_);
    if (resolve_task_ == 0) {
        // Reporting the error may end this session, so the watch is taken beforehand and view_ is
        // touched only if the session still lives.
        const LifeWatch life = watch_life();
        move_on(SetUpState::Event::cannot_start);
        report_socket_error(QStringLiteral(QT_TRANSLATE_NOOP(
                                "SocketErrors", "Couldn't initiate async hostname resolution")),
                            true);
        if (!life.expired())
            view_.post_close();
        return;
    }
    view_.show_status(tr("Resolving hostname..."));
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
    // A look-up can succeed without giving an address. It is turned into an error here because
    // front() below needs a list that is not empty.
    if (error == 0 && host_buffer_.addresses.empty())
        error = WSANO_DATA;
    if (error == 0) {
        // A name's other addresses stand for the same host; a reverse
        // look-up's list is not the called host's to give.
        if (remote_ip_ == ADDRESS_UNKNOWN)
            name_addresses_ = host_buffer_.addresses;
        remote_ip_ = host_buffer_.addresses.front();
        if (!host_buffer_.name.empty())
            remote_host_ = QString::fromStdString(host_buffer_.name);
        log_message(LOG_WARNINGS, "(TalkWindow) DNS returned %s [%s]",
                    remote_host_.toUtf8().constData(), dotted(remote_ip_).c_str());
        move_on(SetUpState::Event::address_known);
        begin_attempt();
        return;
    }
    // From here on the look-up has failed. Without an address the attempt ends; a dotted host
    // still has its own and goes on below.
    if (remote_ip_ == ADDRESS_UNKNOWN) {
        // Shown in the user's language, logged in English.
        QString reason, shown_reason;
        if (error == WSAHOST_NOT_FOUND) {
            reason = QStringLiteral("Host not found");
            shown_reason = tr("Host not found");
        } else if (error == WSANO_DATA) {
            reason = QStringLiteral("No IP address associated with name");
            shown_reason = tr("No IP address associated with name");
        } else {
            reason = QStringLiteral("Error code %1").arg(error);
            shown_reason = tr("Error code %1").arg(error);
        }
        // Two texts are built side by side, text for the log and shown for the status line; an
        // addition to one needs its counterpart in the other.
        QString text = QStringLiteral("Couldn't resolve hostname!  (%1)").arg(reason);
        QString shown = tr("Couldn't resolve hostname!  (%1)").arg(shown_reason);
        // A bare number says nothing to a user: what it means, and what to do.
        if (error != WSAHOST_NOT_FOUND && error != WSANO_DATA) {
            const SocketErrorWords words = socket_error_words(error);
            text += QStringLiteral("  %1 %2").arg(QString::fromStdString(words.happened),
                                                  QString::fromStdString(words.remedy));
            shown += QStringLiteral("  %1 %2").arg(shown_socket_words(words.happened),
                                                   shown_socket_words(words.remedy));
        }
        view_.show_status(shown);
        log_message(LOG_EVENTS, "%s", text.toUtf8().constData());
        move_on(SetUpState::Event::resolve_failed);
        return;
    }
    log_message(LOG_SOCKETS, "DNS returned %d, but we had an IP address.", error);
    move_on(SetUpState::Event::address_known);
    begin_attempt();
}

void TalkSession::resolve_timed_out() {
    kill_timer(this, RESOLVE_TIMER);
    // The task is cancelled before its handle is cleared, since the handle is what names it. With
    // resolve_task_ at 0, an answer already on its way is ignored by OnHostnameMsg.
    if (resolve_task_ != 0)
        cancel_async_request(resolve_task_);
    resolve_task_ = 0;
    view_.show_status(tr("DNS timed out resolving hostname..."));
    move_on(SetUpState::Event::resolve_failed);
}

// Needs remote_ip_ settled, and runs again for each attempt, so it resets what the last one left:
// the offer, the peer's offer, the decision and the code. The state must already have had its
// address_known event.
void TalkSession::begin_attempt() {
    // Replaces the host part, so repeated attempts do not pile up hosts. In "user@old" the '@' is
    // at 4, truncate(5) leaves "user@", and the current host is appended; a bare "user" gets its
    // '@' first.
    const qsizetype at = remote_party_.indexOf(QLatin1Char('@'));
    if (at >= 0)
        remote_party_.truncate(at + 1);
    else
        remote_party_ += QLatin1Char('@');
    remote_party_ += remote_host_;
    view_.set_title(tr("Talk with %1").arg(remote_party_));
    if (settings.auto_hotlist)
        view_.add_to_hotlist();
    // Read once per attempt: the key file on the first, the setting on each.
    offer_ = offering_identity();
    peer_offered_ = false;
    *privacy_ = PinDecision{};
    code_.clear();

    // Until a daemon has been found both protocols are tried, so both sockets are opened.
    // Afterwards only the socket of the known protocol is.
    const bool scanning = state_.found() == SetUpState::Found::unknown;
    const int protocol = state_.protocol();
    const LifeWatch life = watch_life();
    if (scanning || protocol == VARIANT_NTALK) {
        ntalk_socket_ = init_dgram(ntalk_ctl_addr_, this, WM_NTALK_EVENT);
        // init_dgram may end this session before it returns, so the watch is asked before any
        // member is read again.
        if (life.expired())
            return;
        if (ntalk_socket_ == INVALID_SOCKET) {
            move_on(SetUpState::Event::cannot_start);
            return;
        }
        log_message(LOG_SOCKETS, "Got ntalk socket (%d)", ntalk_socket_);
    }
    if (scanning || protocol == VARIANT_OTALK) {
        otalk_socket_ = init_dgram(otalk_ctl_addr_, this, WM_OTALK_EVENT);
        if (life.expired())
            return;
        if (otalk_socket_ == INVALID_SOCKET) {
            // In a scan the ntalk socket was opened just above; it is closed so that a failed
            // start does not leave it behind.
            Killsocket(ntalk_socket_);
            move_on(SetUpState::Event::cannot_start);
            return;
        }
        log_message(LOG_SOCKETS, "Got otalk socket (%d)", otalk_socket_);
    }
    log_message(LOG_EVENTS, "Attempting talk with %s", remote_party_.toUtf8().constData());
    if (scanning) {
        move_on(SetUpState::Event::scan);
        view_.show_status(tr("Scanning for remote talk daemon..."));
        // The count is cleared before the first scan, which goes out at once; the timer serves the
        // later ones.
        scan_ticks_ = 0;
        scan_for_daemon();
        set_timer(this, SCAN_TIMER, SCAN_TIMER_MS);
    } else {
        // With the protocol known from an earlier attempt there is nothing to scan for, and no
        // scan timer is set.
        move_on(SetUpState::Event::protocol_known);
        use_protocol();
    }
}

} // namespace zk

// The conversation stream: edit characters, typed text out, text in.
#include "session/talk_connection.h"

#include "platform/log.h"
#include "platform/timer_service.h"
#include "protocol/socket_helpers.h"
#include "session/session_ids.h"
#include "session/utf8_bytes.h"

namespace zk {

using namespace session;

namespace {

// Our erase, kill and word-erase characters.
constexpr char own_edit_chars[3] = {0x08, 0x15, 0x17};

} // namespace

TalkConnection::TalkConnection(MessageTarget& owner, TalkView& view, SOCKET& talk_socket,
                               const QString& remote_party, const std::uint32_t& remote_ip,
                               std::function<void()> reset)
    : owner_(owner), view_(view), talk_socket_(talk_socket), remote_party_(remote_party),
      remote_ip_(remote_ip), reset_(std::move(reset)) {}

void TalkConnection::send_edit_chars() {
    edit_chars_in_ = false;
    peer_chars_.reset();
    if (ws_send(talk_socket_, own_edit_chars, 3) == 3) {
        set_timer(&owner_, INIT_TIMER, INIT_TIMER_MS);
        return;
    }
    report_socket_error(QStringLiteral("Writing edit chars"), false);
    // The connection is dead: the attempt ends with it.
    reset_();
}

void TalkConnection::handle_readable() {
    if (edit_chars_in_)
        receive_text();
    else
        read_edit_chars();
}

void TalkConnection::read_edit_chars() {
    if (connected_)
        return;
    char piece[EditCharCollector::COUNT];
    const int got = ws_recv(talk_socket_, piece, static_cast<int>(peer_chars_.missing()));
    if (got > 0) {
        receive_opening(piece, static_cast<std::size_t>(got));
        return;
    }
    if (got == SOCKET_ERROR && last_socket_error() == WSAEWOULDBLOCK)
        return; // nothing there after all; INIT_TIMER still runs
    if (got == 0)
        log_message(LOG_ALWAYS, "Reading edit chars : the connection closed after %d of %d",
                    static_cast<int>(EditCharCollector::COUNT - peer_chars_.missing()),
                    static_cast<int>(EditCharCollector::COUNT));
    else
        report_socket_error(QStringLiteral("Reading edit chars"), false);
    reset_();
}

void TalkConnection::receive_opening(const char* bytes, std::size_t size) {
    if (connected_)
        return;
    const std::size_t taken = peer_chars_.take(bytes, size);
    if (!peer_chars_.complete())
        return;
    kill_timer(&owner_, INIT_TIMER);
    view_.set_peer_edit_chars(peer_chars_.erase(), peer_chars_.kill(), peer_chars_.word_erase());
    edit_chars_in_ = true;
    view_.show_status(tr("Connected!!"));
    log_message(LOG_EVENTS, "Connected to %s [%s]", remote_party_.toUtf8().constData(),
                dotted(remote_ip_).c_str());
    connected_ = true;
    view_.set_connected(true);
    view_.commands_changed();
    if (taken < size)
        view_.show_received(bytes + taken, static_cast<int>(size - taken));
}

void TalkConnection::receive_text() {
    char buffer[READ_SIZE];
    const int got = ws_recv(talk_socket_, buffer, READ_SIZE);
    // Nothing or a failure: the close event tells when the peer has gone.
    if (got <= 0)
        return;
    view_.show_received(buffer, got);
}

void TalkConnection::flush() {
    if (talk_socket_ != INVALID_SOCKET)
        send_queue_.flush(talk_socket_);
    report_backlog();
}

void TalkConnection::report_backlog() {
    const std::size_t waiting = send_queue_.waiting_bytes();
    if (waiting > BACKLOG_NOTICE || (!backlog_status_.isEmpty() && waiting > 0)) {
        const QString text =
            tr("%1 KiB waiting to be sent: your party is not reading").arg((waiting + 1023) / 1024);
        if (text != backlog_status_) {
            backlog_status_ = text;
            view_.show_status(text);
        }
    } else if (!backlog_status_.isEmpty()) {
        backlog_status_.clear();
        if (connected_)
            view_.show_status(tr("Connected!!"));
    }
}

bool TalkConnection::send_char(char32_t c) {
    if (!connected_)
        return false;
    if (c == U'\r')
        c = U'\n';
    const std::string bytes = utf8_bytes(c);
    if (bytes.empty())
        return false;
    if (!send_queue_.empty()) {
        send_queue_.queue_char(bytes);
        report_backlog();
        return true;
    }
    const int sent = ws_send(talk_socket_, bytes.data(), static_cast<int>(bytes.size()));
    if (sent == static_cast<int>(bytes.size()))
        return true;
    if (sent >= 0) {
        // Part of a multi-byte character went; the rest waits its turn.
        // Flushing at once makes the socket say it is full, which brings
        // the write event that sends the rest.
        send_queue_.queue_char(bytes.substr(static_cast<std::size_t>(sent)));
        flush();
        return true;
    }
    const int error = last_socket_error();
    if (error == WSAEWOULDBLOCK) {
        send_queue_.queue_char(bytes);
        report_backlog();
    } else if (error == WSAECONNRESET) {
        reset_();
    } else {
        report_socket_error(QStringLiteral("Sending chars"), false);
    }
    return true;
}

void TalkConnection::send_block(std::string bytes) {
    if (!connected_)
        return;
    send_queue_.queue_block(std::move(bytes));
    flush();
}

bool TalkConnection::end() {
    send_queue_.clear();
    backlog_status_.clear();
    kill_timer(&owner_, INIT_TIMER);
    const bool was_connected = connected_;
    connected_ = false;
    edit_chars_in_ = false;
    return was_connected;
}

} // namespace zk

// The conversation stream: edit characters, typed text out, text in.
#include "session/talk_connection.h"

#include "platform/log.h"
#include "platform/timers.h"
#include "protocol/socket_helpers.h"
#include "session/session_ids.h"
#include "session/hold_notice.h"
#include "session/stream_opening.h"
#include "session/utf8_bytes.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

namespace zk {

using namespace session;

namespace {

// Our erase, kill and word-erase characters.
constexpr char own_edit_chars[3] = {0x08, 0x15, 0x17};
// One read of TLS records: a whole record of the largest size fits.
constexpr int SECURE_READ_SIZE = 17 * 1024;

} // namespace

TalkConnection::TalkConnection(MessageTarget& owner, TalkView& view, SOCKET& talk_socket,
                               const QString& remote_party, const std::uint32_t& remote_ip,
                               std::function<void()> reset)
    : owner_(owner), view_(view), talk_socket_(talk_socket), remote_party_(remote_party),
      remote_ip_(remote_ip), reset_(std::move(reset)) {}

// The connected hook runs when the peer's edit characters are complete, the opened hook when the
// handshake is done but before ours are sent. With a failed hook set, secure_failed() calls it
// instead of reset_.
void TalkConnection::set_hooks(std::function<void()> connected, std::function<void()> opened,
                               std::function<void(const QString&)> failed) {
    connected_hook_ = std::move(connected);
    secure_opened_ = std::move(opened);
    secure_failed_ = std::move(failed);
}

// The calling side speaks TLS from its first byte. INIT_TIMER covers the handshake here and is set
// again for the edit characters once the channel is open.
void TalkConnection::start_secure(const TlsIdentity& identity) {
    edit_chars_in_ = false;
    peer_chars_.reset();
    wire_ = Wire::Secure;
    secure_open_ = false;
    channel_ = std::make_unique<TlsChannel>(TlsRole::Client, identity);
    set_timer(&owner_, INIT_TIMER, INIT_TIMER_MS);
    channel_->start();
    // A channel that fails on starting is reported before anything is written to the socket.
    if (channel_->state() == TlsState::Failed) {
        secure_failed(channel_->failure());
        return;
    }
    send_wire(channel_->take_outgoing());
}

// The accepting side cannot know yet whether TLS or clear text follows, so no channel exists at
// first. Only the address of identity is kept: it must stay valid until the server channel is
// made.
void TalkConnection::await_opening(const TlsIdentity& identity) {
    edit_chars_in_ = false;
    peer_chars_.reset();
    sniffed_.clear();
    secure_open_ = false;
    wire_ = Wire::Sniffing;
    channel_.reset();
    opening_identity_ = &identity;
    set_timer(&owner_, OPENING_TIMER, OPENING_TIMER_MS);
}

void TalkConnection::read_opening_now() {
    if (wire_ != Wire::Sniffing || talk_socket_ == INVALID_SOCKET)
        return;
    // Reading can end in reset_ or a hook, and either may destroy this object. The weak pointer is
    // a local, so it can still be asked afterwards, before any member is touched.
    const std::weak_ptr<const bool> alive = alive_;
    read_sniffed();
    if (alive.expired())
        return;
    // Made before the first record, so a TLS peer's handshake does not wait
    // for it; a clear peer never needs one.
    if (wire_ == Wire::Sniffing && !channel_ && opening_identity_)
        channel_ = std::make_unique<TlsChannel>(TlsRole::Server, *opening_identity_);
}

// A lone 0x16 may be waiting in sniffed_ here, since it could have started a record. It now counts
// as the first of the peer's three edit characters.
void TalkConnection::opening_timed_out() {
    kill_timer(&owner_, OPENING_TIMER);
    if (wire_ != Wire::Sniffing)
        return;
    // Nothing that starts a handshake came: clear, as with any Unix peer.
    wire_ = Wire::Clear;
    channel_.reset();
    // Taken out before send_edit_chars(), which empties peer_chars_ and can end in reset_; the
    // bytes are counted only afterwards, or they would be lost.
    const QByteArray had = std::exchange(sniffed_, QByteArray());
    send_edit_chars();
    if (!had.isEmpty() && talk_socket_ != INVALID_SOCKET)
        receive_opening(had.constData(), static_cast<std::size_t>(had.size()));
}

// True means the stream ended in mid-handshake and the failure has been reported here, so the
// caller has nothing more to report.
bool TalkConnection::end_of_handshake() {
    if (!handshaking())
        return false;
    channel_->end_of_stream();
    secure_failed(channel_->failure());
    return true;
}

// Starting a hold only sets the flag; the peer is told of it in send_edit_chars(). Ending one
// first tells the peer, then shows the text that collected.
void TalkConnection::hold_text(bool held) {
    held_ = held;
    if (held_)
        return;
    // A release goes out only to a peer that was sent the hold notice.
    if (hold_sent_ && secure() && talk_socket_ != INVALID_SOCKET) {
        hold_sent_ = false;
        if (!send_plain(HoldNotice::RELEASE.data(),
                        static_cast<std::size_t>(HoldNotice::RELEASE.size())))
            return;
    }
    if (held_text_.isEmpty())
        return;
    // The buffer is emptied before the view is called, so the same text cannot be shown twice.
    const QByteArray text = std::exchange(held_text_, QByteArray());
    view_.show_received(text.constData(), static_cast<int>(text.size()));
}

// Common end of every TLS failure. The hook or reset_ may tear the connection down, so callers
// return straight after this.
void TalkConnection::secure_failed(const QString& why) {
    kill_timer(&owner_, INIT_TIMER);
    const QString reason = why.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The secure connection failed"))
                                         : why;
    log_message(LOG_EVENTS, "Secure connection with %s failed: %s",
                remote_party_.toUtf8().constData(), reason.toUtf8().constData());
    if (secure_failed_)
        secure_failed_(reason);
    else
        reset_();
}

// Takes finished TLS records, which must reach the peer complete and in order: a lost or swapped
// piece would break the stream for good.
void TalkConnection::send_wire(const QByteArray& bytes) {
    if (bytes.isEmpty() || talk_socket_ == INVALID_SOCKET)
        return;
    // Earlier bytes are still waiting, so these go behind them even if the socket has room again.
    if (!send_queue_.empty()) {
        send_queue_.queue_block(bytes.toStdString());
        report_backlog();
        return;
    }
    const int sent = ws_send(talk_socket_, bytes.constData(), static_cast<int>(bytes.size()));
    if (sent == static_cast<int>(bytes.size()))
        return;
    // If 500 of 1200 bytes went, the other 700 are queued. Flushing at once goes on until the
    // socket reports that it is full, which is what brings the next write event.
    if (sent >= 0) {
        send_queue_.queue_block(bytes.sliced(sent).toStdString());
        flush();
        return;
    }
    const int error = last_socket_error();
    // Nothing of this piece was taken, so all of it is queued; the refused send has already
    // arranged for the write event.
    if (error == WSAEWOULDBLOCK) {
        send_queue_.queue_block(bytes.toStdString());
        report_backlog();
    } else if (error == WSAECONNRESET) {
        reset_();
    } else {
        report_socket_error(QStringLiteral("Sending chars"), false);
    }
}

// False means secure_failed() has run. True means only that the channel took the text: its records
// may be waiting in the queue, or the send may have ended in reset_.
bool TalkConnection::send_plain(const char* bytes, std::size_t size) {
    if (!channel_->send(QByteArrayView(bytes, static_cast<qsizetype>(size)))) {
        secure_failed(channel_->failure());
        return false;
    }
    send_wire(channel_->take_outgoing());
    return true;
}

// Starts the exchange of edit characters afresh, so bytes the peer has already sent must be handed
// to receive_opening() after this call, not before.
void TalkConnection::send_edit_chars() {
    edit_chars_in_ = false;
    read_paused_ = false;
    peer_chars_.reset();
    if (wire_ == Wire::Secure) {
        // Held: the peer learns it at once, in the same record, so its
        // window says it waits before its user can type.
        QByteArray opening(own_edit_chars, 3);
        if (held_)
            opening.append(HoldNotice::HOLD);
        // Remembers whether the peer was told, so that hold_text() knows whether a release is due.
        hold_sent_ = held_;
        if (send_plain(opening.constData(), static_cast<std::size_t>(opening.size())))
            set_timer(&owner_, INIT_TIMER, INIT_TIMER_MS);
        return;
    }
    // On a clear connection the three bytes must go in one send; any other result ends the
    // attempt. INIT_TIMER then limits the wait for the peer's three.
    if (ws_send(talk_socket_, own_edit_chars, 3) == 3) {
        set_timer(&owner_, INIT_TIMER, INIT_TIMER_MS);
        return;
    }
    report_socket_error(QStringLiteral("Writing edit chars"), false);
    // The connection is dead: the attempt ends with it.
    reset_();
}

void TalkConnection::handle_readable() {
    // Not reading leaves the read event off until the next read, as WinSock does.
    const bool text_phase =
        edit_chars_in_ && (wire_ == Wire::Clear || (wire_ == Wire::Secure && secure_open_));
    // Only conversation text waits for the view. Handshake and edit characters are read
    // regardless, or the set-up would stall.
    if (text_phase && !view_.takes_text()) {
        read_paused_ = true;
        return;
    }
    if (wire_ == Wire::Sniffing)
        read_sniffed();
    else if (wire_ == Wire::Secure)
        read_secure();
    else if (edit_chars_in_)
        receive_text();
    else
        read_edit_chars();
}

// The flag is cleared before reading, so handle_readable() can set it again if the view still
// takes no text.
void TalkConnection::resume_reading() {
    if (std::exchange(read_paused_, false) && talk_socket_ != INVALID_SOCKET)
        handle_readable();
}

// Asks only for what is missing from three bytes: with one held, for two. classify_opening()
// always decides on three, so want stays above zero here and a result of 0 really means the peer
// closed.
void TalkConnection::read_sniffed() {
    char piece[EditCharCollector::COUNT];
    const int want = static_cast<int>(EditCharCollector::COUNT) - static_cast<int>(sniffed_.size());
    const int got = ws_recv(talk_socket_, piece, want);
    if (got == SOCKET_ERROR && last_socket_error() == WSAEWOULDBLOCK)
        return;
    if (got <= 0) {
        kill_timer(&owner_, OPENING_TIMER);
        if (got == 0)
            log_message(LOG_ALWAYS, "Reading edit chars : the connection closed after %d of %d",
                        static_cast<int>(sniffed_.size()),
                        static_cast<int>(EditCharCollector::COUNT));
        else
            report_socket_error(QStringLiteral("Reading edit chars"), false);
        reset_();
        return;
    }
    sniffed_.append(piece, got);
    switch (classify_opening(sniffed_)) {
    case StreamOpening::NeedMore:
        return;
    case StreamOpening::Tls: {
        kill_timer(&owner_, OPENING_TIMER);
        // read_opening_now() may have made the channel already; otherwise it is made now.
        if (!channel_ && opening_identity_)
            channel_ = std::make_unique<TlsChannel>(TlsRole::Server, *opening_identity_);
        wire_ = Wire::Secure;
        set_timer(&owner_, INIT_TIMER, INIT_TIMER_MS);
        // The sniffed bytes are the head of the first TLS record, so the channel must get them
        // before anything else from the socket.
        const QByteArray first = std::exchange(sniffed_, QByteArray());
        feed_channel(first);
        return;
    }
    case StreamOpening::EditChars: {
        kill_timer(&owner_, OPENING_TIMER);
        wire_ = Wire::Clear;
        channel_.reset();
        // Taken out first because send_edit_chars() empties peer_chars_, and because its failure
        // ends in reset_, after which the socket may be gone.
        const QByteArray first = std::exchange(sniffed_, QByteArray());
        // A clear peer: ours go out as they always have, then its own count.
        send_edit_chars();
        if (talk_socket_ != INVALID_SOCKET)
            receive_opening(first.constData(), static_cast<std::size_t>(first.size()));
        return;
    }
    }
}

void TalkConnection::read_secure() {
    char buffer[SECURE_READ_SIZE];
    const int got = ws_recv(talk_socket_, buffer, SECURE_READ_SIZE);
    if (got > 0) {
        feed_channel(QByteArrayView(buffer, got));
        return;
    }
    // Nothing, or the end: the close event says when the peer has gone.
}

// Received bytes go into the channel, its answers go to the socket, and then the plain text comes
// out. Several of these steps can end the connection, hence the repeated checks on channel_.
void TalkConnection::feed_channel(QByteArrayView bytes) {
    if (!channel_)
        return;
    const bool was_open = secure_open_;
    channel_->receive(bytes);
    // The handshake's last flight leaves with our edit characters, in one
    // write, so the kernel does not hold them back for an acknowledgement.
    const bool opening = !was_open && channel_->state() != TlsState::Handshaking &&
                         channel_->state() != TlsState::Failed;
    // When the handshake has just finished, its output stays in the channel until send_plain()
    // collects it along with the edit characters. After a failure, whatever the channel still has
    // to say goes out before the failure is reported.
    if (!opening)
        send_wire(channel_->take_outgoing());
    if (!channel_)
        return;
    if (channel_->state() == TlsState::Failed) {
        secure_failed(channel_->failure());
        return;
    }
    if (!was_open && channel_->state() != TlsState::Handshaking) {
        // Set before the hook and the edit characters, so this branch runs once per channel.
        secure_open_ = true;
        kill_timer(&owner_, INIT_TIMER);
        const std::weak_ptr<const bool> alive = alive_;
        if (secure_opened_)
            secure_opened_();
        // The hook may have destroyed this object, ended the connection or closed the socket; in
        // each case no edit characters may follow.
        if (alive.expired() || !channel_ || talk_socket_ == INVALID_SOCKET)
            return;
        send_edit_chars();
        if (!channel_)
            return;
    }
    // One read can carry both the end of the handshake and the peer's first text. That text is
    // taken only now, since send_edit_chars() has just reset the collector it goes to.
    const QByteArray plain = channel_->take_received();
    if (!plain.isEmpty())
        plain_in(plain.constData(), static_cast<std::size_t>(plain.size()));
}

void TalkConnection::plain_in(const char* bytes, std::size_t size) {
    if (edit_chars_in_)
        text_in(bytes, size);
    else
        receive_opening(bytes, size);
}

// Hold notices are looked for only inside TLS; on a clear connection every byte is text.
void TalkConnection::text_in(const char* bytes, std::size_t size) {
    if (wire_ == Wire::Secure) {
        const bool was_holding = peer_notice_.peer_holds();
        const QByteArray text =
            peer_notice_.take(QByteArrayView(bytes, static_cast<qsizetype>(size)));
        // The hook hears only of changes, so a repeated notice does not call it again.
        if (peer_notice_.peer_holds() != was_holding && peer_hold_hook_) {
            const std::weak_ptr<const bool> alive = alive_;
            peer_hold_hook_(peer_notice_.peer_holds());
            if (alive.expired() || !connected_)
                return;
        }
        if (!text.isEmpty())
            shown_or_held(text.constData(), static_cast<std::size_t>(text.size()));
        return;
    }
    shown_or_held(bytes, size);
}

void TalkConnection::shown_or_held(const char* bytes, std::size_t size) {
    if (!held_) {
        view_.show_received(bytes, static_cast<int>(size));
        return;
    }
    // Text past the limit is dropped: with room for 100 bytes and 300 arriving, the first 100 are
    // kept.
    const qsizetype room = HELD_TEXT_LIMIT - held_text_.size();
    if (room > 0)
        held_text_.append(bytes, std::min<qsizetype>(room, static_cast<qsizetype>(size)));
}

void TalkConnection::read_edit_chars() {
    if (connected_)
        return;
    char piece[EditCharCollector::COUNT];
    // Asks for no more than the missing edit characters, so text sent right behind them stays in
    // the socket for receive_text().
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

// Clear, sniffed and TLS openings all end here. The characters may come one at a time; until the
// third is in, nothing is shown as connected.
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
    // Set before the view and the hook are called, so that send_char() already works from inside
    // them.
    connected_ = true;
    view_.set_connected(true);
    view_.commands_changed();
    if (connected_hook_) {
        const std::weak_ptr<const bool> alive = alive_;
        connected_hook_();
        // If the hook ended the conversation, the rest of this read is no longer wanted.
        if (alive.expired() || !connected_)
            return;
    }
    // Eight bytes in one read give three edit characters and five bytes of text, which would be
    // lost if not passed on.
    if (taken < size)
        text_in(bytes + taken, size - taken);
}

void TalkConnection::receive_text() {
    char buffer[READ_SIZE];
    const int got = ws_recv(talk_socket_, buffer, READ_SIZE);
    // Nothing or a failure: the close event tells when the peer has gone.
    if (got <= 0)
        return;
    text_in(buffer, static_cast<std::size_t>(got));
}

void TalkConnection::flush() {
    if (talk_socket_ != INVALID_SOCKET)
        send_queue_.flush(talk_socket_);
    report_backlog();
}

// The notice appears above BACKLOG_NOTICE but stays until the queue is empty, so it does not
// flicker around the limit. Sizes round up: 1025 bytes show as 2 KiB.
void TalkConnection::report_backlog() {
    const std::size_t waiting = send_queue_.waiting_bytes();
    if (waiting > BACKLOG_NOTICE || (!backlog_status_.isEmpty() && waiting > 0)) {
        const QString text =
            tr("%1 KiB waiting to be sent: your party is not reading").arg((waiting + 1023) / 1024);
        // The status is rewritten only when the figure changes, not on each character typed.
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

// False means the character was not taken: not connected, nothing to encode, or a hold on either
// side. Socket errors are dealt with here and still give true.
bool TalkConnection::send_char(char32_t c) {
    if (!connected_)
        return false;
    if (c == U'\r')
        c = U'\n';
    const std::string bytes = utf8_bytes(c);
    if (bytes.empty())
        return false;
    if (wire_ == Wire::Secure) {
        // During a hold typing is refused rather than queued, so nothing typed then goes out
        // later.
        if (held_ || peer_notice_.peer_holds())
            return false;
        send_plain(bytes.data(), bytes.size());
        return true;
    }
    // Once anything waits, a direct send could overtake it.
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

// A clear paste always passes through the queue, which keeps it behind earlier typing; the flush
// sends it at once if the socket has room. In TLS a paste made during a hold is dropped.
void TalkConnection::send_block(std::string bytes) {
    if (!connected_)
        return;
    if (wire_ == Wire::Secure) {
        if (!held_ && !peer_notice_.peer_holds())
            send_plain(bytes.data(), bytes.size());
        return;
    }
    send_queue_.queue_block(std::move(bytes));
    flush();
}

// Brings every field of the conversation back to its start, so another attempt finds nothing left
// over. The goodbye has to come first, while the channel still exists.
bool TalkConnection::end() {
    if (secure() && talk_socket_ != INVALID_SOCKET) {
        // Says goodbye inside TLS, once, if the socket takes it now.
        channel_->close();
        const QByteArray goodbye = channel_->take_outgoing();
        // With records still queued, the goodbye would land in front of them or in the middle of
        // one, so it is left out.
        if (send_queue_.empty() && !goodbye.isEmpty())
            ws_send(talk_socket_, goodbye.constData(), static_cast<int>(goodbye.size()));
    }
    channel_.reset();
    wire_ = Wire::Clear;
    secure_open_ = false;
    sniffed_.clear();
    held_ = false;
    held_text_.clear();
    hold_sent_ = false;
    peer_notice_.reset();
    send_queue_.clear();
    backlog_status_.clear();
    kill_timer(&owner_, INIT_TIMER);
    kill_timer(&owner_, OPENING_TIMER);
    // Read before it is cleared: the caller learns whether a conversation ended or only an
    // attempt.
    const bool was_connected = connected_;
    connected_ = false;
    edit_chars_in_ = false;
    return was_connected;
}

} // namespace zk

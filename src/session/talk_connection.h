// TalkConnection: the conversation stream over the window's TCP socket.
//
// Both sides open with their three edit characters (erase, kill,
// word-erase); ours are 0x08 0x15 0x17. The peer's must arrive within
// INIT_TIMER's 10 s, in as many pieces as the network splits them
// into. A socket that dies before then ends the attempt (the window may
// try again). After that every byte is text: what the user types
// goes out one character at a time (a character outside ASCII as its
// UTF-8 bytes), and what the peer sends is handed to the window raw, for
// its decoder. Data that meets a full socket waits in the send queue, and
// everything typed after it queues behind it; when more than BACKLOG_NOTICE
// bytes wait (the peer has stopped reading), the status line says how much,
// until the queue has drained.
//
// Between two Zandriks the same stream runs inside TLS: the connecting
// side starts the handshake, the accepting side that offers it waits for
// the first bytes to tell a handshake from a clear peer's edit characters
// (and sends its own after a second of silence). Once the handshake is
// done, what goes out is encrypted first and what comes in is decrypted
// first; nothing else changes. A handshake that fails ends the attempt:
// it never goes on in clear.
#pragma once

#include "platform/message_target.h"
#include "platform/winsock.h"
#include "session/edit_char_collector.h"
#include "session/hold_notice.h"
#include "session/send_queue.h"
#include "session/talk_view.h"
#include "session/tls_channel.h"

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zk {

class TlsIdentity;

class TalkConnection {
public:
    Q_DECLARE_TR_FUNCTIONS(TalkConnection)

public:
    // The size of one read of conversation text: a burst takes a few
    // turns of the event loop, not hundreds, and one read still decodes
    // well within a key's wait.
    static constexpr int READ_SIZE = 16 * 1024;
    // Past this many bytes waiting unsent the status line says so.
    static constexpr std::size_t BACKLOG_NOTICE = 64 * 1024;

    // owner: the INIT_TIMER target; talk_socket: the window's TCP socket;
    // remote_party, remote_ip: for the log lines; reset: runs the window's
    // close_connection when the peer resets the connection under a send.
    TalkConnection(MessageTarget& owner, TalkView& view, SOCKET& talk_socket,
                   const QString& remote_party, const std::uint32_t& remote_ip,
                   std::function<void()> reset);

    // Past this many bytes of text held while the user decides about a
    // changed key, the rest is dropped.
    static constexpr qsizetype HELD_TEXT_LIMIT = 64 * 1024;

    enum class Wire : std::uint8_t {
        Clear,    // edit characters and text as they are
        Sniffing, // accepted with our offer on: the peer's first bytes decide
        Secure,   // inside TLS (handshaking until secure_open())
    };

    // What the session learns of the stream: the peer's edit characters
    // are in (before any text is shown), the encrypted channel is open (the
    // key is proved; before our edit characters go), or it failed (the
    // reason, in plain words).
    void set_hooks(std::function<void()> connected, std::function<void()> opened,
                   std::function<void(const QString&)> failed);
    // Encrypted only: the peer holds the conversation while its user
    // decides about our key (true), or has let it go (false).
    void set_peer_hold_hook(std::function<void(bool)> hook) { peer_hold_hook_ = std::move(hook); }

    // Sends our three edit characters and starts INIT_TIMER.
    void send_edit_chars();
    // The connecting side, after the peer's daemon offered: starts the
    // handshake as the client; INIT_TIMER bounds it.
    void start_secure(const TlsIdentity& identity);
    // The accepting side with the offer on: waits (OPENING_TIMER) for the
    // first bytes instead of sending our edit characters at once.
    void await_opening(const TlsIdentity& identity);
    // After await_opening: reads the peer's first bytes if they are in
    // already (a clear peer sends its edit characters as it connects), so
    // ours answer them at once; else makes the TLS channel ready for a
    // handshake that is still on its way.
    void read_opening_now();
    // Nothing came within OPENING_TIMER: a quiet clear peer gets ours.
    void opening_timed_out();
    // The peer's stream ended before the handshake was through (true: it was).
    bool end_of_handshake();
    // While held, no text is sent or shown (the received text waits); let go,
    // the waiting text is shown. An encrypted peer is told both.
    void hold_text(bool held);
    // Read readiness: the peer's edit characters first, text afterwards
    // (none while the view takes none: see resume_reading).
    void handle_readable();
    // The view takes text again: reads what waited.
    void resume_reading();
    // Reads what is still missing of the peer's edit characters.
    void read_edit_chars();
    // The first bytes the peer sent, from whatever read them: the edit
    // characters are collected, and once all three are in the
    // conversation runs and any bytes after them are text.
    void receive_opening(const char* bytes, std::size_t size);
    // Reads up to READ_SIZE bytes of text and hands them to the window.
    void receive_text();
    // Write readiness: sends what is queued.
    void flush();
    // Sends one typed character; true when it is to be shown locally.
    bool send_char(char32_t c);
    // Queues a paste block and flushes what fits.
    void send_block(std::string bytes);
    // Ends the stream's state: drops the queue, stops INIT_TIMER; true when
    // the conversation had been running.
    bool end();

    bool connected() const { return connected_; }
    Wire wire() const { return wire_; }
    // In TLS, and the handshake is not yet through.
    bool handshaking() const { return wire_ == Wire::Secure && !secure_open_; }
    bool secure() const { return wire_ == Wire::Secure && secure_open_; }
    const TlsChannel* channel() const { return channel_.get(); }
    bool text_held() const { return held_; }
    // The encrypted peer holds the conversation: nothing can be sent.
    bool peer_holds() const { return peer_notice_.peer_holds(); }
    bool edit_chars_in() const { return edit_chars_in_; }
    const SendQueue& send_queue() const { return send_queue_; }

private:
    // Says in the status line how much waits unsent, or that it has gone.
    void report_backlog();
    void read_sniffed();
    void read_secure();
    // Bytes from the peer for the channel; plain bytes out of it go on.
    void feed_channel(QByteArrayView bytes);
    void plain_in(const char* bytes, std::size_t size);
    void text_in(const char* bytes, std::size_t size);
    void shown_or_held(const char* bytes, std::size_t size);
    // Plain bytes out: through the channel when secure.
    bool send_plain(const char* bytes, std::size_t size);
    // Bytes as they go on the wire, behind anything queued.
    void send_wire(const QByteArray& bytes);
    void secure_failed(const QString& why);

    MessageTarget& owner_;
    TalkView& view_;
    SOCKET& talk_socket_;
    const QString& remote_party_;
    const std::uint32_t& remote_ip_;
    std::function<void()> reset_;
    SendQueue send_queue_;
    EditCharCollector peer_chars_;
    Wire wire_ = Wire::Clear;
    std::unique_ptr<TlsChannel> channel_;
    // While sniffing: whose channel a handshake gets (made when one comes).
    const TlsIdentity* opening_identity_ = nullptr;
    bool secure_open_ = false;
    bool read_paused_ = false; // the view took no text: a read is owed
    QByteArray sniffed_;
    bool held_ = false;
    QByteArray held_text_;
    // We told the peer we hold; a release is owed.
    bool hold_sent_ = false;
    HoldNotice peer_notice_;
    std::function<void(bool)> peer_hold_hook_;
    std::function<void()> connected_hook_;
    std::function<void()> secure_opened_;
    std::function<void(const QString&)> secure_failed_;
    // Outlives nothing: a hook that ends this connection's owner is seen.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    bool edit_chars_in_ = false;
    bool connected_ = false;
    // The backlog text last shown; empty while none is shown.
    QString backlog_status_;
};

} // namespace zk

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
#pragma once

#include "platform/message_target.h"
#include "platform/winsock.h"
#include "session/edit_char_collector.h"
#include "session/send_queue.h"
#include "session/talk_view.h"

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

namespace zk {

class TalkConnection {
public:
    Q_DECLARE_TR_FUNCTIONS(TalkConnection)

public:
    // The size of one read of conversation text.
    static constexpr int READ_SIZE = 1536;
    // Past this many bytes waiting unsent the status line says so.
    static constexpr std::size_t BACKLOG_NOTICE = 64 * 1024;

    // owner: the INIT_TIMER target; talk_socket: the window's TCP socket;
    // remote_party, remote_ip: for the log lines; reset: runs the window's
    // close_connection when the peer resets the connection under a send.
    TalkConnection(MessageTarget& owner, TalkView& view, SOCKET& talk_socket,
                   const QString& remote_party, const std::uint32_t& remote_ip,
                   std::function<void()> reset);

    // Sends our three edit characters and starts INIT_TIMER.
    void send_edit_chars();
    // Read readiness: the peer's edit characters first, text afterwards.
    void handle_readable();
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
    bool edit_chars_in() const { return edit_chars_in_; }
    const SendQueue& send_queue() const { return send_queue_; }

private:
    // Says in the status line how much waits unsent, or that it has gone.
    void report_backlog();

    MessageTarget& owner_;
    TalkView& view_;
    SOCKET& talk_socket_;
    const QString& remote_party_;
    const std::uint32_t& remote_ip_;
    std::function<void()> reset_;
    SendQueue send_queue_;
    EditCharCollector peer_chars_;
    bool edit_chars_in_ = false;
    bool connected_ = false;
    // The backlog text last shown; empty while none is shown.
    QString backlog_status_;
};

} // namespace zk

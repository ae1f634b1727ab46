// TalkSession: one talk window's conversation, without widgets.
//
// It owns the window's sockets, timers, request records, the set-up and the
// conversation stream with its send queue. The window shows what it reports
// through TalkView and feeds it the keys typed in myedit. Timers and socket
// events arrive on the session itself (it is a MessageTarget), so a window
// that has gone never gets a late event.
#pragma once

#include "platform/message_target.h"
#include "protocol/talk_call.h"
#include "session/talk_view.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

namespace zk {

class TalkSession : public MessageTarget {
public:
    // Fills the fields from the call; does not start.
    TalkSession(TalkView& view, const TalkCall& call);
    // Abandons everything (sockets, timers, look-up); never calls the view.
    ~TalkSession() override;

    // Starts the set-up: the first attempt and "Try again".
    void Start_Talk();
    // Ends the conversation or the set-up: "Close connection" and the peer's close.
    void close_connection();
    // Cancels the look-up, kills the sockets and ends the conversation; the window then destroys itself.
    void close_window();
    // Sends one character typed in myedit; true when it should be shown locally.
    bool send_char(char32_t c);
    // Queues a paste block (already transformed for auto-wrap) and flushes what it can.
    void send_block(std::string bytes);

    bool connected() const;
    bool inviting() const;
    bool can_retry() const;
    const QString& local_user() const;
    const QString& remote_party() const;
    const QString& remote_host() const;
    std::uint32_t remote_ip() const;

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void handle_timer(unsigned timer_id) override;

private:
    TalkView& view_;
    TalkCall call_;
    QString local_user_;
    QString remote_party_;
    QString remote_host_;
    std::uint32_t remote_ip_ = 0;
    bool connected_ = false;
    bool inviting_ = false;
    bool can_retry_ = false;
};

} // namespace zk

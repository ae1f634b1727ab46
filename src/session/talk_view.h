// TalkView: what a talk session needs of the window that shows it.
//
// The session (sockets, requests, timers, the conversation stream) runs
// without widgets; the talk window implements this to show its progress
// and the peer's text. Tests implement it with a small recorder.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class QObject;

namespace zk {

struct PinDecision;
struct PinnedParty;

class TalkView {
public:
    virtual ~TalkView() = default;
    // Shows text in the status line's message pane and keeps it for the idle prompt.
    virtual void show_status(const QString& text) = 0;
    // Sets the window title.
    virtual void set_title(const QString& title) = 0;
    // Sets the text of the status line's auto-wrap pane.
    virtual void set_wrap_pane(const QString& text) = 0;
    // Sets the remote auto-wrap column (0 = off) of the window and of myedit.
    virtual void set_remote_wrap_col(int columns) = 0;
    // The conversation started (CONNECTED shows, myedit takes input, a
    // minimised window is restored) or ended (myedit read-only, CONNECTED blank).
    virtual void set_connected(bool connected) = 0;
    // The address and port of the connection accepted or made ("10.0.0.5:1234"),
    // so the user can see who is on the line; empty once it has gone.
    virtual void set_peer_address(const QString& address) = 0;
    // The peer's erase, kill and word-erase characters, for hisedit.
    virtual void set_peer_edit_chars(std::uint8_t erase, std::uint8_t kill,
                                     std::uint8_t word_erase) = 0;
    // Bytes the peer sent, in order, for hisedit.
    virtual void show_received(const char* data, int length) = 0;
    // Whether hisedit takes more of the peer's text now. When it does not
    // (the user types beside a flood it is behind with), the text waits in
    // the socket until TalkSession::resume_reading, so a flood comes only
    // as fast as it is shown instead of being read to be dropped.
    virtual bool takes_text() const { return true; }
    // Whether "Try again" or "Close connection" is available may have changed.
    virtual void commands_changed() = 0;
    // Adds the remote party to the hotlist (the "auto-hotlist" setting).
    virtual void add_to_hotlist() = 0;
    // Asks for the window to close through its normal close path, later.
    virtual void post_close() = 0;
    // The window the session's boxes belong to (modal to it alone), or none.
    virtual QObject* box_owner() = 0;
    // The set-up has sent what it can for now: the party has been rung, or
    // the set-up stopped on an error the user may try again after. The
    // window may take the time to appear without holding up a request.
    virtual void set_up_waits() = 0;
    // What the conversation is, once it is known: encrypted (with the key's
    // standing and, for a new key, the code of the two keys) or not (and
    // whether that needs a warning). offer_here: this side offers at all.
    virtual void show_privacy(const PinDecision& decision, const QString& code,
                              bool offer_here) = 0;
    // The party proved another key than its pin's: the user chooses, with
    // TalkSession::trust_new_key or by hanging up. No text goes either way
    // meanwhile.
    virtual void ask_key_change(const PinnedParty& old_pin, const QByteArray& new_fingerprint) = 0;
};

} // namespace zk

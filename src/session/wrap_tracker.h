// WrapTracker: the remote auto-wrap bookkeeping of the local pane.
//
// The other party's terminal does not wrap words, so when a line typed here
// reaches the wrap column the last word is taken back on their screen
// (backspaces), a line feed is sent and the word is typed again. The
// tracker keeps the current line as sent, counting characters (not the
// bytes they take on the wire), and says what must be re-sent. It also
// turns a pasted text into the bytes that typing it would have sent.
//
// The line buffer holds LINE_BUF_SIZE characters. A line that grows past
// it without a wrap (one very long word, or a wrap column wider than the
// buffer) is not wrapped while it is longer than the buffer: nothing of it
// is lost, it just goes as typed. An erase at the start of a line does
// nothing, as on the other party's screen.
#pragma once

#include <QString>
#include <array>
#include <string>

namespace zk {

class WrapTracker {
public:
    static constexpr int LINE_BUF_SIZE = 204;
    // The longest paste, in bytes of its UTF-8 form.
    static constexpr int PASTE_LIMIT = 10240;

    // Sets the wrap column; 0 turns the wrapping off.
    void set_wrap_col(int columns) { wrap_col_ = columns > 0 ? columns : 0; }
    int wrap_col() const { return wrap_col_; }

    // A character was sent and shown: counts it and returns what must be
    // sent after it for a wrap (empty when no wrap is due).
    std::u32string add_char(char32_t c);
    // An erase was sent: the line is one character shorter.
    void erase_char();
    // A word-erase was sent: the line loses its last word and the blanks after it.
    void erase_word();
    // A line feed or kill was sent: a new, empty line starts.
    void start_line();

    // The bytes a paste of text sends (CR dropped, lines wrapped as typing
    // them would be), with the bookkeeping left as after typing it. With
    // wrapping off the text goes unchanged, carriage returns included.
    std::string transform_paste(const QString& text);
    // How many bytes a paste of n bytes is expected to send: room for one
    // line feed per wrap column and the take-back of the current word.
    long long paste_estimate(long long n) const;

    int line_len() const { return line_len_; }
    int last_space() const { return last_space_; }
    // The line fits the buffer and every word-erase on it could be followed.
    bool tracking() const;

private:
    struct Paste;
    // The paste with wrapping off: the text as it is, the line followed.
    std::string paste_unwrapped(const QString& text);
    // A character of a paste on a line longer than the buffer: sent as it is.
    void paste_overlong(Paste& paste, char32_t c);
    // A wrap in a paste: the pending part of the word taken back or sent,
    // a line feed, and the word again.
    void paste_wrap(Paste& paste);
    // Sends the stored characters of the line from the first not yet sent up to `to`.
    void send_stored(Paste& paste, int to) const;

    // Whether a line of line_len_ characters must wrap (the word fits a line).
    bool wrap_due() const;
    // The index of the last blank before line_len_, or 0 when there is none.
    int find_last_space() const;
    // Counts c, storing it while the buffer has room; false when the line
    // is no longer tracked.
    bool store(char32_t c);

    int wrap_col_ = 0;
    int line_len_ = 0;
    int last_space_ = 0;
    bool lost_ = false; // a word-erase reached past the buffer; untracked until the line ends
    std::array<char32_t, LINE_BUF_SIZE> line_buf_{};
};

} // namespace zk

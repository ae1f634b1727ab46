// TalkEdit: one pane of a talk window.
//
// The local pane (myedit) sends every key as it is typed, one character at
// a time, and shows it once the session takes it; its auto-wrap
// bookkeeping re-sends the last word on a new line for the other party.
// The remote pane (hisedit) is read-only to the user and shows what the
// peer sends, decoded and applied one run at a time on the frames all
// panes share (FrameClock): received text moves neither the user's
// selection nor the view, except that a view at the bottom stays there;
// it reaches assistive technology as inserted text, one insertion a frame.
// Received lines go several to a block of the document (see LINE_GROUP).
// Both panes keep their text below TRIM_LIMIT characters by dropping the
// oldest.
#pragma once

#include "session/frame_clock.h"
#include "session/pane_edit.h"
#include "session/stream_decoder.h"
#include "session/wrap_tracker.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk {

class TalkEdit : public QPlainTextEdit, private FrameClock::Client {
    Q_OBJECT
public:
    // The limit L of the trim rule, in characters. A megabyte of text is
    // about 13 000 lines of 80 columns, more scroll-back than anyone reads
    // in a conversation, and a pane holding that much stays at a few tens
    // of megabytes; a pane never grows past it however long the talk runs.
    static constexpr qsizetype TRIM_LIMIT = 1 << 20;
    // What one trim drops at least, so the trim does not run on every key.
    static constexpr qsizetype TRIM_STEP = 1024;
    // How much received text goes into the pane at a time: a flood is
    // applied in shares this size, with keys and paints between them. A
    // share takes a few milliseconds, about one budget of the shortest
    // frame; each share also costs the same again however small it is (the
    // widget lays out the lines at the bottom for its scroll bar, and the
    // pane is painted), so smaller shares cost much more for the same text.
    static constexpr qsizetype APPLY_SHARE = 128 * 1024;
    // Received lines go into the document several to a block, joined by
    // line separators, until a block holds about this many characters. The
    // document's work is mostly per block, so ten panes receiving a
    // megabyte each cost half as much; a block stays short enough that
    // laying out the one at the bottom, again at every share, costs little.
    static constexpr qsizetype LINE_GROUP = 1024;

    TalkEdit(bool is_local, QWidget* parent = nullptr);
    ~TalkEdit() override;

    // Where myedit's keys and pastes go: the window's session, or a
    // recorder in tests. send_char returns whether to show the character.
    void set_conversation(std::function<bool(char32_t)> send_char,
                          std::function<void(std::string)> send_block,
                          std::function<bool()> connected);
    bool is_local() const { return is_local_; }

    void set_wrap_col(int columns) { tracker_.set_wrap_col(columns); }
    int wrap_col() const { return tracker_.wrap_col(); }
    WrapTracker& tracker() { return tracker_; }
    StreamDecoder& decoder() { return decoder_; }

    // One character typed in myedit: sent, then shown and tracked when the
    // session takes it; dropped otherwise.
    void type_char(char32_t c);
    // Received bytes, decoded and applied to this pane: at once after a
    // quiet frame, else with the other reads of that frame (a burst then
    // costs one edit per frame, not one per read).
    void show_received(const char* bytes, int length);
    // Applies received text still waiting for its frame.
    void flush_received();
    // The stream ended: shows what the decoder still held back.
    void finish_received();
    // Applies received edits at the end of the text, in one edit block,
    // keeping the user's selection and view (a view at the bottom follows).
    void apply_edits(const std::vector<PaneEdit>& edits);
    // Pastes the clipboard into the conversation (myedit, while connected).
    void paste_clipboard();
    // Puts the caret at the end with nothing selected, and shows it.
    void scroll_to_end();
    // Drops the first count characters of the text.
    void Trim_buffer(qsizetype count);
    // The pane's text length in characters.
    qsizetype text_length() const;
    // The text after the last line break.
    QString last_line() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // FrameClock::Client: applies a share of the text that waits; true
    // when some still waits.
    bool apply_frame() override;
    // Received text far past what the pane keeps: only the newest of it
    // can show, so the older part is dropped before it is ever applied.
    void drop_overflow();
    // Applies one edit through cursor, which stays at the end; gives the
    // position from which it removed text (the end when it removed none).
    int apply_edit(QTextCursor& cursor, const PaneEdit& edit);
    // Gives the blocks from `from` on, and the first block, the number of
    // lines they hold where they are not laid out, so that the scroll bar
    // counts lines, not blocks.
    void count_lines(QTextBlock from);
    // Runs change (a new width or font), then counts the lines again and
    // puts the view back on the text it showed.
    void relayout_keeping_view(const std::function<void()>& change);
    // Where the line at the top of the view starts.
    int top_position() const;
    // Selects the line around position, with its line break.
    void select_line(int position);
    // The trim rule after a change of the text.
    void trim_if_needed();
    // The trim rule without moving the caret; gives the characters dropped.
    qsizetype trim_received();
    // Drops the first count characters (never half a character); gives how many went.
    qsizetype drop_front(qsizetype count);

    bool is_local_;
    std::function<bool(char32_t)> send_char_;
    std::function<void(std::string)> send_block_;
    std::function<bool()> connected_;
    WrapTracker tracker_;
    StreamDecoder decoder_;
    std::vector<PaneEdit> pending_; // received, waiting for its frame
    qsizetype pending_inserted_ = 0;   // characters the pending edits insert
    bool clear_first_ = false;         // the pane's text goes before the pending edits
    std::int64_t triple_click_until_us_ = -1; // a press before then, where the double click was, selects its line
    QPoint triple_click_point_;
};

} // namespace zk

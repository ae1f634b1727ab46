// TalkEdit: the local pane of a talk window (myedit).
//
// It sends every key as it is typed, one character at a time, and shows it
// once the session takes it; its auto-wrap bookkeeping re-sends the last
// word on a new line for the other party. The pane keeps its text below
// TRIM_LIMIT characters by dropping the oldest. (The remote pane is a
// ReceivedPane.)
#pragma once

#include "session/frame_clock.h"
#include "session/pane_edit.h"
#include "session/received_lines.h"
#include "session/wrap_tracker.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <cstdint>
#include <functional>
#include <string>

namespace zk {

class TalkEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // The limit L of the trim rule, in characters. A megabyte of text is
    // about 13 000 lines of 80 columns, more scroll-back than anyone reads
    // in a conversation; a pane never grows past it however long the talk runs.
    static constexpr qsizetype TRIM_LIMIT = 1 << 20;
    // What one trim drops at least, so the trim does not run on every key.
    static constexpr qsizetype TRIM_STEP = 1024;

    explicit TalkEdit(QWidget* parent = nullptr);

    // Where the keys and pastes go: the window's session, or a recorder in
    // tests. send_char returns whether to show the character.
    void set_conversation(std::function<bool(char32_t)> send_char,
                          std::function<void(std::string)> send_block,
                          std::function<bool()> connected);

    void set_wrap_col(int columns) { tracker_.set_wrap_col(columns); }
    int wrap_col() const { return tracker_.wrap_col(); }
    WrapTracker& tracker() { return tracker_; }

    // One character typed: sent, then shown and tracked when the session
    // takes it; dropped otherwise.
    void type_char(char32_t c);
    // Pastes the clipboard into the conversation (while connected).
    void paste_clipboard();
    // A line of the pane's own below the text (not sent, out of reach of
    // the erase keys); what is typed next starts on the line below it.
    void add_notice_line(ReceivedLines::Kind kind, const QString& text);
    // The kind of a line (a block of the document).
    static ReceivedLines::Kind kind_of(const QTextBlock& block);
    // Puts the caret at the end with nothing selected, and shows it.
    void scroll_to_end();
    // Drops the first count characters of the text.
    void Trim_buffer(qsizetype count);
    // The pane's text length in characters.
    qsizetype text_length() const;
    bool is_empty() const { return document()->isEmpty(); }
    bool has_selection() const { return textCursor().hasSelection(); }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Applies one edit of the last line through cursor, which stays at the end.
    void apply_edit(QTextCursor& cursor, const PaneEdit& edit);
    // The colour and font of the lines of the pane's own, from the palette.
    void style_notice_lines();
    // The trim rule after a change of the text.
    void trim_if_needed();
    // Drops the first count characters (never half a character); gives how many went.
    qsizetype drop_front(qsizetype count);

    std::function<bool(char32_t)> send_char_;
    std::function<void(std::string)> send_block_;
    std::function<bool()> connected_;
    WrapTracker tracker_;
};

} // namespace zk

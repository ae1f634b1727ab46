// ReceivedPane: the remote pane of a talk window (hisedit), a view of the
// received lines as a terminal shows its scroll-back.
//
// What the peer sends is decoded (StreamDecoder) and applied to the lines
// (ReceivedLines) one share at a time on the frames all panes share
// (FrameClock); only the lines in view are laid out, each once until its
// text, the width or the font changes, and the view is painted at most
// once a frame. Received text moves neither the user's selection
// nor the view, except that a view at the bottom follows the new text; it
// reaches assistive technology as inserted text, one insertion a share.
// The pane keeps its text below TRIM_LIMIT characters by dropping the
// oldest lines.
#pragma once

#include "session/frame_clock.h"
#include "session/pane_edit.h"
#include "session/received_lines.h"
#include "session/stream_decoder.h"

#include <QAbstractScrollArea>
#include <QTextLayout>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zk {

class ReceivedPane : public QAbstractScrollArea, private FrameClock::Client {
    Q_OBJECT
public:
    // The limit of the trim rule, in characters: the same as myedit's.
    static constexpr qsizetype TRIM_LIMIT = 1 << 20;
    // What a trim may drop beyond the excess, so it drops whole lines.
    static constexpr qsizetype TRIM_STEP = 1024;
    // How much received text goes into the pane at a time: a flood is
    // applied in shares this size, with keys and paints between them.
    // Applying a share is a copy into the lines and the layout of the few
    // lines in view, well within the frame clock's budget.
    static constexpr qsizetype APPLY_SHARE = 64 * 1024;
    // Text this short that is all there is to apply is typing: it shows at
    // once, not after the lull a burst waits for.
    static constexpr qsizetype TYPED_CHARS = 16;
    // What may wait to be applied while the user types before the pane
    // takes no more (takes_text): two shares.
    static constexpr qsizetype READ_AHEAD = 2 * APPLY_SHARE;
    // The gap between the text and the pane's edges, in pixels.
    static constexpr int MARGIN = 4;

    explicit ReceivedPane(QWidget* parent = nullptr);
    ~ReceivedPane() override;

    StreamDecoder& decoder() { return decoder_; }
    const ReceivedLines& lines() const { return lines_; }

    // Received bytes, decoded and applied to this pane: at once after a
    // quiet frame, else with the other reads of that frame.
    void show_received(const char* bytes, int length);
    // Whether more received text is welcome now: not while the user types
    // and READ_AHEAD waits already. Once one was refused, room_hook runs
    // (later, from the event loop) when text is welcome again.
    bool takes_text() const;
    void set_room_hook(std::function<void()> hook) { room_hook_ = std::move(hook); }
    // Applies received text still waiting for its frame.
    void flush_received();
    // The stream ended: shows what the decoder still held back.
    void finish_received();
    // Applies received edits at the end of the text, keeping the user's
    // selection and view (a view at the bottom follows); the caller has
    // the view painted.
    void apply_edits(const std::vector<PaneEdit>& edits);
    // A line of the pane's own (not the peer's: its edits never reach it)
    // below what came so far; what comes next starts on the line below it.
    void add_notice_line(ReceivedLines::Kind kind, const QString& text);

    // The pane's text, line feeds between its lines.
    QString toPlainText() const { return lines_.all_text(); }
    qsizetype text_length() const { return lines_.char_count(); }
    bool is_empty() const { return lines_.empty(); }
    // The text after the last line break.
    QString last_line() const {
        return lines_.text(lines_.line_start(lines_.last_number()), lines_.end_point());
    }

    bool has_selection() const { return anchor_ != cursor_; }
    QString selected_text() const;
    TextPoint selection_anchor() const { return anchor_; }
    TextPoint selection_cursor() const { return cursor_; }
    // Selects from anchor to cursor (clamped into the text) and shows the cursor.
    void select(TextPoint anchor, TextPoint cursor);
    void selectAll();
    // The selection to the clipboard, line feeds between lines.
    void copy() const;

    // Whether the view follows the end of the text.
    bool at_bottom() const { return follow_; }
    // The text of the row at the top of the view.
    QString top_row_text() const;
    // Where a point of the viewport falls in the text.
    TextPoint point_at(QPoint position) const;
    // Shows the row of point, scrolling as little as possible.
    void ensure_visible(TextPoint point);
    // The rectangle of the character at point in the viewport (empty when
    // out of view).
    QRect point_rect(TextPoint point) const;

Q_SIGNALS:
    void selectionChanged();
    void textChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A row of the view: a line and one of the rows its layout wraps it to.
    struct Row {
        std::int64_t line = 0;
        int row = 0;
    };

    // FrameClock::Client: applies a share of the text that waits.
    bool apply_frame() override;
    void paint_frame() override;
    bool first_to_paint() const override;
    // Less than READ_AHEAD waits, or nobody types.
    bool has_room() const;
    // Applies a share of what waits; true when some still waits.
    bool apply_share();
    void drop_overflow();
    // Applies one edit; gives the units it removed.
    qsizetype apply_edit(const PaneEdit& edit);
    // Tells assistive technology what changed at the end: from the point
    // from (at offset position), removed went and what is there now came.
    void announce(qsizetype position, TextPoint from, const QString& removed);

    const QTextLayout& layout_of(std::int64_t line) const;
    void forget_layout(std::int64_t line);
    // A new width or font: every line is laid out anew, the view kept on
    // the text it showed at its top.
    void relayout();
    int text_width() const;
    int rows_of(std::int64_t line) const { return layout_of(line).lineCount(); }
    // The top row of the view at the bottom: the last rows that fit.
    Row bottom_top() const;
    Row top() const { return follow_ ? bottom_top() : top_; }
    // The row moved by count rows (negative: up), within the text.
    Row moved(Row from, int count) const;
    void set_top(Row row);
    void scroll_rows(int count);
    // The scroll bar's range and value, from the lines and the view.
    void update_bar();
    void set_selection(TextPoint anchor, TextPoint cursor);
    // The point a key moves the cursor to; false for a key that moves none.
    bool moved_by_key(const QKeyEvent* event, TextPoint& to);
    // Selects the word or the line around point.
    void select_word(TextPoint point);
    void select_line(TextPoint point);
    // Keeps a point on its text after a trim.
    TextPoint after_trim(TextPoint point, const ReceivedLines::Trimmed& trimmed) const;
    // The selection's part in line, as layout formats.
    QList<QTextLayout::FormatRange> selection_in(std::int64_t line) const;
    void set_primary_selection() const;

    ReceivedLines lines_;
    StreamDecoder decoder_;
    std::vector<PaneEdit> pending_; // received, waiting for its frame
    qsizetype pending_inserted_ = 0;
    std::function<void()> room_hook_;
    mutable bool refused_ = false; // takes_text said no; room_hook_ is owed
    bool clear_first_ = false;

    mutable std::unordered_map<std::int64_t, std::unique_ptr<QTextLayout>> layouts_;
    bool follow_ = true;
    Row top_;
    bool setting_bar_ = false;
    bool bar_stale_ = false; // text came since the scroll bar was set
    TextPoint anchor_;
    TextPoint cursor_;
    bool selecting_ = false; // the left button drags a selection
    std::int64_t triple_click_until_us_ = -1;
    QPoint triple_click_point_;
};

} // namespace zk

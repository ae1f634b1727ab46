// The remote pane: received text into its lines, the lines on screen, and
// the selection over them.
#include "session/widgets/received_pane.h"

#include "platform/log.h"
#include "platform/timers.h"
#include "session/widgets/pane_style.h"
#include "session/widgets/received_pane_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QWheelEvent>
#include <algorithm>
#include <tuple>

namespace zk {

namespace {

// The characters that the edits from first on insert.
qsizetype inserted_chars(const std::vector<PaneEdit>& edits, std::size_t first) {
    qsizetype count = 0;
    for (std::size_t i = first; i < edits.size(); ++i)
        if (edits[i].kind == PaneEdit::Kind::Insert)
            count += edits[i].text.size();
    return count;
}

// Shift is not in the mask, so Ctrl+Shift+A counts as well, while Ctrl+Alt+A does not.
bool is_select_all(const QKeyEvent* event) {
    return event->key() == Qt::Key_A &&
           (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
               Qt::ControlModifier;
}

// The layout must have at least one row. layout_of stacks rows downward from 0, so the bottom of
// the last row is the height of the whole line.
qreal height_of(const QTextLayout& layout) {
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return last.y() + last.height();
}

} // namespace

ReceivedPane::ReceivedPane(QWidget* parent)
    : QAbstractScrollArea(parent), lines_(TRIM_LIMIT, TRIM_STEP) {
    // The accessible factory is in place before anything can ask for this pane's interface.
    ReceivedPaneAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so its coming and going never changes the width the
    // lines are wrapped to.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // One step is one line, because update_bar gives the bar a range in lines and not in pixels or
    // wrapped rows.
    verticalScrollBar()->setSingleStep(1);
    update_bar();
}

// Requests made by show_received or apply_frame may still be waiting in the shared clock; they are
// withdrawn before the pane is gone.
ReceivedPane::~ReceivedPane() { FrameClock::shared().forget(*this); }

// Received bytes only become edits waiting in pending_; the lines change later, when the frame
// clock calls apply_frame or when flush_received runs. pending_inserted_ counts the characters
// that the waiting Insert edits hold, so each step that adds to or takes from pending_ has to keep
// it in step.
void ReceivedPane::show_received(const char* bytes, int length) {
    const std::size_t first = pending_.size();
    decoder_.decode(bytes, length, pending_);
    // Each read's text stays an insertion of its own: a share takes whole
    // ones without copying them.
    pending_inserted_ += inserted_chars(pending_, first);
    // The limit is twice what drop_overflow keeps, so after a drop another TRIM_LIMIT characters
    // must arrive before the next one, instead of a drop for each read.
    if (pending_inserted_ > 2 * TRIM_LIMIT)
        drop_overflow();
    if (!pending_.empty())
        FrameClock::shared().request(*this, pending_inserted_ <= TYPED_CHARS);
}

void ReceivedPane::drop_overflow() {
    // Keep the newest TRIM_LIMIT characters the edits insert (and the
    // edits after them); the pane's own text would be trimmed away too.
    qsizetype kept = 0;
    // Walks back from the newest edit. When the loop ends with too much, the edit at from is the
    // Insert that went over the limit, so only that one is shortened. With a limit of 100 and
    // inserts of 80 and 70, kept reaches 150 and the first 50 characters of the older insert go.
    std::size_t from = pending_.size();
    while (from > 0 && kept < TRIM_LIMIT) {
        --from;
        if (pending_[from].kind == PaneEdit::Kind::Insert)
            kept += pending_[from].text.size();
    }
    if (kept > TRIM_LIMIT) {
        QString& text = pending_[from].text;
        qsizetype cut = kept - TRIM_LIMIT;
        if (cut < text.size() && text.at(cut).isLowSurrogate())
            ++cut; // never half a character
        text.remove(0, cut);
        kept -= cut;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(from));
    pending_inserted_ = kept;
    // The dropped edits would have followed the text now in the pane, so that text no longer joins
    // up with what is left. apply_share clears it before it applies the next edits.
    clear_first_ = true;
}

// The read-ahead limit counts only while the clock reports typing; otherwise there is room however
// much is waiting.
bool ReceivedPane::has_room() const {
    return pending_inserted_ < READ_AHEAD || !FrameClock::shared().typing();
}

// A refusal is remembered in refused_, and apply_frame calls room_hook_ once there is room again.
// A reader that was told false can therefore stop and wait for the hook.
bool ReceivedPane::takes_text() const {
    if (has_room())
        return true;
    refused_ = true;
    return false;
}

// Applies one share and returns whether edits are still waiting. The amount waiting is read first,
// because apply_share lowers it, and the paint request needs to know whether this was a short
// piece of text applied in full.
bool ReceivedPane::apply_frame() {
    const qsizetype waiting = pending_inserted_;
    const bool more = apply_share();
    if (refused_ && has_room()) {
        // Not from here: the reads it brings would ask the frame clock,
        // which is handing this pane its share.
        refused_ = false;
        // The pane is the context object, so Qt drops the queued call if the pane is destroyed
        // first. The hook is tested when the call runs, not when it is queued.
        QMetaObject::invokeMethod(
            this, [this] { if (room_hook_) room_hook_(); }, Qt::QueuedConnection);
    }
    FrameClock::shared().request_paint(*this, !more && waiting <= TYPED_CHARS);
    return more;
}

// repaint() paints before it returns, while update() would only queue the painting for later.
void ReceivedPane::paint_frame() { viewport()->repaint(); }

bool ReceivedPane::first_to_paint() const { return isActiveWindow(); }

// Moves edits from the front of pending_ into the lines until APPLY_SHARE is used up, and returns
// whether any are left. With room for 10 characters and inserts of 6 and 9, the first goes whole,
// 4 characters of the second go with it, and 5 wait for the next share.
bool ReceivedPane::apply_share() {
    std::vector<PaneEdit> edits;
    qsizetype room = APPLY_SHARE;
    std::size_t taken = 0;
    while (taken < pending_.size() && room > 0) {
        PaneEdit& edit = pending_[taken];
        if (edit.kind == PaneEdit::Kind::Insert && edit.text.size() > room) {
            qsizetype cut = room;
            if (edit.text.at(cut - 1).isHighSurrogate())
                --cut; // never half a character
            edits.push_back({PaneEdit::Kind::Insert, edit.text.left(cut), 0});
            edit.text.remove(0, cut);
            pending_inserted_ -= cut;
            // taken is not advanced, so the shortened edit stays at the front of pending_ and the
            // next share goes on with it.
            break;
        }
        if (edit.kind == PaneEdit::Kind::Insert) {
            room -= edit.text.size();
            pending_inserted_ -= edit.text.size();
        } else {
            // A removal carries no text but still costs one, so a long run of erases is divided
            // into shares too.
            --room;
        }
        edits.push_back(std::move(edit));
        ++taken;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
    // Done before the edits are applied, since they belong to the text after the drop. The
    // selection and the top row pointed into the cleared lines, so the caret moves to the end and
    // the view follows it.
    if (clear_first_) {
        clear_first_ = false;
        lines_.clear();
        layouts_.clear();
        anchor_ = cursor_ = lines_.end_point();
        follow_ = true;
    }
    apply_edits(edits);
    return !pending_.empty();
}

// Applies what is waiting at once, without the frame clock. The pane's request is withdrawn first
// because nothing will be left for it to do.
void ReceivedPane::flush_received() {
    FrameClock::shared().forget(*this);
    while (apply_share()) {
    }
    if (bar_stale_)
        update_bar();
    viewport()->update();
}

void ReceivedPane::finish_received() {
    decoder_.finish(pending_);
    // Counted again from the start, because finishing the decoder may have changed pending_.
    pending_inserted_ = inserted_chars(pending_, 0);
    flush_received();
}

// Returns how many characters were removed, which apply_edits needs to find the lowest point
// reached; an insertion returns 0.
qsizetype ReceivedPane::apply_edit(const PaneEdit& edit) {
    switch (edit.kind) {
    case PaneEdit::Kind::Insert: lines_.append(edit.text); return 0;
    case PaneEdit::Kind::Erase: return lines_.erase(edit.count);
    case PaneEdit::Kind::EraseWord: return lines_.erase_word();
    case PaneEdit::Kind::KillLine: return lines_.kill_line();
    }
    return 0;
}

// Applies a batch of edits, then moves the caret, selection, layouts and view along, and reports
// the batch to accessibility as one change. The old end and the last line's text are saved first,
// since the removed text cannot be read back afterwards.
void ReceivedPane::apply_edits(const std::vector<PaneEdit>& edits) {
    if (edits.empty())
        return;
    // Removals only ever take text from the last line, up to the end: a
    // point past the lowest removal lost its text.
    const std::int64_t last = lines_.last_number();
    const TextPoint old_end_point = lines_.end_point();
    const TextPoint open_start = lines_.line_start(last);
    const QString open_line = lines_.text(open_start, old_end_point);
    const qsizetype old_end = lines_.char_count();
    const qsizetype open_offset = old_end - open_line.size();
    const bool caret_at_end = !has_selection() && cursor_ == old_end_point;
    const TextPoint old_anchor = anchor_, old_cursor = cursor_;
    qsizetype end = old_end;
    // The lowest end reached marks where old text stops being intact. With 10 characters ending in
    // "abc", erasing 1, inserting "d" and erasing 2 takes end through 9, 10 and 8, so low is 8:
    // "bc" was removed and nothing is left inserted.
    qsizetype low = old_end;
    TextPoint low_point = old_end_point;
    for (const PaneEdit& edit : edits) {
        const qsizetype removed = apply_edit(edit);
        if (edit.kind == PaneEdit::Kind::Insert) {
            end += edit.text.size();
        } else {
            end -= removed;
            low = std::min(low, end);
            low_point = std::min(low_point, lines_.end_point());
        }
    }
    // Lines from the lowest change up to the old last line may have new text, so their cached
    // layouts go. Lines before that are untouched and keep theirs.
    for (std::int64_t line = std::min(low_point.line, last); line <= last; ++line)
        forget_layout(line);
    const auto kept = [&](TextPoint p) { return std::min(p, low_point); };
    // A caret resting at the end moves with the new text. Any other point stays where it is, or is
    // pulled back to low_point if its text was removed.
    anchor_ = caret_at_end ? lines_.end_point() : kept(anchor_);
    cursor_ = caret_at_end ? lines_.end_point() : kept(cursor_);

    TextPoint changed = low_point;
    // Trimming comes after the edits, so the points saved so far still refer to the untrimmed
    // lines and each has to go through after_trim.
    const ReceivedLines::Trimmed trimmed = lines_.trim();
    if (trimmed.chars > 0) {
        log_message(LOG_TRACE, "Trim_buffer on hisedit");
        anchor_ = after_trim(anchor_, trimmed);
        cursor_ = after_trim(cursor_, trimmed);
        changed = after_trim(changed, trimmed);
        if (!follow_) {
            // The view keeps its line; a line cut at its front is shown from its top.
            if (top_.line < lines_.first_number() || (top_.line == lines_.first_number() && trimmed.cut > 0))
                top_ = {std::max(top_.line, lines_.first_number()), 0};
        }
        if (trimmed.cut > 0)
            forget_layout(lines_.first_number());
    }
    // The offset is given in the trimmed text: a change at 900 with 200 characters trimmed is
    // announced at 700, and one that the trim passed is announced at 0.
    announce(std::max<qsizetype>(0, low - trimmed.chars), changed,
             low < old_end ? open_line.mid(low - open_offset) : QString());
    // The scroll bar lays out the last lines: it is brought up to date when
    // the view is painted, once a frame, not for every read.
    if (!follow_ && top_.line <= lines_.last_number())
        top_.row = std::min(top_.row, rows_of(top_.line) - 1);
    bar_stale_ = true;
    Q_EMIT textChanged();
    // A caret that only follows the end selects nothing new: no signal, so
    // the window does not look at its commands (and the clipboard) per read.
    if ((anchor_ != old_anchor || cursor_ != old_cursor) && (has_selection() || old_anchor != old_cursor))
        Q_EMIT selectionChanged();
}

// Adds a line of the program's own to the transcript. A caret at the end stays at the end; a
// selection or a caret elsewhere is left alone.
void ReceivedPane::add_notice_line(ReceivedLines::Kind kind, const QString& text) {
    flush_received(); // what came before it stays above it
    const TextPoint old_end = lines_.end_point();
    const qsizetype position = lines_.char_count();
    const bool caret_at_end = !has_selection() && cursor_ == old_end;
    // The warning mark is stored as part of the line's text, not painted beside it.
    lines_.add_line(kind, kind == ReceivedLines::Kind::Warning ? warning_mark() + text : text);
    forget_layout(old_end.line); // its kind may be the new one
    if (caret_at_end) {
        anchor_ = cursor_ = lines_.end_point();
        Q_EMIT selectionChanged();
    }
    // (A line this short is left to the next received text's trim.)
    announce(position, old_end, QString());
    update_bar();
    viewport()->update();
    Q_EMIT textChanged();
}

// Moves a point to where its text is after a trim. A point on a line that is gone goes to the
// start of the first line left. If that first line lost 30 characters at its front, column 50
// becomes 20 and column 10 becomes 0.
TextPoint ReceivedPane::after_trim(TextPoint point, const ReceivedLines::Trimmed& trimmed) const {
    if (point.line < lines_.first_number())
        return {lines_.first_number(), 0};
    if (point.line == lines_.first_number() && trimmed.cut > 0)
        point.column = std::max(0, point.column - trimmed.cut);
    return point;
}

// Tells assistive technology of one change: text replaced, removed or inserted, depending on which
// of the two strings is empty. The inserted text runs from the given point to the end, so this
// must be called after the lines have changed. Without a listener it returns before copying any
// text.
void ReceivedPane::announce(qsizetype position, TextPoint from, const QString& removed) {
    if (!QAccessible::isActive())
        return;
    const QString inserted = lines_.text(from, lines_.end_point());
    if (!removed.isEmpty() && !inserted.isEmpty()) {
        QAccessibleTextUpdateEvent event(this, static_cast<int>(position), removed, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, static_cast<int>(position), removed);
        QAccessible::updateAccessibility(&event);
    } else if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(this, static_cast<int>(position), inserted);
        QAccessible::updateAccessibility(&event);
    }
}

// At least 1, so that a pane narrower than its margins still has a positive width to wrap to.
int ReceivedPane::text_width() const { return std::max(1, viewport()->width() - 2 * MARGIN); }

// Builds a line's layout on first use and keeps it until forget_layout, relayout, a clear or the
// clean-up after painting removes it. The layout is held by pointer, so a returned reference stays
// valid while other lines are laid out, but not after its own entry is erased.
const QTextLayout& ReceivedPane::layout_of(std::int64_t line) const {
    std::unique_ptr<QTextLayout>& slot = layouts_[line];
    if (slot)
        return *slot;
    const QString text = lines_.line(line);
    const ReceivedLines::Kind kind = lines_.kind(line);
    slot = std::make_unique<QTextLayout>(
        text, kind == ReceivedLines::Kind::Text ? font() : notice_font(font(), kind));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Each line takes the direction of its first strong character: an
    // Arabic or Hebrew line reads from the right edge.
    const bool right_to_left = text.isRightToLeft();
    option.setTextDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(right_to_left ? Qt::AlignRight : Qt::AlignLeft);
    slot->setTextOption(option);
    // Keeps the shaped glyphs between paints, which saves time but is also why paintEvent limits
    // how many layouts stay.
    slot->setCacheEnabled(true);
    const int width = text_width();
    qreal y = 0;
    slot->beginLayout();
    for (QTextLine row = slot->createLine(); row.isValid(); row = slot->createLine()) {
        row.setLeadingIncluded(true);
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        // The height is read once the width has been set, and places the next row directly below.
        y += row.height();
    }
    slot->endLayout();
    return *slot;
}

void ReceivedPane::forget_layout(std::int64_t line) { layouts_.erase(line); }

// Finds the top row of a view that shows the end of the text. It adds up row heights from the last
// row backwards, and the answer is the row after the first one that does not fit: with 100 pixels
// and rows of 20, the sixth overflows and the fifth from the end is the top. If everything fits,
// it is the first line. Only the lines it passes are laid out.
ReceivedPane::Row ReceivedPane::bottom_top() const {
    const qreal height = viewport()->height() - 2 * MARGIN;
    qreal used = 0;
    const std::int64_t last = lines_.last_number();
    for (std::int64_t line = last; line >= lines_.first_number(); --line) {
        const QTextLayout& layout = layout_of(line);
        for (int row = layout.lineCount() - 1; row >= 0; --row) {
            used += layout.lineAt(row).height();
            if (used <= height)
                continue;
            if (line == last && row == layout.lineCount() - 1)
                return {line, row}; // not even one row fits
            if (row + 1 < layout.lineCount())
                return {line, row + 1};
            return {line + 1, 0};
        }
    }
    return {lines_.first_number(), 0};
}

// Steps over wrapped rows, crossing from line to line, and stops at the first or last row when the
// count goes beyond it.
ReceivedPane::Row ReceivedPane::moved(Row from, int count) const {
    Row r = from;
    for (; count > 0; --count) {
        if (r.row + 1 < rows_of(r.line))
            ++r.row;
        else if (r.line < lines_.last_number())
            r = {r.line + 1, 0};
        else
            break;
    }
    for (; count < 0; ++count) {
        if (r.row > 0)
            --r.row;
        else if (r.line > lines_.first_number())
            r = {r.line - 1, rows_of(r.line - 1) - 1};
        else
            break;
    }
    return r;
}

// A row at or past the last possible top turns following on, and top_ is then left as it was.
// Scrolling to the end is thus enough to make the view follow new text again.
void ReceivedPane::set_top(Row row) {
    const Row bottom = bottom_top();
    follow_ = !(std::tie(row.line, row.row) < std::tie(bottom.line, bottom.row));
    if (!follow_)
        top_ = row;
    update_bar();
    viewport()->update();
}

void ReceivedPane::scroll_rows(int count) { set_top(moved(top(), count)); }

// Brings the view and the bar in line with the text. top_ is corrected first, because rows_of may
// only be asked about a line that still exists.
void ReceivedPane::update_bar() {
    bar_stale_ = false;
    if (!follow_) {
        // An erase may have taken rows, or lines the long last line went on in.
        if (top_.line > lines_.last_number())
            follow_ = true;
        else
            top_.row = std::min(top_.row, rows_of(top_.line) - 1);
    }
    const Row bottom = bottom_top();
    if (!follow_ && !(std::tie(top_.line, top_.row) < std::tie(bottom.line, bottom.row)))
        follow_ = true; // the view reached the end: it follows again
    QScrollBar* bar = verticalScrollBar();
    const int maximum = static_cast<int>(bottom.line - lines_.first_number());
    // Changing the range or value makes Qt call scrollContentsBy, which would take it for a move
    // by the user and set top_ back to the first row of its line.
    setting_bar_ = true;
    bar->setRange(0, maximum);
    bar->setPageStep(std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing())));
    bar->setValue(follow_ ? maximum : static_cast<int>(top_.line - lines_.first_number()));
    setting_bar_ = false;
}

void ReceivedPane::scrollContentsBy(int, int) {
    if (setting_bar_)
        return;
    // The user moved the scroll bar, which counts lines.
    const QScrollBar* bar = verticalScrollBar();
    if (bar->value() >= bar->maximum()) {
        follow_ = true;
    } else {
        follow_ = false;
        top_ = {lines_.first_number() + bar->value(), 0};
    }
    viewport()->update();
}

// Wraps the lines anew while keeping the same text at the top. The column where the top row starts
// is read before the layouts are cleared: if it was 80 and rows now hold 30 characters, the row
// holding column 80 is row 2.
void ReceivedPane::relayout() {
    const bool keep = !follow_;
    int column = 0;
    if (keep)
        column = layout_of(top_.line).lineAt(top_.row).textStart();
    layouts_.clear();
    if (keep)
        top_.row = layout_of(top_.line).lineForTextPosition(column).lineNumber();
    update_bar();
    viewport()->update();
}

void ReceivedPane::paintEvent(QPaintEvent* event) {
    // Painting is part of what received text costs: the shared frames
    // grow when it takes a large part of them.
    TimerService& clock = timer_service();
    const std::int64_t start = clock.monotonic_us();
    // Must come before top() is used, since it corrects a top row that edits may have taken away.
    if (bar_stale_)
        update_bar();
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const Row first = top();
    // The first line starts above the viewport by the height of its hidden rows, so that the top
    // row itself lands on the margin.
    qreal y = MARGIN - layout_of(first.line).lineAt(first.row).y();
    const qreal bottom = viewport()->height();
    const int clip_top = event->rect().top();
    std::int64_t line = first.line;
    for (; line <= lines_.last_number() && y < bottom; ++line) {
        const QTextLayout& layout = layout_of(line);
        const qreal height = height_of(layout);
        // Lines wholly above the area to repaint are not drawn, but their height still moves y on.
        if (y + height >= clip_top) {
            const QList<QTextLayout::FormatRange> selection = selection_in(line);
            const ReceivedLines::Kind kind = lines_.kind(line);
            painter.setPen(kind == ReceivedLines::Kind::Text ? palette().color(QPalette::Text)
                                                             : notice_color(palette(), kind));
            layout.draw(&painter, QPointF(MARGIN, y), selection);
            const TextPoint from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
            // A line that goes on in the next one has no line feed between them, so no extra
            // highlight is drawn there.
            if (from.line <= line && line < to.line && !lines_.continues(line + 1)) {
                // The line feed is selected too: a little of the highlight past the text.
                const QTextLine end = layout.lineAt(layout.lineCount() - 1);
                const qreal x = MARGIN + end.cursorToX(lines_.line_length(line));
                painter.fillRect(QRectF(x, y + end.y(), fontMetrics().averageCharWidth(), end.height()),
                                 palette().color(QPalette::Highlight));
            }
        }
        y += height;
    }
    if (hasFocus()) {
        const QRect caret = point_rect(cursor_);
        if (!caret.isEmpty())
            painter.fillRect(QRect(caret.left(), caret.top(), 1, caret.height()),
                             palette().color(QPalette::Text));
    }
    painter.end();
    // Layouts of lines long out of view go: each holds its glyphs, a few
    // kilobytes, and a window of ten panes kept a thousand each.
    if (layouts_.size() > 256) {
        const std::int64_t low = first.line - 64, high = line + 64;
        // The last lines keep their layouts even when the view is far above them, because
        // update_bar measures back from the end through bottom_top.
        const std::int64_t tail = lines_.last_number() - 64;
        std::erase_if(layouts_, [&](const auto& entry) {
            return (entry.first < low || entry.first > high) && entry.first < tail;
        });
    }
    FrameClock::shared().note_work(clock.monotonic_us() - start);
}

// Gives the part of the selection on one line, in that line's columns. A middle line is covered
// from 0 to its length; an empty line gets no range, and paintEvent marks only its line feed.
QList<QTextLayout::FormatRange> ReceivedPane::selection_in(std::int64_t line) const {
    if (!has_selection())
        return {};
    const TextPoint from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    if (line < from.line || line > to.line)
        return {};
    const int start = line == from.line ? from.column : 0;
    const int end = line == to.line ? to.column : lines_.line_length(line);
    if (end <= start)
        return {};
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = end - start;
    range.format.setBackground(palette().color(QPalette::Highlight));
    range.format.setForeground(palette().color(QPalette::HighlightedText));
    return {range};
}

// Trimming drops the space at which a wrapped row may end.
QString ReceivedPane::top_row_text() const {
    const Row row = top();
    const QTextLine line = layout_of(row.line).lineAt(row.row);
    return lines_.line(row.line).mid(line.textStart(), line.textLength()).trimmed();
}

// Always gives a point in the text: a position above the view falls on the top row, and one below
// the text on the last row.
TextPoint ReceivedPane::point_at(QPoint position) const {
    const Row first = top();
    qreal y = MARGIN - layout_of(first.line).lineAt(first.row).y();
    for (std::int64_t line = first.line; line <= lines_.last_number(); ++line) {
        const QTextLayout& layout = layout_of(line);
        // Starts at the top row, so that a position in the upper margin does not find a hidden row
        // of the same line.
        const int from = line == first.line ? first.row : 0;
        for (int r = from; r < layout.lineCount(); ++r) {
            const QTextLine row = layout.lineAt(r);
            const bool last_row = line == lines_.last_number() && r + 1 == layout.lineCount();
            if (position.y() < y + row.y() + row.height() || last_row)
                return {line, row.xToCursor(position.x() - MARGIN)};
        }
        y += height_of(layout);
    }
    return lines_.end_point();
}

// The rectangle is in viewport coordinates, and empty when the point is out of view. The walk down
// stops at the lower edge, so a point far below does not cause all the lines between to be laid
// out.
QRect ReceivedPane::point_rect(TextPoint point) const {
    point = lines_.clamped(point);
    const Row first = top();
    if (point.line < first.line)
        return {};
    qreal y = MARGIN - layout_of(first.line).lineAt(first.row).y();
    for (std::int64_t line = first.line; line < point.line; ++line) {
        y += height_of(layout_of(line));
        if (y > viewport()->height())
            return {};
    }
    const QTextLayout& layout = layout_of(point.line);
    const QTextLine row = layout.lineForTextPosition(point.column);
    if (!row.isValid())
        return {};
    const qreal x = MARGIN + row.cursorToX(point.column);
    const QRectF rect(x, y + row.y(), std::max(1, fontMetrics().averageCharWidth()), row.height());
    if (rect.top() >= viewport()->height() || rect.bottom() < 0)
        return {};
    return rect.toRect();
}

// Scrolls no further than needed: a point above the view becomes the top row, one below it the
// bottom row, and one already in view moves nothing.
void ReceivedPane::ensure_visible(TextPoint point) {
    point = lines_.clamped(point);
    const QTextLayout& layout = layout_of(point.line);
    const Row row{point.line, std::max(0, layout.lineForTextPosition(point.column).lineNumber())};
    const Row first = top();
    if (std::tie(row.line, row.row) < std::tie(first.line, first.row)) {
        set_top(row);
        return;
    }
    // The rows in view, from the top.
    const qreal height = viewport()->height() - 2 * MARGIN;
    qreal used = 0;
    int rows = 0;
    for (Row r = first;; ++rows) {
        used += layout_of(r.line).lineAt(r.row).height();
        if (used > height)
            break;
        if (r.line == row.line && r.row == row.row)
            return; // in view
        const Row next = moved(r, 1);
        if (next.line == r.line && next.row == r.row)
            return;
        r = next;
    }
    // rows is the number that fitted whole. If 20 did, the top is set 19 rows before the wanted
    // one, which makes it the last in view.
    set_top(moved(row, -std::max(0, rows - 1)));
}

// Both ends are clamped before the comparison, so a request that ends up at the present selection
// causes no repaint and no signal.
void ReceivedPane::set_selection(TextPoint anchor, TextPoint cursor) {
    anchor = lines_.clamped(anchor);
    cursor = lines_.clamped(cursor);
    if (anchor == anchor_ && cursor == cursor_)
        return;
    anchor_ = anchor;
    cursor_ = cursor;
    viewport()->update();
    Q_EMIT selectionChanged();
}

void ReceivedPane::select(TextPoint anchor, TextPoint cursor) {
    set_selection(anchor, cursor);
    ensure_visible(cursor_);
}

void ReceivedPane::selectAll() {
    set_selection({lines_.first_number(), 0}, lines_.end_point());
}

QString ReceivedPane::selected_text() const {
    return lines_.text(std::min(anchor_, cursor_), std::max(anchor_, cursor_));
}

void ReceivedPane::copy() const {
    if (has_selection())
        QGuiApplication::clipboard()->setText(selected_text());
}

void ReceivedPane::set_primary_selection() const {
    // The primary selection exists only on platforms that support it, such as X11; elsewhere this
    // does nothing.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (has_selection() && clipboard->supportsSelection())
        clipboard->setText(selected_text(), QClipboard::Selection);
}

// In "foo bar", column 5 is inside a word, so the start goes back to 4 and the end forward to 7.
// At column 4 the point is already on a boundary and stays the start.
void ReceivedPane::select_word(TextPoint point) {
    const QString text = lines_.line(point.line);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(point.column);
    qsizetype start = point.column;
    if (!finder.isAtBoundary())
        start = std::max<qsizetype>(0, finder.toPreviousBoundary());
    // The search backwards moved the finder, so it is put back before searching forwards. At the
    // end of the text there is no next boundary and the result is -1.
    finder.setPosition(point.column);
    qsizetype end = finder.toNextBoundary();
    if (end < 0)
        end = text.size();
    set_selection({point.line, static_cast<int>(start)}, {point.line, static_cast<int>(end)});
}

void ReceivedPane::select_line(TextPoint point) {
    // The whole of the peer's line, and its line break, as with a line of its own.
    const TextPoint last = lines_.line_end(point.line);
    const TextPoint end = last.line < lines_.last_number() ? TextPoint{last.line + 1, 0} : last;
    set_selection(lines_.line_start(point.line), end);
}

bool ReceivedPane::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The pane keeps only Ctrl+A; Copy and the window's other
        // accelerators go to the window.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt send the key to keyPressEvent instead of triggering a
        // shortcut of the window.
        if (is_select_all(key))
            event->accept();
        else
            event->ignore();
        return true;
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        viewport()->update(); // the caret
    return QAbstractScrollArea::event(event);
}

void ReceivedPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The layouts share one width, because relayout clears them all together, so one of them shows
    // whether the lines must be wrapped again. A change of height alone only moves the bar.
    if (!layouts_.empty() && layouts_.begin()->second->lineCount() > 0 &&
        layouts_.begin()->second->lineAt(0).width() != text_width())
        relayout();
    else
        update_bar();
}

void ReceivedPane::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        relayout();
    else if (event->type() == QEvent::PaletteChange)
        viewport()->update();
}

// Works out where a key takes the caret and leaves moving it to keyPressEvent; false means the key
// is not one of movement. Left and Right step over both halves of a surrogate pair, and the
// vertical keys go by stored lines, not wrapped rows, with the result clamped into the text.
bool ReceivedPane::moved_by_key(const QKeyEvent* event, TextPoint& to) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    TextPoint p = lines_.clamped(cursor_);
    const QString text = lines_.line(p.line);
    // One line less than a page, so that a line of the old view stays in sight.
    const int page = std::max(1, verticalScrollBar()->pageStep() - 1);
    switch (event->key()) {
    case Qt::Key_Left:
        if (p.column == 0 && lines_.continues(p.line)) {
            // The same place ends the line before: step within that one.
            p = {p.line - 1, lines_.line_length(p.line - 1)};
            const QString before = lines_.line(p.line);
            if (p.column > 0 && --p.column > 0 && before.at(p.column).isLowSurrogate())
                --p.column;
        } else if (p.column > 0) {
            --p.column;
            if (p.column > 0 && text.at(p.column).isLowSurrogate())
                --p.column;
        } else if (p.line > lines_.first_number()) {
            p = {p.line - 1, lines_.line_length(p.line - 1)};
        }
        break;
    case Qt::Key_Right:
        if (p.column == text.size() && lines_.continues(p.line + 1)) {
            p = {p.line + 1, 0};
            const QString after = lines_.line(p.line);
            if (p.column < after.size() && ++p.column < after.size() && after.at(p.column).isLowSurrogate())
                ++p.column;
        } else if (p.column < text.size()) {
            ++p.column;
            if (p.column < text.size() && text.at(p.column).isLowSurrogate())
                ++p.column;
        } else if (p.line < lines_.last_number()) {
            p = {p.line + 1, 0};
        }
        break;
    case Qt::Key_Up: p.line -= 1; break;
    case Qt::Key_Down: p.line += 1; break;
    case Qt::Key_PageUp: p.line -= page; break;
    case Qt::Key_PageDown: p.line += page; break;
    case Qt::Key_Home: p = control ? TextPoint{lines_.first_number(), 0} : TextPoint{p.line, 0}; break;
    case Qt::Key_End: p = control ? lines_.end_point() : TextPoint{p.line, lines_.line_length(p.line)}; break;
    default: return false;
    }
    to = lines_.clamped(p);
    return true;
}

void ReceivedPane::keyPressEvent(QKeyEvent* event) {
    if (is_select_all(event)) {
        selectAll();
        return;
    }
    TextPoint to;
    if (!moved_by_key(event, to)) {
        event->ignore(); // the pane takes no typing
        return;
    }
    // With Shift the anchor stays and only the cursor moves; without it both meet at the new place
    // and the selection ends.
    if (event->modifiers() & Qt::ShiftModifier)
        set_selection(anchor_, to);
    else
        set_selection(to, to);
    ensure_visible(to);
    set_primary_selection();
}

void ReceivedPane::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Qt reports a third click as an ordinary press, so it is recognised by coming soon after a
    // double click and close to it. The deadline is cleared on each press, so a fourth click
    // starts afresh.
    const bool triple = event->button() == Qt::LeftButton &&
                        timer_service().monotonic_us() < triple_click_until_us_ &&
                        (at - triple_click_point_).manhattanLength() < QApplication::startDragDistance();
    triple_click_until_us_ = -1;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const TextPoint point = point_at(at);
    if (triple)
        select_line(point);
    else if (event->modifiers() & Qt::ShiftModifier)
        set_selection(anchor_, point);
    else
        set_selection(point, point);
    // After a triple click dragging stays off, or the slightest movement would replace the
    // selected line with a partial one.
    selecting_ = !triple;
}

void ReceivedPane::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    // Outside the viewport each move event scrolls by one row, before the point under the mouse is
    // looked up in the new view.
    if (at.y() < 0)
        scroll_rows(-1);
    else if (at.y() > viewport()->height())
        scroll_rows(1);
    set_selection(anchor_, point_at(at));
}

void ReceivedPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        selecting_ = false;
        // Offered on release, so a drag fills the primary selection once and not at each movement.
        set_primary_selection();
    }
}

void ReceivedPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    select_word(point_at(at));
    set_primary_selection();
    // The interval is in milliseconds and the clock in microseconds: 400 ms gives a deadline
    // 400000 later.
    triple_click_until_us_ =
        timer_service().monotonic_us() + std::int64_t{QApplication::doubleClickInterval()} * 1000;
    triple_click_point_ = at;
}

void ReceivedPane::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a common wheel, positive when turned away from the user.
    // With 3 lines per notch, one such notch moves the view by -3 rows, towards older text.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    scroll_rows(-steps * QApplication::wheelScrollLines());
    event->accept();
}

void ReceivedPane::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy_action = menu.addAction(tr("&Copy"), this, [this] { copy(); });
    // copy() would do nothing without a selection, so the entry is disabled then.
    copy_action->setEnabled(has_selection());
    menu.addAction(tr("Select &All"), this, &ReceivedPane::selectAll);
    menu.exec(event->globalPos());
}

} // namespace zk

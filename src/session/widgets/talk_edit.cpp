// The talk panes: keys out of myedit, the peer's text into hisedit, the
// paste with its auto-wrap transform, and the trim rule.
//
// Only what the conversation makes of a key reaches a pane: the panes take
// no text from drag and drop, the middle button or an input method except
// through type_char, so what myedit shows is what went on the wire.
#include "session/widgets/talk_edit.h"

#include "platform/char_class.h"
#include "platform/log.h"
#include "platform/timer_service.h"
#include "platform/user_interface.h"
#include "session/word_erase.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

namespace zk {

namespace {

constexpr char32_t BACKSPACE = 0x08;
constexpr char32_t KILL = 0x15;
constexpr char32_t WORD_ERASE = 0x17;
constexpr char32_t CARRIAGE_RETURN = 0x0D;
constexpr char32_t LINE_FEED = 0x0A;

// Whether a character of a key's text is something to type: what a pane
// shows, but a line feed (Enter has its own key).
bool is_typed(char32_t c) { return c != LINE_FEED && shown_in_pane(c); }

// The characters that the edits from first on insert.
qsizetype inserted_chars(const std::vector<PaneEdit>& edits, std::size_t first) {
    qsizetype count = 0;
    for (std::size_t i = first; i < edits.size(); ++i)
        if (edits[i].kind == PaneEdit::Kind::Insert)
            count += edits[i].text.size();
    return count;
}

// Keys that only move the view or the caret; they change nothing.
bool is_navigation_key(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
    }
}

// The edit character a Ctrl key gives in myedit, 0 for none.
char32_t control_char(const QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier) || (event->modifiers() & Qt::AltModifier))
        return 0;
    switch (event->key()) {
    case Qt::Key_H: return BACKSPACE;
    case Qt::Key_U: return KILL;
    case Qt::Key_W: return WORD_ERASE;
    default: return 0;
    }
}

bool is_select_all(const QKeyEvent* event) {
    return event->key() == Qt::Key_A &&
           (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
               Qt::ControlModifier;
}

// Received text with its line feeds made line separators, except where a
// block has reached LINE_GROUP characters; run is what the last block
// holds already.
QString group_lines(QString text, qsizetype run) {
    if (!text.contains(QChar(LINE_FEED)))
        return text;
    for (QChar* c = text.data(), *end = c + text.size(); c != end; ++c, ++run) {
        if (*c != QChar(LINE_FEED))
            continue;
        if (run < TalkEdit::LINE_GROUP)
            *c = QChar::LineSeparator;
        else
            run = -1; // a new block starts after it
    }
    return text;
}

// Where the last line of a block's text starts.
qsizetype last_line_start(const QString& block_text) {
    return block_text.lastIndexOf(QChar::LineSeparator) + 1;
}

} // namespace

TalkEdit::TalkEdit(bool is_local, QWidget* parent) : QPlainTextEdit(parent), is_local_(is_local) {
    setUndoRedoEnabled(false); // nothing is undone in a conversation, and undo would keep it all
    setAcceptDrops(false);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (!is_local_)
        setReadOnly(true);
    setTextInteractionFlags(is_local_ ? Qt::TextEditorInteraction
                                      : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

TalkEdit::~TalkEdit() { FrameClock::shared().forget(*this); }

void TalkEdit::set_conversation(std::function<bool(char32_t)> send_char,
                                std::function<void(std::string)> send_block,
                                std::function<bool()> connected) {
    send_char_ = std::move(send_char);
    send_block_ = std::move(send_block);
    connected_ = std::move(connected);
}

qsizetype TalkEdit::text_length() const { return document()->characterCount() - 1; }

QString TalkEdit::last_line() const {
    const QString text = document()->lastBlock().text();
    return text.mid(last_line_start(text));
}

void TalkEdit::type_char(char32_t c) {
    if (!is_local_ || !send_char_ || !send_char_(c))
        return;
    FrameClock::shared().note_key();
    scroll_to_end();
    QTextCursor cursor = textCursor();
    switch (c) {
    case BACKSPACE:
        apply_edit(cursor, {PaneEdit::Kind::Erase, QString(), 1});
        tracker_.erase_char();
        break;
    case KILL:
        apply_edit(cursor, {PaneEdit::Kind::KillLine, QString(), 0});
        tracker_.start_line();
        break;
    case WORD_ERASE:
        apply_edit(cursor, {PaneEdit::Kind::EraseWord, QString(), 0});
        tracker_.erase_word();
        break;
    case CARRIAGE_RETURN:
    case LINE_FEED:
        cursor.insertText(QStringLiteral("\n"));
        tracker_.start_line();
        break;
    default: {
        const char32_t text[] = {c};
        cursor.insertText(QString::fromUcs4(text, 1));
        // The other party's screen does not wrap: re-send the word on a new line.
        for (char32_t resend : tracker_.add_char(c))
            send_char_(resend);
        break;
    }
    }
    setTextCursor(cursor);
    trim_if_needed();
    ensureCursorVisible();
}

void TalkEdit::show_received(const char* bytes, int length) {
    const std::size_t first = pending_.size();
    decoder_.decode(bytes, length, pending_);
    pending_inserted_ += inserted_chars(pending_, first);
    // Runs that meet make one insertion.
    if (first > 0 && first < pending_.size() && pending_[first - 1].kind == PaneEdit::Kind::Insert &&
        pending_[first].kind == PaneEdit::Kind::Insert) {
        pending_[first - 1].text += pending_[first].text;
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(first));
    }
    if (pending_inserted_ > 2 * TRIM_LIMIT)
        drop_overflow();
    // Each edit of the document costs about the same however long it is,
    // so the reads of a burst are gathered and applied once per frame.
    if (!pending_.empty())
        FrameClock::shared().request(*this);
}

void TalkEdit::drop_overflow() {
    // Keep the newest TRIM_LIMIT characters the edits insert (and the
    // edits after them); the pane's own text would be trimmed away too.
    qsizetype kept = 0;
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
    clear_first_ = true;
}

bool TalkEdit::apply_frame() {
    std::vector<PaneEdit> edits;
    qsizetype room = APPLY_SHARE;
    std::size_t taken = 0;
    while (taken < pending_.size() && room > 0) {
        PaneEdit& edit = pending_[taken];
        if (edit.kind == PaneEdit::Kind::Insert && edit.text.size() > room) {
            qsizetype cut = room;
            if (edit.text.at(cut - 1).isHighSurrogate())
                --cut; // never half a character
            if (cut > 0) {
                edits.push_back({PaneEdit::Kind::Insert, edit.text.left(cut), 0});
                edit.text.remove(0, cut);
                pending_inserted_ -= cut;
            }
            break;
        }
        if (edit.kind == PaneEdit::Kind::Insert) {
            room -= edit.text.size();
            pending_inserted_ -= edit.text.size();
        } else {
            --room;
        }
        edits.push_back(std::move(edit));
        ++taken;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
    if (clear_first_) {
        clear_first_ = false;
        QTextCursor all(document());
        all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        all.removeSelectedText();
    }
    apply_edits(edits);
    return !pending_.empty();
}

void TalkEdit::flush_received() {
    FrameClock::shared().forget(*this);
    while (apply_frame()) {
    }
}

void TalkEdit::finish_received() {
    decoder_.finish(pending_);
    pending_inserted_ = inserted_chars(pending_, 0);
    flush_received();
}

void TalkEdit::apply_edits(const std::vector<PaneEdit>& edits) {
    if (edits.empty())
        return;
    // Text goes in through a cursor of its own: the user's caret and
    // selection stay where they are, and the view moves only when it was
    // at the bottom, so a user reading back or selecting is not disturbed.
    QScrollBar* bar = verticalScrollBar();
    const bool at_bottom = bar->value() >= bar->maximum();
    const QTextBlock top = firstVisibleBlock();
    const int top_block = top.blockNumber();
    const int top_line = bar->value() - top.firstLineNumber();
    const QTextCursor mine = textCursor();
    const int old_end = static_cast<int>(text_length());
    const bool follows_end = at_bottom && !mine.hasSelection() && mine.position() == old_end;

    QTextCursor cursor(document());
    int low = old_end;
    cursor.beginEditBlock();
    for (const PaneEdit& edit : edits)
        low = std::min(low, apply_edit(cursor, edit));
    cursor.endEditBlock();
    const int blocks_before_trim = document()->blockCount();
    const qsizetype dropped = trim_received();
    const int blocks_dropped = blocks_before_trim - document()->blockCount();
    count_lines(document()->findBlock(static_cast<int>(std::max<qsizetype>(0, low - dropped))));

    // Removals only ever take text up to the end, so a place past the
    // lowest removal lost its text; the trim moves everything forward.
    const auto kept = [&](int place) {
        return static_cast<int>(std::max<qsizetype>(0, std::min(place, low) - dropped));
    };
    const int anchor = follows_end ? static_cast<int>(text_length()) : kept(mine.anchor());
    const int position = follows_end ? static_cast<int>(text_length()) : kept(mine.position());
    const int scrolled = bar->value();
    // A view that goes more than a page down, or whose lines the trim moved,
    // shows none of what it showed and is painted whole: with its updates
    // held the widget does not lay out every line it passes to work out by
    // how much its picture moved.
    QWidget* view = viewport();
    const bool jumps = at_bottom ? bar->maximum() - scrolled > bar->pageStep() : blocks_dropped > 0;
    const bool hold = jumps && view->updatesEnabled();
    if (hold)
        view->setUpdatesEnabled(false);
    if (textCursor().anchor() != anchor || textCursor().position() != position) {
        QTextCursor restored(document());
        restored.setPosition(anchor);
        restored.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(restored); // it makes the caret visible: the view is put back below
        bar->setValue(scrolled);
    }
    if (at_bottom) {
        bar->setValue(bar->maximum());
    } else if (blocks_dropped > 0) {
        // The trim took lines off the top: the view keeps its text.
        const QTextBlock same = document()->findBlockByNumber(std::max(0, top_block - blocks_dropped));
        bar->setValue(same.firstLineNumber() + std::max(0, top_line));
    }
    if (hold)
        view->setUpdatesEnabled(true); // and the whole view is painted
}

void TalkEdit::count_lines(QTextBlock from) {
    bool counted = false;
    const auto count = [&counted](QTextBlock block) {
        if (block.layout()->lineCount() > 0)
            return; // laid out: its lines are known
        const int lines = static_cast<int>(block.text().count(QChar::LineSeparator)) + 1;
        if (block.lineCount() != lines) {
            block.setLineCount(lines);
            counted = true;
        }
    };
    count(document()->firstBlock()); // the one a trim cuts into
    for (QTextBlock block = from; block.isValid(); block = block.next())
        count(block);
    if (counted) {
        QAbstractTextDocumentLayout* layout = document()->documentLayout();
        Q_EMIT layout->documentSizeChanged(layout->documentSize());
    }
}

int TalkEdit::apply_edit(QTextCursor& cursor, const PaneEdit& edit) {
    cursor.movePosition(QTextCursor::End);
    const int end = cursor.position();
    const QTextBlock block = cursor.block();
    if (edit.kind == PaneEdit::Kind::Insert) {
        cursor.insertText(group_lines(edit.text, end - block.position()));
        return end;
    }
    const QString block_text = block.text();
    const qsizetype line_from = last_line_start(block_text);
    const QString text = block_text.mid(line_from);
    const int line_start = block.position() + static_cast<int>(line_from);
    int from = end;
    switch (edit.kind) {
    case PaneEdit::Kind::Insert: break; // went in above
    case PaneEdit::Kind::Erase: {
        // Whole characters of the last line only: an erase at a line's start does nothing.
        qsizetype i = text.size();
        for (int n = 0; n < edit.count && i > 0; ++n) {
            --i;
            if (i > 0 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate())
                --i;
        }
        from = line_start + static_cast<int>(i);
        break;
    }
    case PaneEdit::Kind::EraseWord: {
        const qsizetype kept = word_erase_end(qsizetype{0}, text.size(), [&text](qsizetype i) {
            return static_cast<char32_t>(text.at(i).unicode());
        });
        from = line_start + static_cast<int>(kept);
        break;
    }
    case PaneEdit::Kind::KillLine: from = line_start; break;
    }
    if (from >= end)
        return end;
    cursor.setPosition(from, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return from;
}

void TalkEdit::scroll_to_end() {
    QTextCursor cursor = textCursor();
    if (cursor.atEnd() && !cursor.hasSelection())
        return;
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

qsizetype TalkEdit::drop_front(qsizetype count) {
    if (count <= 0)
        return 0;
    QTextCursor cursor(document());
    qsizetype cut = std::min(count, text_length());
    // Never split a character in two.
    if (cut < text_length() && document()->characterAt(static_cast<int>(cut)).isLowSurrogate())
        ++cut;
    cursor.setPosition(static_cast<int>(cut), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return cut;
}

void TalkEdit::Trim_buffer(qsizetype count) {
    if (drop_front(count) > 0)
        scroll_to_end();
}

void TalkEdit::trim_if_needed() {
    if (trim_received() > 0)
        scroll_to_end();
}

// A run of received text may be longer than one step, so the trim drops
// at least the excess: the pane never stays above the limit.
qsizetype TalkEdit::trim_received() {
    const qsizetype length = text_length();
    if (length <= TRIM_LIMIT)
        return 0;
    log_message(LOG_TRACE, is_local_ ? "Trim_buffer on myedit" : "Trim_buffer on hisedit");
    return drop_front(std::max(TRIM_STEP, length - TRIM_LIMIT));
}

void TalkEdit::paste_clipboard() {
    if (!is_local_ || !connected_ || !send_block_ || !connected_())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    scroll_to_end();
    const qsizetype bytes = text.toUtf8().size();
    if (bytes > WrapTracker::PASTE_LIMIT) {
        message_box(QStringLiteral("Sorry, Zandrik only supports pasting of up to 10K of data "
                                   "at a time."),
                    QStringLiteral("Clipboard Data Too Long!"), MB_OK | MB_ICONWARNING, window());
        return;
    }
    const long long estimate = tracker_.paste_estimate(bytes);
    const long long excess = text_length() + estimate - TRIM_LIMIT;
    if (excess > 0) {
        log_message(LOG_TRACE, "Trimming %lld bytes from paste", excess);
        Trim_buffer(static_cast<qsizetype>(excess));
    }
    std::string block = tracker_.transform_paste(text);
    // The pane shows the text as it was copied, unwrapped.
    QString shown = text;
    shown.remove(QChar(u'\r'));
    QTextCursor cursor = textCursor();
    cursor.insertText(shown);
    setTextCursor(cursor);
    ensureCursorVisible();
    send_block_(std::move(block));
}

bool TalkEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The pane keeps only the keys it types with; Copy, Paste and the
        // window's other accelerators go to the window.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ours = is_select_all(key) || (is_local_ && control_char(key) != 0);
        if (ours)
            event->accept();
        else
            event->ignore();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void TalkEdit::paintEvent(QPaintEvent* event) {
    // Painting is most of what received text costs: the shared frames
    // grow when it takes a large part of them.
    TimerService& clock = timer_service();
    const std::int64_t start = clock.monotonic_us();
    QPlainTextEdit::paintEvent(event);
    FrameClock::shared().note_work(clock.monotonic_us() - start);
}

void TalkEdit::resizeEvent(QResizeEvent* event) {
    // Only received lines share blocks: myedit's view is Qt's to keep.
    if (is_local_ || event->size().width() == event->oldSize().width()) {
        QPlainTextEdit::resizeEvent(event);
        return;
    }
    relayout_keeping_view([&] { QPlainTextEdit::resizeEvent(event); });
}

void TalkEdit::changeEvent(QEvent* event) {
    if (is_local_ || event->type() != QEvent::FontChange) {
        QPlainTextEdit::changeEvent(event);
        return;
    }
    relayout_keeping_view([&] { QPlainTextEdit::changeEvent(event); });
}

void TalkEdit::relayout_keeping_view(const std::function<void()>& change) {
    // A new width or font lays the text out anew: the blocks in view hold
    // other numbers of lines, and every block may count as one line again,
    // so the scroll bar's value points elsewhere. Once the lines are
    // counted, the view goes back to the line it showed at the top.
    QScrollBar* bar = verticalScrollBar();
    const bool at_bottom = bar->value() >= bar->maximum();
    const int top = top_position();
    change();
    count_lines(document()->firstBlock());
    if (at_bottom) {
        bar->setValue(bar->maximum());
        return;
    }
    const QTextBlock block = document()->findBlock(top);
    document()->documentLayout()->blockBoundingRect(block); // lays it out
    const int line = block.layout()->lineForTextPosition(top - block.position()).lineNumber();
    bar->setValue(block.firstLineNumber() + std::max(0, line));
}

int TalkEdit::top_position() const {
    const QScrollBar* bar = verticalScrollBar();
    const QTextBlock block = document()->findBlockByLineNumber(bar->value());
    if (!block.isValid())
        return 0; // nothing is laid out yet
    const int line = bar->value() - block.firstLineNumber();
    const QTextLayout* layout = block.layout();
    if (line <= 0 || line >= layout->lineCount())
        return block.position();
    return block.position() + layout->lineAt(line).textStart();
}

void TalkEdit::keyPressEvent(QKeyEvent* event) {
    if (is_select_all(event)) {
        selectAll();
        return;
    }
    if (is_navigation_key(event->key())) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (!is_local_) {
        event->ignore();
        return;
    }
    if (const char32_t c = control_char(event)) {
        type_char(c);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace: type_char(BACKSPACE); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: type_char(CARRIAGE_RETURN); return;
    default: break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return;
    for (char32_t c : event->text().toUcs4()) {
        if (is_typed(c))
            type_char(c);
    }
}

void TalkEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    triple_click_until_us_ =
        timer_service().monotonic_us() + std::int64_t{QApplication::doubleClickInterval()} * 1000;
    triple_click_point_ = event->position().toPoint();
}

void TalkEdit::mousePressEvent(QMouseEvent* event) {
    // A triple click selects a block of the document, which holds several
    // received lines: it is made to select the one line clicked.
    const bool triple = event->button() == Qt::LeftButton &&
                        timer_service().monotonic_us() < triple_click_until_us_ &&
                        (event->position().toPoint() - triple_click_point_).manhattanLength() <
                            QApplication::startDragDistance();
    triple_click_until_us_ = -1;
    QPlainTextEdit::mousePressEvent(event);
    if (triple)
        select_line(cursorForPosition(event->position().toPoint()).position());
}

void TalkEdit::select_line(int position) {
    const QTextBlock block = document()->findBlock(position);
    const QString text = block.text();
    const qsizetype at = position - block.position();
    const qsizetype start = at == 0 ? 0 : text.lastIndexOf(QChar::LineSeparator, at - 1) + 1;
    qsizetype end = text.indexOf(QChar::LineSeparator, at);
    if (end >= 0)
        ++end; // the line break goes with it, as with a line of its own
    else
        end = block.next().isValid() ? text.size() + 1 : text.size();
    QTextCursor line(document());
    line.setPosition(block.position() + static_cast<int>(start));
    line.setPosition(block.position() + static_cast<int>(end), QTextCursor::KeepAnchor);
    setTextCursor(line);
}

void TalkEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Composed characters are typed like keys; the preedit text is not shown.
    if (is_local_) {
        for (char32_t c : event->commitString().toUcs4()) {
            if (is_typed(c))
                type_char(c);
        }
    }
    event->accept();
}

void TalkEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy_action = menu.addAction(tr("&Copy"), this, &QPlainTextEdit::copy);
    copy_action->setEnabled(textCursor().hasSelection());
    menu.addAction(tr("Select &All"), this, &QPlainTextEdit::selectAll);
    menu.exec(event->globalPos());
}

bool TalkEdit::canInsertFromMimeData(const QMimeData*) const { return false; }

void TalkEdit::insertFromMimeData(const QMimeData*) {}

} // namespace zk

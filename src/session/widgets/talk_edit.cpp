// The local pane: keys out, the paste with its auto-wrap transform, and the
// trim rule.
//
// Only what the conversation makes of a key reaches the pane: it takes no
// text from drag and drop, the middle button or an input method except
// through type_char, so what myedit shows is what went on the wire.
#include "session/widgets/talk_edit.h"

#include "platform/char_class.h"
#include "platform/log.h"
#include "platform/user_interface.h"
#include "session/widgets/pane_style.h"
#include "session/word_erase.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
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

// The block property that holds a line's kind.
constexpr int LINE_KIND = QTextFormat::UserProperty + 1;

bool is_select_all(const QKeyEvent* event) {
    return event->key() == Qt::Key_A &&
           (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
               Qt::ControlModifier;
}

} // namespace

TalkEdit::TalkEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setUndoRedoEnabled(false); // nothing is undone in a conversation, and undo would keep it all
    setAcceptDrops(false);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextEditorInteraction);
}

void TalkEdit::set_conversation(std::function<bool(char32_t)> send_char,
                                std::function<void(std::string)> send_block,
                                std::function<bool()> connected) {
    send_char_ = std::move(send_char);
    send_block_ = std::move(send_block);
    connected_ = std::move(connected);
}

qsizetype TalkEdit::text_length() const { return document()->characterCount() - 1; }

void TalkEdit::type_char(char32_t c) {
    if (!send_char_ || !send_char_(c))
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

void TalkEdit::apply_edit(QTextCursor& cursor, const PaneEdit& edit) {
    // Every line typed here is a block of its own: the last block is the last line.
    cursor.movePosition(QTextCursor::End);
    const int end = cursor.position();
    const QTextBlock block = cursor.block();
    if (edit.kind == PaneEdit::Kind::Insert) {
        cursor.insertText(edit.text);
        return;
    }
    const QString text = block.text();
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
        from = block.position() + static_cast<int>(i);
        break;
    }
    case PaneEdit::Kind::EraseWord: {
        const qsizetype kept = word_erase_end(qsizetype{0}, text.size(), [&text](qsizetype i) {
            return static_cast<char32_t>(text.at(i).unicode());
        });
        from = block.position() + static_cast<int>(kept);
        break;
    }
    case PaneEdit::Kind::KillLine: from = block.position(); break;
    }
    if (from >= end)
        return;
    cursor.setPosition(from, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

ReceivedLines::Kind TalkEdit::kind_of(const QTextBlock& block) {
    return static_cast<ReceivedLines::Kind>(block.blockFormat().intProperty(LINE_KIND));
}

void TalkEdit::add_notice_line(ReceivedLines::Kind kind, const QString& text) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QString line = kind == ReceivedLines::Kind::Warning ? warning_mark() + text : text;
    line.replace(u'\n', u' ');
    QTextBlockFormat format;
    format.setProperty(LINE_KIND, static_cast<int>(kind));
    cursor.setBlockFormat(format);
    // Only the slant or the weight: the pane's font stays the window's.
    const QFont shape = notice_font(QFont(), kind);
    QTextCharFormat look;
    look.setForeground(notice_color(palette(), kind));
    look.setFontItalic(shape.italic());
    look.setFontWeight(shape.weight());
    cursor.insertText(line, look);
    // Typing goes on in a plain line of its own.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    tracker_.start_line();
    scroll_to_end();
    ensureCursorVisible();
}

void TalkEdit::style_notice_lines() {
    const QSignalBlocker quiet(this); // a new colour is no new text
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const ReceivedLines::Kind kind = kind_of(block);
        if (kind == ReceivedLines::Kind::Text || block.length() <= 1)
            continue;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat look;
        look.setForeground(notice_color(palette(), kind));
        cursor.mergeCharFormat(look);
    }
}

void TalkEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        style_notice_lines(); // a new window style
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

// A paste may be longer than one step, so the trim drops at least the
// excess: the pane never stays above the limit.
void TalkEdit::trim_if_needed() {
    const qsizetype length = text_length();
    if (length <= TRIM_LIMIT)
        return;
    log_message(LOG_TRACE, "Trim_buffer on myedit");
    if (drop_front(std::max(TRIM_STEP, length - TRIM_LIMIT)) > 0)
        scroll_to_end();
}

void TalkEdit::paste_clipboard() {
    if (!connected_ || !send_block_ || !connected_())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    scroll_to_end();
    const qsizetype bytes = text.toUtf8().size();
    if (bytes > WrapTracker::PASTE_LIMIT) {
        message_box(tr("Sorry, Zandrik only supports pasting of up to 10K of data at a time."),
                    tr("Clipboard Data Too Long!"), MB_OK | MB_ICONWARNING, window());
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
        const bool ours = is_select_all(key) || control_char(key) != 0;
        if (ours)
            event->accept();
        else
            event->ignore();
        return true;
    }
    return QPlainTextEdit::event(event);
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

void TalkEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Composed characters are typed like keys; the preedit text is not shown.
    for (char32_t c : event->commitString().toUcs4()) {
        if (is_typed(c))
            type_char(c);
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

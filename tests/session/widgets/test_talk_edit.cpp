// The panes: byte streams in and the remote pane's text out, keys in and
// the characters handed to the session out, the paste, and the trim rule.
#include "session/widgets/talk_edit.h"

#include "support/test_support.h"
#include "testing/message_box_recorder.h"
#include "testing/slow_clock.h"
#include "testing/virtual_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <memory>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace zk;

Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

// What myedit hands to the session.
struct Conversation {
    bool connected = true;
    std::u32string sent;
    std::vector<std::string> blocks;

    void attach(TalkEdit& pane) {
        pane.set_conversation(
            [this](char32_t c) {
                if (!connected)
                    return false;
                sent.push_back(c);
                return true;
            },
            [this](std::string block) { blocks.push_back(std::move(block)); },
            [this] { return connected; });
    }
};

// Records the text insertions the program tells assistive technology of,
// with the platform's accessibility switched on as a screen reader does.
class InsertionRecorder {
public:
    struct Insertion {
        const QObject* object;
        int position;
        QString text;
    };

    InsertionRecorder() {
        recorder = this;
        QAccessible::installUpdateHandler(&record);
        set_active(true);
    }
    ~InsertionRecorder() {
        set_active(false);
        QAccessible::installUpdateHandler(nullptr);
        recorder = nullptr;
    }
    bool active() const { return QAccessible::isActive(); }

    std::vector<Insertion> heard;

private:
    static void set_active(bool on) {
        if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration())
            if (QPlatformAccessibility* accessibility = platform->accessibility())
                accessibility->setActive(on);
    }
    static void record(QAccessibleEvent* event) {
        if (!recorder || event->type() != QAccessible::TextInserted)
            return;
        const auto* insert = static_cast<QAccessibleTextInsertEvent*>(event);
        recorder->heard.push_back({event->object(), insert->changePosition(), insert->textInserted()});
    }
    static inline InsertionRecorder* recorder = nullptr;
};

// A remote pane on screen, with the edit characters of a Unix peer.
struct ShownPane : TalkEdit {
    ShownPane() : TalkEdit(false) {
        decoder().set_edit_chars(0x7F, 0x15, 0x17);
        resize(400, 200);
        show();
    }
    void receive(const QByteArray& bytes) {
        show_received(bytes.constData(), static_cast<int>(bytes.size()));
        flush_received();
    }
    // The text of the line at the top of the view.
    QString top_line() const {
        QTextCursor line = cursorForPosition(QPoint(1, 1));
        line.movePosition(QTextCursor::StartOfLine);
        line.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        return line.selectedText();
    }
};

// Numbered lines, first to last - 1.
QByteArray lines(int first, int last) {
    QByteArray out;
    for (int n = first; n < last; ++n)
        out += "line " + QByteArray::number(n) + " of a conversation that goes on\n";
    return out;
}

// Older text up to nearly the 1 Mi characters a pane keeps, so what comes
// next makes the pane trim.
QByteArray older_text() {
    QByteArray older;
    while (older.size() < (1 << 20) - 20'000)
        older += "an older line of the conversation\n";
    return older;
}

// What the window of pane shows on screen, once the paints that wait are done.
QImage on_screen(QWidget& pane) {
    QCoreApplication::processEvents();
    return pane.screen()->grabWindow(pane.winId()).toImage();
}

std::u32string u32(const QString& s) {
    std::u32string out;
    for (uint c : s.toUcs4())
        out.push_back(static_cast<char32_t>(c));
    return out;
}

} // namespace

class TestTalkEdit : public QObject {
    Q_OBJECT
    std::unique_ptr<VirtualClock> clock;
private Q_SLOTS:
    // The panes' frames run on virtual time.
    void init() { clock = std::make_unique<VirtualClock>(); }
    void cleanup() { clock.reset(); }

    void received_stream_data() {
        QTest::addColumn<QByteArray>("edit_chars");
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QString>("shown");
        const QByteArray unix_chars("\x7F\x15\x17");
        const QByteArray own_chars("\x08\x15\x17");
        auto row = [&](const char* name, const QByteArray& chars, QList<QByteArray> reads,
                       const QString& shown) { QTest::newRow(name) << chars << reads << shown; };
        row("plain lines", unix_chars, {"hello\nworld"}, QStringLiteral("hello\nworld"));
        row("peer's erase", unix_chars, {"abc\x7F" "d"}, QStringLiteral("abd"));
        row("0x08 erases whatever the peer announced", unix_chars, {"abc\x08"}, QStringLiteral("ab"));
        row("erase in a later read", unix_chars, {"abc", "\x7F\x7F"}, QStringLiteral("a"));
        row("erase at a line start does nothing", unix_chars, {"ab\n", "\x7F\x7F" "c"},
            QStringLiteral("ab\nc"));
        row("erase at a line start in one read", unix_chars, {"ab\n\x7F" "c"}, QStringLiteral("ab\nc"));
        row("erase on an empty pane", unix_chars, {"\x7F\x7F\x15\x17"}, QString());
        row("kill", unix_chars, {"one\ntwo three\x15" "four"}, QStringLiteral("one\nfour"));
        row("kill in a later read", unix_chars, {"one\ntwo", "\x15"}, QStringLiteral("one\n"));
        row("kill at a line start", unix_chars, {"one\n", "\x15" "x"}, QStringLiteral("one\nx"));
        row("word-erase", unix_chars, {"one two  \x17" "three"}, QStringLiteral("one three"));
        row("word-erase of the only word", unix_chars, {"x\none\x17"}, QStringLiteral("x\n"));
        row("word-erase reaching into an earlier read", unix_chars, {"one tw", "o\x17"},
            QStringLiteral("one "));
        row("word-erase at a line start", unix_chars, {"one\n", "\x17" "x"}, QStringLiteral("one\nx"));
        row("our own edit characters", own_chars, {"ab\x08" "c\x17" "d e\x15" "f"}, QStringLiteral("f"));
        row("a peer's kill of 0x18", QByteArray("\x7F\x18\x17"), {"abc\x18" "d\x15"},
            QStringLiteral("d"));
        row("UTF-8", unix_chars, {"gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"},
            QString::fromUtf8("grüß € 😀"));
        row("two-byte split", unix_chars, {"\xC3", "\xA9t\xC3", "\xA9"}, QString::fromUtf8("été"));
        row("three-byte split twice", unix_chars, {"\xE2", "\x82", "\xAC"}, QString::fromUtf8("€"));
        row("four-byte split", unix_chars, {"a\xF0\x9F\x98", "\x80" "b"}, QString::fromUtf8("a😀b"));
        row("erase takes a whole character", unix_chars, {"a\xF0\x9F\x98\x80\xC3\xA9", "\x7F", "\x7F"},
            QStringLiteral("a"));
        row("Latin-1 peer", unix_chars, {"caf\xE9 na\xEFve"}, QString::fromUtf8("café naïve"));
        row("invalid sequences are Latin-1", unix_chars, {"\xC3\x28 \xE2\x28\xA1 \xED\xA0\x80 \xC0\xAF"},
            QString::fromUtf8("Ã( â(¡ í  À¯")); // the pane's plain text gives 0xA0 as a blank
        row("a sequence cut short by an edit character", unix_chars, {"x\xC3\x7F"}, QStringLiteral("x"));
        row("split sequence broken by the next read", unix_chars, {"\xE2\x82", "z"},
            QString::fromUtf8("â") + u'z');
        row("controls are shown as nothing", unix_chars, {QByteArrayLiteral("a\x07\x1B[31mb\r\n\tc\x00\x9B" "d")},
            QStringLiteral("a[31mb\n\tcd"));
        row("C1 and line separators as UTF-8 are nothing", unix_chars,
            {"a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9" "d"}, QStringLiteral("abcd"));
        // The text editor would take U+FDD0 and U+FDD1 as line breaks of its own.
        row("noncharacters are nothing", unix_chars,
            {"a\xEF\xB7\x90", "\x7F" "b\xEF\xB7\x91" "c\xEF\xBF\xBE"}, QStringLiteral("bc"));
    }
    void received_stream() {
        QFETCH(QByteArray, edit_chars);
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QString, shown);
        TalkEdit pane(false);
        pane.decoder().set_edit_chars(static_cast<std::uint8_t>(edit_chars[0]),
                                      static_cast<std::uint8_t>(edit_chars[1]),
                                      static_cast<std::uint8_t>(edit_chars[2]));
        for (const QByteArray& read : reads)
            pane.show_received(read.constData(), static_cast<int>(read.size()));
        pane.flush_received(); // reads close together wait for their frame
        QCOMPARE(pane.toPlainText(), shown);
    }

    // Reads close together are applied together, at the next frame, in
    // order; a read after a quiet frame shows at once.
    void reads_of_a_burst_wait_for_their_frame() {
        TalkEdit pane(false);
        pane.show_received("one ", 4);
        QCOMPARE(pane.toPlainText(), QStringLiteral("one "));
        pane.show_received("two ", 4);
        pane.show_received("thr\x08ree", 7);
        QCOMPARE(pane.toPlainText(), QStringLiteral("one "));
        clock->advance(FrameClock::FRAME_MS);
        QCOMPARE(pane.toPlainText(), QStringLiteral("one two three"));
        clock->advance(FrameClock::FRAME_MS); // a frame with nothing to apply
        pane.show_received("!", 1);
        QCOMPARE(pane.toPlainText(), QStringLiteral("one two three!"));
    }

    // Panes share the frames: what two panes received within a frame is
    // applied at the same tick.
    void panes_share_one_frame() {
        TalkEdit first(false), second(false);
        first.show_received("a", 1); // the frames start
        second.show_received("b", 1);
        first.show_received("c", 1);
        QCOMPARE(first.toPlainText(), QStringLiteral("a"));
        QCOMPARE(second.toPlainText(), QString());
        clock->advance(FrameClock::FRAME_MS);
        QCOMPARE(first.toPlainText(), QStringLiteral("ac"));
        QCOMPARE(second.toPlainText(), QStringLiteral("b"));
    }

    // A flood waiting in one pane is applied a part at a time, each part
    // within a budget: the parts go on one after another, behind the events
    // that came meanwhile, until the user types; a key goes before the rest
    // of the flood, which then keeps to the ticks for a while. The flood
    // (nearly twice what the pane keeps, so none of it is dropped unapplied)
    // ends up in order, the pane holding its newest 1 Mi characters, its
    // erases applied after the text they follow.
    void keys_go_between_the_parts_of_a_flood() {
        clock.reset();
        SlowClock slow; // applying a part costs a whole budget
        TalkEdit my(true);
        Conversation talk;
        talk.attach(my);
        ShownPane his;
        his.show_received("first\n", 6); // the frames start
        QByteArray flood;
        QString shown = QStringLiteral("first\n");
        for (int n = 0; shown.size() < 2 * (1 << 20) - 100'000; ++n) {
            const QByteArray line = "line " + QByteArray::number(n) + " caf\xC3\xA9 \xF0\x9F\x98\x80\n";
            flood += line;
            shown += QString::fromUtf8(line);
        }
        flood += "the enx\x7F" "d of it all\x17";
        shown += QStringLiteral("the end of it ");
        // How far the pane got: the number of its last whole line of the flood.
        const auto reached = [&his] {
            const QTextBlock last = his.document()->lastBlock();
            const QString tail = last.previous().text() + QChar::LineSeparator + last.text();
            return tail.section(QChar::LineSeparator, -2, -2).section(QLatin1Char(' '), 1, 1).toInt();
        };
        const auto done = [&his] { return his.last_line() == QStringLiteral("the end of it "); };
        his.show_received(flood.constData(), static_cast<int>(flood.size()));
        slow.advance(FrameClock::FRAME_MS);
        QVERIFY(his.text_length() > 6);
        int applied = reached();
        VirtualClock::process_events(); // no tick: the parts go on
        QVERIFY(reached() > applied);
        QVERIFY(!done());

        QCoreApplication::postEvent(&my, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                       QStringLiteral("a")));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(talk.sent, std::u32string(U"a"));
        applied = reached();
        const QString before = his.toPlainText();
        for (int round = 0; round < 5; ++round)
            VirtualClock::process_events();
        QCOMPARE(his.toPlainText(), before); // typing: the rest waits for a tick
        slow.advance(FrameClock::shared().frame_ms());
        QVERIFY(reached() > applied);
        QVERIFY(!done());

        for (int round = 0; round < 100 && !done(); ++round)
            slow.advance(FrameClock::FRAME_MS);
        const QString kept = his.toPlainText();
        QVERIFY(shown.endsWith(kept));
        QVERIFY2(kept.size() > (1 << 20) - 4096, qPrintable(QString::number(kept.size())));
        QVERIFY(kept.size() <= 1 << 20);
        slow.advance(2 * FrameClock::LONGEST_FRAME_MS); // a quiet frame: the frames stop
        QCOMPARE(FrameClock::shared().frame_ms(), FrameClock::FRAME_MS);
    }

    // Text far past what the pane keeps (1 Mi characters) arriving within
    // one frame: the pane keeps its newest 1 Mi characters, in one piece,
    // and none of what it held before.
    void a_flood_past_the_limit_keeps_its_newest_text() {
        ShownPane pane;
        pane.receive("older text the flood replaces\n");
        pane.show_received("x", 1); // the frames run: what follows waits
        const QByteArray flood = lines(0, 60'000);
        pane.show_received(flood.constData(), static_cast<int>(flood.size()));
        clock->advance(FrameClock::FRAME_MS);
        const QString all = QStringLiteral("older text the flood replaces\nx") + QString::fromLatin1(flood);
        const QString kept = pane.toPlainText();
        QVERIFY2(kept.size() <= 1 << 20, qPrintable(QString::number(kept.size())));
        QVERIFY2(kept.size() > (1 << 20) - 4096, qPrintable(QString::number(kept.size())));
        QVERIFY(all.endsWith(kept));
        QCOMPARE(pane.verticalScrollBar()->value(), pane.verticalScrollBar()->maximum());
    }

    // A user who scrolled back keeps reading the same lines while text
    // arrives, also when the trim takes the oldest lines away (the pane
    // keeps 1 Mi characters); a view at the bottom follows the new text.
    void received_text_keeps_the_view_data() {
        QTest::addColumn<int>("arriving");
        QTest::newRow("a few lines") << 20;
        QTest::newRow("enough to trim") << 1000;
    }
    void received_text_keeps_the_view() {
        QFETCH(int, arriving);
        ShownPane pane;
        // Older text up to nearly 1 Mi characters, the newest lines below it.
        pane.receive(older_text());
        pane.receive(lines(0, 300));
        QScrollBar* bar = pane.verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(bar->maximum() - 40);
        const QString reading = pane.top_line();
        pane.receive(lines(300, 300 + arriving));
        QVERIFY(bar->value() < bar->maximum());
        QCOMPARE(pane.top_line(), reading);
        QVERIFY(pane.text_length() <= 1 << 20);

        bar->setValue(bar->maximum());
        pane.receive(lines(300 + arriving, 310 + arriving));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(pane.toPlainText().endsWith(QString::fromLatin1(lines(309 + arriving, 310 + arriving))));
    }

    // Received text that takes the view more than a page down, or a trim
    // under a view read back, leaves on screen what a pane given the same
    // text and view at once shows: nothing of the earlier picture stays.
    void a_view_moved_far_is_painted_anew_data() {
        QTest::addColumn<bool>("read_back");
        QTest::newRow("at the bottom") << false;
        QTest::newRow("read back, trimmed") << true;
    }
    void a_view_moved_far_is_painted_anew() {
        QFETCH(bool, read_back);
        ShownPane pane;
        pane.setFocusPolicy(Qt::NoFocus); // no caret, which blinks
        if (read_back)
            pane.receive(older_text());
        pane.receive(lines(0, 300));
        QScrollBar* bar = pane.verticalScrollBar();
        if (read_back)
            bar->setValue(bar->maximum() - 40);
        const QImage before = on_screen(pane);
        pane.receive(lines(300, 1300));
        QCOMPARE(bar->value() == bar->maximum(), !read_back);
        const QImage after = on_screen(pane);

        ShownPane same;
        same.setFocusPolicy(Qt::NoFocus);
        same.setPlainText(pane.toPlainText());
        same.verticalScrollBar()->setValue(bar->value());
        QCOMPARE(same.top_line(), pane.top_line());
        QVERIFY(after != before);
        QVERIFY(after == on_screen(same));
    }

    // Received lines go several to a block of the document, yet the pane
    // counts, scrolls and shows them as a pane given the same text as one
    // block per line does; after a new font or width (the lines wrap) a
    // view read back stays on its line, and the bottom shows the same lines.
    void received_lines_scroll_as_lines() {
        ShownPane pane;
        ShownPane same;
        pane.receive(lines(0, 2000));
        same.setPlainText(pane.toPlainText());
        QScrollBar* bar = pane.verticalScrollBar();
        QScrollBar* same_bar = same.verticalScrollBar();
        for (ShownPane* p : {&pane, &same})
            p->setFocusPolicy(Qt::NoFocus);
        const auto alike_at = [&](int value) {
            bar->setValue(value);
            same_bar->setValue(value);
            return pane.top_line() == same.top_line() && on_screen(pane) == on_screen(same);
        };
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bar->maximum(), same_bar->maximum());
        QVERIFY(alike_at(bar->maximum()));
        QVERIFY(alike_at(1234));
        QCOMPARE(pane.top_line(), QStringLiteral("line 1234 of a conversation that goes on"));

        const QFont font = pane.font();
        QFont larger = font;
        larger.setPointSize(font.pointSize() + 6);
        for (const QFont& f : {larger, font}) {
            pane.setFont(f);
            same.setFont(f);
            QVERIFY2(pane.top_line().startsWith(QStringLiteral("line 1234 ")), qPrintable(pane.top_line()));
        }
        pane.resize(150, 200);
        same.resize(150, 200);
        QCOMPARE(pane.top_line(), QStringLiteral("line 1234 of a"));
        bar->setValue(bar->maximum());
        same_bar->setValue(same_bar->maximum());
        QCOMPARE(pane.top_line(), same.top_line());
    }

    // A triple click selects the line clicked, with its line break, as in
    // a pane with a block per line: the first line, one in the middle, the
    // last of a block of the document, and the pane's last line.
    void a_triple_click_selects_its_line_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("the first") << QStringLiteral("first");
        QTest::newRow("one in the middle") << QStringLiteral("middle");
        QTest::newRow("the last of a block") << QStringLiteral("block end");
        QTest::newRow("the pane's last") << QStringLiteral("last");
    }
    void a_triple_click_selects_its_line() {
        QFETCH(QString, which);
        ShownPane pane;
        pane.resize(400, 2000); // every line in view
        pane.receive(lines(0, 60) + "and the end");
        QVERIFY(pane.document()->blockCount() > 1);
        const QString all = pane.toPlainText();
        const QString block_end = pane.document()->firstBlock().text().section(QChar::LineSeparator, -1);
        const QString line = which == QLatin1String("first")       ? QStringLiteral("line 0 ")
                             : which == QLatin1String("middle")    ? QStringLiteral("line 3 ")
                             : which == QLatin1String("block end") ? block_end
                                                                   : QStringLiteral("and the end");
        QTextCursor at(pane.document());
        at.setPosition(static_cast<int>(all.indexOf(line)) + 2);
        const QPoint point = pane.cursorRect(at).center();
        QTest::mouseDClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        pane.copy();
        const qsizetype from = all.indexOf(line);
        const qsizetype to = all.indexOf(QLatin1Char('\n'), from);
        QCOMPARE(QGuiApplication::clipboard()->text(), to < 0 ? all.mid(from) : all.mid(from, to + 1 - from));
    }

    // A selection stays on its text while text arrives and erases at the
    // end, whichever way it was made and whether or not it reaches the end.
    void received_text_keeps_the_selection_data() {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("selected");
        // The pane holds "one two\nthree four" (18 characters).
        QTest::newRow("inside") << 4 << 7 << QStringLiteral("two");
        QTest::newRow("to the end") << 14 << 18 << QStringLiteral("four");
        QTest::newRow("back from the end") << 18 << 14 << QStringLiteral("four");
        QTest::newRow("all of it") << 0 << 18 << QStringLiteral("one two\nthree four");
    }
    void received_text_keeps_the_selection() {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, selected);
        ShownPane pane;
        pane.receive("one two\nthree four");
        QTextCursor cursor = pane.textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        pane.setTextCursor(cursor);
        pane.receive(" five\nsix");
        pane.receive("\x7F\x7F\x7Fseven");
        QCOMPARE(pane.toPlainText(), QStringLiteral("one two\nthree four five\nseven"));
        pane.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
        QCOMPARE(pane.textCursor().anchor(), anchor);
    }

    // Text arriving in the remote pane is announced to assistive
    // technology as inserted text, where it went in, once per frame.
    void received_text_is_announced() {
        InsertionRecorder screen_reader;
        QVERIFY(screen_reader.active());
        ShownPane pane;
        pane.show_received("hello ", 6);
        pane.show_received("worlx\x7F", 6);
        pane.show_received("d", 1);
        clock->advance(FrameClock::FRAME_MS);
        QCOMPARE(pane.toPlainText(), QStringLiteral("hello world"));
        QCOMPARE(screen_reader.heard.size(), std::size_t(2));
        for (const InsertionRecorder::Insertion& heard : screen_reader.heard)
            QCOMPARE(heard.object, &pane);
        QCOMPARE(screen_reader.heard[0].position, 0);
        QCOMPARE(screen_reader.heard[0].text, QStringLiteral("hello "));
        QCOMPARE(screen_reader.heard[1].position, 6);
        QCOMPARE(screen_reader.heard[1].text, QStringLiteral("world"));
    }

    // Keys typed in myedit go to the session one by one and show once taken.
    void keys_out() {
        TalkEdit pane(true);
        Conversation talk;
        talk.attach(pane);
        pane.show();
        pane.setFocus();
        QTest::keyClicks(&pane, QStringLiteral("hi there"));
        QTest::keyClick(&pane, Qt::Key_Backspace);
        QTest::keyClick(&pane, Qt::Key_Return);
        QTest::keyClick(&pane, Qt::Key_N);
        QTest::sendKeyEvent(QTest::Click, &pane, Qt::Key_Eacute, QString::fromUtf8("é"), Qt::NoModifier);
        QTest::keyClick(&pane, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClicks(&pane, QStringLiteral("ab cd"));
        QTest::keyClick(&pane, Qt::Key_U, Qt::ControlModifier);
        QTest::keyClicks(&pane, QStringLiteral("x\ty"));
        QTest::keyClick(&pane, Qt::Key_Delete);
        QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(talk.sent, u32(QString::fromUtf8("hi there\x08\r"
                                                  "né\x17"
                                                  "ab cd\x15x\ty")));
        QCOMPARE(pane.toPlainText(), QStringLiteral("hi ther\nx\ty"));
    }

    // Before the conversation runs nothing typed is shown.
    void keys_before_the_conversation() {
        TalkEdit pane(true);
        Conversation talk;
        talk.connected = false;
        talk.attach(pane);
        QTest::keyClicks(&pane, QStringLiteral("abc"));
        QVERIFY(talk.sent.empty());
        QCOMPARE(pane.toPlainText(), QString());
    }

    // The remote pane takes no typing, but Ctrl+A selects all of it.
    void hisedit_is_read_only() {
        TalkEdit pane(false);
        pane.show_received("peer text", 9);
        QTest::keyClicks(&pane, QStringLiteral("abc"));
        QTest::keyClick(&pane, Qt::Key_Backspace);
        QCOMPARE(pane.toPlainText(), QStringLiteral("peer text"));
        QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(pane.textCursor().selectedText(), QStringLiteral("peer text"));
    }

    // With auto-wrap at 10 the word is re-sent on a new line; the pane shows it as typed.
    void typing_wraps_for_the_peer() {
        TalkEdit pane(true);
        Conversation talk;
        talk.attach(pane);
        pane.set_wrap_col(10);
        QTest::keyClicks(&pane, QStringLiteral("hello worl"));
        QCOMPARE(talk.sent, u32(QStringLiteral("hello worl\x08\x08\x08\x08\x08\nworl")));
        QCOMPARE(pane.toPlainText(), QStringLiteral("hello worl"));
    }

    void paste_data() {
        QTest::addColumn<int>("wrap");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wrap off keeps CR") << 0 << QStringLiteral("a\r\nb") << QByteArray("a\r\nb")
                                           << QStringLiteral("a\nb");
        QTest::newRow("wrap on drops CR") << 10 << QStringLiteral("a\r\nb") << QByteArray("a\nb")
                                          << QStringLiteral("a\nb");
        QTest::newRow("wrapped, shown unwrapped")
            << 10 << QStringLiteral("hello world foo") << QByteArray("hello\nworld foo")
            << QStringLiteral("hello world foo");
        QTest::newRow("not ASCII") << 0 << QString::fromUtf8("grüß") << QByteArray("gr\xC3\xBC\xC3\x9F")
                                   << QString::fromUtf8("grüß");
        QTest::newRow("10240 bytes") << 0 << QString(10240, QChar(u'x'))
                                     << QByteArray(10240, 'x') << QString(10240, QChar(u'x'));
    }
    void paste() {
        QFETCH(int, wrap);
        QFETCH(QString, clipboard);
        QFETCH(QByteArray, block);
        QFETCH(QString, shown);
        MessageBoxRecorder boxes;
        TalkEdit pane(true);
        Conversation talk;
        talk.attach(pane);
        pane.set_wrap_col(wrap);
        QGuiApplication::clipboard()->setText(clipboard);
        pane.paste_clipboard();
        QVERIFY(boxes.boxes.empty());
        QCOMPARE(talk.blocks.size(), std::size_t(1));
        QCOMPARE(QByteArray::fromStdString(talk.blocks[0]), block);
        QCOMPARE(pane.toPlainText(), shown);
    }

    // Past 10240 bytes (counted as UTF-8) nothing is pasted or sent.
    void paste_too_long_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("10241 bytes") << QString(10241, QChar(u'x'));
        QTest::newRow("5121 two-byte characters") << QString(5121, QChar(0xE9));
    }
    void paste_too_long() {
        QFETCH(QString, clipboard);
        MessageBoxRecorder boxes;
        TalkEdit pane(true);
        Conversation talk;
        talk.attach(pane);
        QGuiApplication::clipboard()->setText(clipboard);
        pane.paste_clipboard();
        QCOMPARE(boxes.boxes.size(), std::size_t(1));
        QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Clipboard Data Too Long!"));
        QVERIFY(boxes.boxes[0].owner == &pane); // its window's: modal to it alone
        QCOMPARE(boxes.boxes[0].text,
                 QStringLiteral("Sorry, Zandrik only supports pasting of up to 10K of data at a time."));
        QVERIFY(talk.blocks.empty());
        QCOMPARE(pane.toPlainText(), QString());
    }

    // A long conversation keeps the pane at most 1 Mi characters, with the newest text.
    void trim_keeps_the_pane_bounded() {
        constexpr qsizetype limit = 1024 * 1024;
        TalkEdit pane(false);
        const QByteArray line("0123456789 abcdefghijklmnopqrstuvwxyz 0123456789 abcdefghijklmnop\n");
        QByteArray read;
        while (read.size() < 1536)
            read += line;
        qsizetype total = 0;
        int n = 0;
        while (total < limit * 2) {
            QByteArray numbered = read;
            numbered.append(QByteArray::number(n++)).append('\n');
            pane.show_received(numbered.constData(), static_cast<int>(numbered.size()));
            total += numbered.size();
            QVERIFY(pane.text_length() <= limit);
        }
        pane.flush_received();
        QVERIFY(pane.text_length() <= limit);
        QVERIFY(pane.text_length() > limit - 4096);
        QVERIFY(pane.toPlainText().endsWith(QStringLiteral("\n%1\n").arg(n - 1)));
    }
};

QTEST_MAIN(TestTalkEdit)
#include "test_talk_edit.moc"

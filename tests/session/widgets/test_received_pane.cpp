// The remote pane: byte streams in and its text out, its frames, the view
// and the selection over received lines, what it announces, and the trim.
#include "session/widgets/received_pane.h"
#include "session/widgets/talk_edit.h"

#include "support/test_support.h"
#include "testing/slow_clock.h"
#include "testing/virtual_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace zk;

Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

// What myedit hands to the session.
struct Conversation {
    std::u32string sent;

    void attach(TalkEdit& pane) {
        pane.set_conversation(
            [this](char32_t c) {
                sent.push_back(c);
                return true;
            },
            [](std::string) {}, [] { return true; });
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
struct ShownPane : ReceivedPane {
    ShownPane() {
        decoder().set_edit_chars(0x7F, 0x15, 0x17);
        resize(400, 200);
        show();
    }
    void receive(const QByteArray& bytes) {
        show_received(bytes.constData(), static_cast<int>(bytes.size()));
        flush_received();
    }
    // The point of the character at offset of the text, on screen.
    QPoint where(qsizetype offset) const {
        const QRect rect = point_rect(lines().point_at(offset));
        return {rect.left() + 1, rect.center().y()};
    }
};

// A shown pane that counts its paints.
struct PaintCountedPane : ShownPane {
    int paints = 0;
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        ShownPane::paintEvent(event);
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

} // namespace

class TestReceivedPane : public QObject {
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
        row("word-erase of a word not ASCII", unix_chars, {"a gr\xC3\xBC\xC3\x9F", "\x17"},
            QStringLiteral("a "));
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
            QString::fromUtf8("Ã( â(¡ í\u00A0 À¯"));
        row("a sequence cut short by an edit character", unix_chars, {"x\xC3\x7F"}, QStringLiteral("x"));
        row("split sequence broken by the next read", unix_chars, {"\xE2\x82", "z"},
            QString::fromUtf8("â") + u'z');
        row("controls are shown as nothing", unix_chars, {QByteArrayLiteral("a\x07\x1B[31mb\r\n\tc\x00\x9B" "d")},
            QStringLiteral("a[31mb\n\tcd"));
        row("C1 and line separators as UTF-8 are nothing", unix_chars,
            {"a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9" "d"}, QStringLiteral("abcd"));
        row("noncharacters are nothing", unix_chars,
            {"a\xEF\xB7\x90", "\x7F" "b\xEF\xB7\x91" "c\xEF\xBF\xBE"}, QStringLiteral("bc"));
    }
    void received_stream() {
        QFETCH(QByteArray, edit_chars);
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QString, shown);
        ReceivedPane pane;
        pane.decoder().set_edit_chars(static_cast<std::uint8_t>(edit_chars[0]),
                                      static_cast<std::uint8_t>(edit_chars[1]),
                                      static_cast<std::uint8_t>(edit_chars[2]));
        for (const QByteArray& read : reads)
            pane.show_received(read.constData(), static_cast<int>(read.size()));
        pane.flush_received(); // reads close together wait for their frame
        QCOMPARE(pane.toPlainText(), shown);
        QCOMPARE(pane.text_length(), shown.size());
    }

    // Reads close together are applied together, at the next frame, in
    // order; a read after a quiet frame shows at once.
    void reads_of_a_burst_wait_for_their_frame() {
        ReceivedPane pane;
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

    // A burst read by read is applied as it comes, behind the events that
    // wait, and painted once it pauses; what comes after that paint waits
    // for the next tick, so the pane paints at most once a frame.
    void a_burst_is_painted_once_a_frame() {
        PaintCountedPane pane;
        QCoreApplication::processEvents();
        pane.receive("before\n");
        clock->advance(2 * FrameClock::FRAME_MS); // a quiet frame: the frames stop
        pane.paints = 0;
        const QByteArray burst = lines(0, 20'000);
        const qsizetype read = 16 * 1024;
        const qsizetype last_read = (burst.size() - 1) / read * read;
        for (qsizetype at = 0; at < last_read; at += read) {
            const QByteArray part = burst.mid(at, read);
            pane.show_received(part.constData(), static_cast<int>(part.size()));
            VirtualClock::process_events();
        }
        QVERIFY(pane.text_length() > last_read); // applied as it came
        QCOMPARE(pane.paints, 0); // it still comes
        clock->advance(FrameClock::PAINT_LULL_MS);
        QCOMPARE(pane.paints, 1);

        const QByteArray rest = burst.mid(last_read);
        pane.show_received(rest.constData(), static_cast<int>(rest.size()));
        clock->advance(FrameClock::PAINT_LULL_MS);
        QVERIFY(pane.toPlainText().endsWith(QString::fromLatin1(lines(19'999, 20'000))));
        QCOMPARE(pane.paints, 1); // painted in this frame already
        clock->advance(FrameClock::FRAME_MS);
        QCOMPARE(pane.paints, 2);
        QVERIFY(!pane.point_rect(pane.lines().end_point()).isEmpty()); // the end is in view
        clock->advance(2 * FrameClock::FRAME_MS);
        QCOMPARE(pane.paints, 2);
    }

    // While the user types, a pane with two shares waiting takes no more
    // text (its connection leaves the rest in the socket) and says when it
    // takes text again, once it applied some; nobody typing, it takes all.
    void a_pane_behind_takes_no_text_while_the_user_types() {
        ReceivedPane pane;
        int rooms = 0;
        pane.set_room_hook([&rooms] { ++rooms; });
        const QByteArray flood = lines(0, 40'000);
        QVERIFY(flood.size() > 3 * ReceivedPane::APPLY_SHARE);
        pane.show_received(flood.constData(), static_cast<int>(flood.size()));
        QVERIFY(pane.takes_text()); // nobody types
        FrameClock::shared().note_key();
        QVERIFY(!pane.takes_text());
        VirtualClock::process_events();
        QCOMPARE(rooms, 0);
        clock->advance(FrameClock::FRAME_MS); // a tick applies the rest
        QCOMPARE(rooms, 1);
        QVERIFY(pane.takes_text());
        clock->advance(FrameClock::TYPING_MS + 2 * FrameClock::FRAME_MS);
        QCOMPARE(rooms, 1);
    }

    // The peer's typing shows as it comes: a key is painted without the
    // lull a burst waits for, and still once a frame at most.
    void a_typed_key_is_painted_at_once() {
        PaintCountedPane pane;
        QCoreApplication::processEvents();
        pane.receive("before\n");
        clock->advance(2 * FrameClock::FRAME_MS); // a quiet frame: the frames stop
        pane.paints = 0;
        pane.show_received("h", 1);
        VirtualClock::process_events();
        QCOMPARE(pane.paints, 1);
        pane.show_received("i", 1);
        VirtualClock::process_events();
        QCOMPARE(pane.paints, 1); // painted in this frame: at the tick
        clock->advance(FrameClock::FRAME_MS);
        QCOMPARE(pane.paints, 2);
        QCOMPARE(pane.toPlainText(), QStringLiteral("before\nhi"));
        clock->advance(2 * FrameClock::FRAME_MS);
    }

    // Panes share the frames: what two panes received within a frame is
    // applied at the same tick.
    void panes_share_one_frame() {
        ReceivedPane first, second;
        first.show_received("a", 1); // the frames start
        second.show_received("b", 1);
        first.show_received("c", 1);
        QCOMPARE(first.toPlainText(), QStringLiteral("a"));
        QCOMPARE(second.toPlainText(), QString());
        clock->advance(FrameClock::FRAME_MS);
        QCOMPARE(first.toPlainText(), QStringLiteral("ac"));
        QCOMPARE(second.toPlainText(), QStringLiteral("b"));
    }

    // A flood waiting in one pane is applied a slice at a time, each within
    // a budget: the slices go on one after another, behind the events that
    // came meanwhile, and a key that waits goes before the next slice; the
    // rest of the flood then keeps to the ticks for a while. The flood
    // (nearly twice what the pane keeps, so none of it is dropped unapplied)
    // ends up in order, the pane holding its newest 1 Mi characters, its
    // erases applied after the text they follow.
    void a_slice_of_received_text_yields_to_a_waiting_key() {
        clock.reset();
        SlowClock slow; // applying a slice costs a whole budget
        TalkEdit my;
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
            const ReceivedLines& kept = his.lines();
            return kept.line(kept.last_number() - 1).section(QLatin1Char(' '), 1, 1).toInt();
        };
        const auto done = [&his] { return his.last_line() == QStringLiteral("the end of it "); };
        his.show_received(flood.constData(), static_cast<int>(flood.size()));
        slow.advance(FrameClock::FRAME_MS);
        QVERIFY(his.text_length() > 6);
        int applied = reached();
        VirtualClock::process_events(); // no tick: the slices go on
        QVERIFY(reached() > applied);
        QVERIFY(!done());

        applied = reached();
        QCoreApplication::postEvent(&my, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                       QStringLiteral("a")));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(talk.sent, std::u32string(U"a"));
        const QString before = his.toPlainText();
        for (int round = 0; round < 5; ++round)
            VirtualClock::process_events();
        QCOMPARE(his.toPlainText(), before); // typing: the rest waits for a tick
        slow.advance(FrameClock::shared().frame_ms());
        QVERIFY(reached() > applied);
        QVERIFY(!done());

        for (int round = 0; round < 200 && !done(); ++round)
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
        QVERIFY(pane.at_bottom());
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
        pane.receive(older_text());
        pane.receive(lines(0, 300));
        QScrollBar* bar = pane.verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(bar->maximum() - 40);
        const QString reading = pane.top_row_text();
        QVERIFY(reading.startsWith(QStringLiteral("line ")));
        pane.receive(lines(300, 300 + arriving));
        QVERIFY(bar->value() < bar->maximum());
        QCOMPARE(pane.top_row_text(), reading);
        QVERIFY(pane.text_length() <= 1 << 20);

        bar->setValue(bar->maximum());
        pane.receive(lines(300 + arriving, 310 + arriving));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(!pane.point_rect(pane.lines().end_point()).isEmpty()); // the end is in view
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
        pane.setFocusPolicy(Qt::NoFocus); // no caret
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
        same.receive(pane.toPlainText().toUtf8());
        same.verticalScrollBar()->setValue(bar->value());
        QCOMPARE(same.top_row_text(), pane.top_row_text());
        QVERIFY(after != before);
        QVERIFY(after == on_screen(same));
    }

    // The scroll bar counts lines; after a new font or width (the lines
    // wrap anew) a view read back stays on its line, and the bottom still
    // shows the last line.
    void lines_wrap_anew_and_the_view_stays() {
        ShownPane pane;
        pane.setFocusPolicy(Qt::NoFocus);
        pane.receive(lines(0, 2000));
        QScrollBar* bar = pane.verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(bar->maximum() > 1900 && bar->maximum() < 2000);
        QVERIFY(!pane.point_rect(pane.lines().end_point()).isEmpty());
        bar->setValue(1234);
        QCOMPARE(pane.top_row_text(), QStringLiteral("line 1234 of a conversation that goes on"));

        const QFont font = pane.font();
        QFont larger = font;
        larger.setPointSize(font.pointSize() + 6);
        for (const QFont& f : {larger, font}) {
            pane.setFont(f);
            QVERIFY2(pane.top_row_text().startsWith(QStringLiteral("line 1234 ")), qPrintable(pane.top_row_text()));
        }
        pane.resize(150, 200);
        QCOMPARE(pane.top_row_text(), QStringLiteral("line 1234 of a"));
        QVERIFY(pane.point_rect({pane.lines().first_number() + 1234, 30}).top() > pane.point_rect({pane.lines().first_number() + 1234, 0}).top());
        bar->setValue(bar->maximum());
        QVERIFY(!pane.point_rect(pane.lines().end_point()).isEmpty());
        QCOMPARE(pane.top_row_text().isEmpty(), false);
    }

    // A triple click selects the line clicked, with its line break: the
    // first line, one in the middle, a long line on a row it wraps to, and
    // the pane's last line, longer than one stored line, clicked on either.
    void a_triple_click_selects_its_line_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("into");
        QTest::newRow("the first") << QStringLiteral("line 0 ") << 2;
        QTest::newRow("one in the middle") << QStringLiteral("line 3 ") << 2;
        QTest::newRow("a wrapped line, its second row") << QStringLiteral("a long line") << 150;
        QTest::newRow("the pane's last") << QStringLiteral("and the end") << 2;
        QTest::newRow("the pane's last, where it goes on") << QStringLiteral("and the end") << 3000;
    }
    void a_triple_click_selects_its_line() {
        QFETCH(QString, line);
        QFETCH(int, into);
        ShownPane pane;
        pane.resize(400, 2000); // every line in view
        QByteArray text = lines(0, 10) + "a long line";
        for (int n = 0; n < 40; ++n)
            text += " that wraps";
        text += "\n" + lines(10, 20) + "and the end";
        for (int n = 0; n < 200; ++n)
            text += " of a very long line";
        pane.receive(text);
        const QString all = pane.toPlainText();
        const qsizetype from = all.indexOf(line);
        const QPoint point = pane.where(from + into);
        if (into > 100) // on a row below the line's first
            QVERIFY(point.y() > pane.where(from).y());
        QTest::mouseDClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        pane.copy();
        const qsizetype to = all.indexOf(QLatin1Char('\n'), from);
        QCOMPARE(QGuiApplication::clipboard()->text(), to < 0 ? all.mid(from) : all.mid(from, to + 1 - from));
    }

    // A selection made with the mouse or the keyboard copies its text with
    // line feeds between the lines; a double click takes a word.
    void selections_copy_their_text() {
        ShownPane pane;
        pane.receive("one two\nthree four\nfive");
        pane.setFocus();
        QTest::mousePress(pane.viewport(), Qt::LeftButton, Qt::NoModifier, pane.where(4));
        QTest::mouseMove(pane.viewport(), pane.where(14));
        QTest::mouseRelease(pane.viewport(), Qt::LeftButton, Qt::NoModifier, pane.where(14));
        pane.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("two\nthree "));

        QTest::mouseDClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, pane.where(10));
        pane.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("three"));

        QTest::keyClick(&pane, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&pane, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&pane, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&pane, Qt::Key_End, Qt::ShiftModifier);
        pane.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one two\nthree four"));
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
        pane.select(pane.lines().point_at(anchor), pane.lines().point_at(position));
        pane.receive(" five\nsix");
        pane.receive("\x7F\x7F\x7Fseven");
        QCOMPARE(pane.toPlainText(), QStringLiteral("one two\nthree four five\nseven"));
        pane.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
        QCOMPARE(pane.lines().offset_of(pane.selection_anchor()), anchor);
    }

    // The remote pane takes no typing, but Ctrl+A selects all of it.
    void the_pane_is_read_only() {
        ReceivedPane pane;
        pane.show_received("peer text", 9);
        QTest::keyClicks(&pane, QStringLiteral("abc"));
        QTest::keyClick(&pane, Qt::Key_Backspace);
        QCOMPARE(pane.toPlainText(), QStringLiteral("peer text"));
        QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(pane.selected_text(), QStringLiteral("peer text"));
    }

    // Text arriving is announced to assistive technology as inserted text,
    // where it went in, once per frame; the pane reads as a text with its
    // selection.
    void received_text_is_announced() {
        InsertionRecorder screen_reader;
        QVERIFY(screen_reader.active());
        ShownPane pane;
        pane.setAccessibleName(QStringLiteral("Their text"));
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

        pane.receive("\nagain");
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&pane);
        QVERIFY(reader);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Their text"));
        QVERIFY(reader->state().readOnly);
        QAccessibleTextInterface* text = reader->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 17);
        QCOMPARE(text->text(6, 14), QStringLiteral("world\nag"));
        text->setSelection(0, 12, 17);
        QCOMPARE(pane.selected_text(), QStringLiteral("again"));
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 12);
        QCOMPARE(end, 17);
    }

    // A line in a right-to-left script starts at the pane's right; one in
    // a left-to-right script at its left.
    void right_to_left_lines_start_at_the_right() {
        ShownPane pane;
        pane.receive("hello\n\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n");
        const ReceivedLines& kept = pane.lines();
        const int middle = pane.viewport()->width() / 2;
        QVERIFY(pane.point_rect({kept.first_number(), 0}).left() < middle);
        QVERIFY2(pane.point_rect({kept.first_number() + 1, 0}).left() > middle,
                 qPrintable(QString::number(pane.point_rect({kept.first_number() + 1, 0}).left())));
    }

    // The pane paints with its palette: a dark one shows light text on dark.
    void the_palette_paints_the_pane() {
        ShownPane pane;
        pane.setFocusPolicy(Qt::NoFocus);
        QPalette dark = pane.palette();
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
        pane.setPalette(dark);
        pane.receive("MMMMMMMM MMMMMMMM");
        const QImage shot = pane.viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(shot.width() - 10, shot.height() - 10)), QColor(0x1e, 0x1e, 0x1e));
        bool light = false;
        for (int y = 0; y < 20 && !light; ++y)
            for (int x = 0; x < 100 && !light; ++x)
                light = QColor(shot.pixel(x, y)).lightness() > 200;
        QVERIFY(light);
    }

    // A warning before any text, as a conversation that is not encrypted
    // shows one: a line of its own in both panes with the warning mark,
    // painted in a colour that is neither the text's nor the background's,
    // heard by a screen reader; text waiting for its frame goes above a
    // line added later, what comes or is typed after goes below it, and
    // neither the peer's edits nor the user's keys reach it.
    void lines_of_the_panes_own() {
        InsertionRecorder screen_reader;
        const QString warning = QStringLiteral("kim@orbit used encryption before; this conversation is not encrypted");
        const QString shown = QStringLiteral("\u26A0 ") + warning;
        ShownPane his;
        QPalette dark = his.palette();
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
        his.setPalette(dark);
        TalkEdit my;
        Conversation typed;
        typed.attach(my);
        for (QWidget* pane : {static_cast<QWidget*>(&his), static_cast<QWidget*>(&my)})
            pane->setFocusPolicy(Qt::NoFocus);
        his.add_notice_line(ReceivedLines::Kind::Warning, warning);
        my.add_notice_line(ReceivedLines::Kind::Warning, warning);
        QCOMPARE(his.toPlainText(), shown + u'\n');
        QCOMPARE(my.toPlainText(), shown + u'\n');
        QCOMPARE(his.lines().kind(his.lines().first_number()), ReceivedLines::Kind::Warning);
        QCOMPARE(TalkEdit::kind_of(my.document()->firstBlock()), ReceivedLines::Kind::Warning);
        std::vector<QString> heard_his, heard_my;
        for (const InsertionRecorder::Insertion& heard : screen_reader.heard) {
            if (heard.object == &his)
                QCOMPARE(heard.position, 0);
            (heard.object == &his ? heard_his : heard_my).push_back(heard.text);
        }
        QCOMPARE(heard_his, std::vector<QString>{shown + u'\n'});
        QVERIFY(std::find(heard_my.begin(), heard_my.end(), shown) != heard_my.end());

        const QImage shot = his.viewport()->grab().toImage();
        bool amber = false;
        for (int y = 0; y < 24 && !amber; ++y)
            for (int x = 0; x < 200 && !amber; ++x) {
                const QColor c(shot.pixel(x, y));
                amber = c.red() > 200 && c.red() - c.blue() > 100;
            }
        QVERIFY(amber);

        // A new window style recolours it to read on the new background.
        const auto warning_color = [&my] {
            QTextCursor at(my.document()->firstBlock());
            at.movePosition(QTextCursor::NextCharacter);
            return at.charFormat().foreground().color();
        };
        QVERIFY(warning_color().lightness() < 128);
        my.setPalette(dark);
        QVERIFY(warning_color().lightness() > 128);
        QCOMPARE(my.toPlainText(), shown + u'\n');

        his.show_received("hi\x7f", 3); // not yet applied
        his.add_notice_line(ReceivedLines::Kind::Separator, QStringLiteral("-- new --"));
        his.receive("ab\x17\x17\x15\x15" "x");
        for (const char32_t c : {U'a', U'\x08', U'\x08', U'\x08', U'\x17', U'\x15', U'y'})
            my.type_char(c);
        QCOMPARE(his.toPlainText(), shown + QStringLiteral("\nh\n-- new --\nx"));
        QCOMPARE(my.toPlainText(), shown + QStringLiteral("\ny"));
        QCOMPARE(typed.sent, std::u32string(U"a\x08\x08\x08\x17\x15y"));
    }

    // A long conversation keeps the pane at most 1 Mi (1 048 576)
    // characters, with the newest text.
    void trim_keeps_the_pane_bounded() {
        constexpr qsizetype limit = 1'048'576;
        ReceivedPane pane;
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
        QCOMPARE(pane.toPlainText().size(), pane.text_length());
        QVERIFY(pane.toPlainText().endsWith(QStringLiteral("\n%1\n").arg(n - 1)));
    }
};

QTEST_MAIN(TestReceivedPane)
#include "test_received_pane.moc"

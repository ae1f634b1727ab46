// The received stream as edits: runs coalesced into one insertion, the
// edit characters resolved inside a run where they can be, sequences split
// across reads held back and shown once.
#include "session/stream_decoder.h"

#include <QTest>
#include <string>

using namespace zk;

namespace {

std::vector<PaneEdit> decode(StreamDecoder& decoder, const std::string& bytes) {
    std::vector<PaneEdit> out;
    decoder.decode(bytes.data(), static_cast<int>(bytes.size()), out);
    return out;
}

} // namespace

class TestStreamDecoder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A megabyte of text with erases inside is one insertion.
    void a_burst_is_one_insertion() {
        StreamDecoder decoder;
        decoder.set_edit_chars(0x7F, 0x15, 0x17);
        std::string bytes;
        while (bytes.size() < (1u << 20))
            bytes += "the quick brown fox\x7F\x7Fx jumps\n";
        const auto edits = decode(decoder, bytes);
        QCOMPARE(edits.size(), std::size_t(1));
        QCOMPARE(edits[0].kind, PaneEdit::Kind::Insert);
        QVERIFY(edits[0].text.startsWith(QStringLiteral("the quick brown fx jumps\nthe")));
    }

    // Edit characters that reach back before the read go to the pane.
    void edits_before_the_run_go_to_the_pane() {
        StreamDecoder decoder;
        decoder.set_edit_chars(0x7F, 0x15, 0x17);
        const auto edits = decode(decoder, "\x7F\x7F"
                                           "ab\x15"
                                           "cd\x17");
        QCOMPARE(edits.size(), std::size_t(4));
        QCOMPARE(edits[0].kind, PaneEdit::Kind::Erase);
        QCOMPARE(edits[0].count, 2);
        QCOMPARE(edits[1].kind, PaneEdit::Kind::KillLine);
        QCOMPARE(edits[2].kind, PaneEdit::Kind::Insert);
        QCOMPARE(edits[2].text, QStringLiteral("cd"));
        QCOMPARE(edits[3].kind, PaneEdit::Kind::EraseWord);
    }

    // A sequence split across reads shows once, whole, with the second read.
    void split_sequence_is_held() {
        StreamDecoder decoder;
        auto first = decode(decoder, "a\xE2\x82");
        QCOMPARE(first.size(), std::size_t(1));
        QCOMPARE(first[0].text, QStringLiteral("a"));
        auto second = decode(decoder, "\xAC"
                                      "b");
        QCOMPARE(second.size(), std::size_t(1));
        QCOMPARE(second[0].text, QString::fromUtf8("\xE2\x82\xAC"
                                                   "b"));
    }

    // A held sequence that the stream never completes shows as Latin-1 at its end.
    void held_bytes_show_at_the_end() {
        StreamDecoder decoder;
        QVERIFY(decode(decoder, "\xC3").empty());
        std::vector<PaneEdit> out;
        decoder.finish(out);
        QCOMPARE(out.size(), std::size_t(1));
        QCOMPARE(out[0].text, QString(QChar(0xC3)));
    }

    // What the pane is given of characters that are not plain text: line
    // feed, tab and the invisible format characters of ordinary writing stay;
    // controls, line separators and whatever would reorder the text go.
    void only_what_may_be_shown_reaches_the_pane_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        auto row = [](const char* name, const QByteArray& bytes, const QString& shown) {
            QTest::newRow(name) << bytes << shown;
        };
        row("line feed and tab", "a\nb\tc", QStringLiteral("a\nb\tc"));
        row("C0 controls, return and DEL", QByteArray("a\x00\x01\x1b[2J\r\x7f" "b", 10),
            QStringLiteral("a[2Jb"));
        row("C1 CSI", "a\xC2\x9B" "2Jb", QStringLiteral("a2Jb"));
        row("line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", QStringLiteral("ab"));
        row("right-to-left override", "\xE2\x80\xAE" "evil", QStringLiteral("evil"));
        row("embeddings and pop", "\xE2\x80\xAA" "a\xE2\x80\xAB" "b\xE2\x80\xAC" "c\xE2\x80\xAD",
            QStringLiteral("abc"));
        row("isolates", "\xE2\x81\xA6" "a\xE2\x81\xA7" "b\xE2\x81\xA8" "c\xE2\x81\xA9",
            QStringLiteral("abc"));
        row("joiner inside an emoji", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",
            QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"));
        row("right-to-left mark", "a\xE2\x80\x8F" "b", QString::fromUtf8("a\xE2\x80\x8F" "b"));
    }
    void only_what_may_be_shown_reaches_the_pane() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        StreamDecoder decoder;
        const auto edits = decode(decoder, bytes.toStdString());
        QCOMPARE(edits.size(), std::size_t(1));
        QCOMPARE(edits[0].text, shown);
    }

    // Edit characters that fall inside a run are applied to the run: the
    // pane gets only what is left.
    void edits_inside_a_run_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        auto row = [](const char* name, const QByteArray& bytes, const QString& shown) {
            QTest::newRow(name) << bytes << shown;
        };
        row("erase", "abc\x7F", QStringLiteral("ab"));
        // A character outside the first plane is two UTF-16 units; both go.
        row("erased emoji", "a\xF0\x9F\x98\x80\x7F", QStringLiteral("a"));
        row("the second of two emoji erased", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\x7F",
            QString::fromUtf8("\xF0\x9F\x98\x80"));
        row("a tab is a word gap", "one\ttwo\x17", QStringLiteral("one\t"));
        row("gaps of tabs and spaces go with the word", "one two \t\t \x17", QStringLiteral("one "));
        row("kill back to the line feed", "one\ntwo three\x15", QStringLiteral("one\n"));
    }
    void edits_inside_a_run() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        StreamDecoder decoder;
        decoder.set_edit_chars(0x7F, 0x15, 0x17);
        const auto edits = decode(decoder, bytes.toStdString());
        QCOMPARE(edits.size(), std::size_t(1));
        QCOMPARE(edits[0].kind, PaneEdit::Kind::Insert);
        QCOMPARE(edits[0].text, shown);
    }

    // The peer's erase is taken from its announcement; 0x08 erases as well,
    // and a new conversation starts with this program's own characters again.
    void edit_chars_follow_the_peer() {
        StreamDecoder decoder;
        decoder.set_edit_chars(0x7F, 0x15, 0x17);
        QCOMPARE(decode(decoder, "abc\x7F\x08")[0].text, QStringLiteral("a"));
        decoder.reset();
        QCOMPARE(decode(decoder, "abc\x7F")[0].text, QStringLiteral("abc"));
    }
};

QTEST_GUILESS_MAIN(TestStreamDecoder)
#include "test_stream_decoder.moc"

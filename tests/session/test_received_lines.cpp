// The remote pane's lines: the edits of the last line on whole characters,
// the trim at the limit the README gives (1 048 576 characters) with line
// numbers that stay with their lines, and reading text back by points.
#include "session/received_lines.h"

#include <QTest>

using namespace zk;

namespace {

constexpr qsizetype README_LIMIT = 1'048'576;

} // namespace

class TestReceivedLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each edit acts on the last line only, on whole characters, whatever
    // their length in UTF-8 or UTF-16.
    void edits_of_the_last_line_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("left");
        QTest::newRow("erase ASCII") << QStringLiteral("ab\ncd") << "erase" << QStringLiteral("ab\nc");
        QTest::newRow("erase a two-byte character") << QString::fromUtf8("x\ncé") << "erase" << QStringLiteral("x\nc");
        QTest::newRow("erase a surrogate pair") << QString::fromUtf8("a😀") << "erase" << QStringLiteral("a");
        QTest::newRow("erase at a line start") << QStringLiteral("ab\n") << "erase" << QStringLiteral("ab\n");
        QTest::newRow("word-erase, gaps after the word") << QString::fromUtf8("ab\nun grüß \t") << "word"
                                                          << QStringLiteral("ab\nun ");
        QTest::newRow("word-erase stops at the line") << QStringLiteral("ab\ncd") << "word" << QStringLiteral("ab\n");
        QTest::newRow("kill") << QString::fromUtf8("ab\n€ x") << "kill" << QStringLiteral("ab\n");
    }
    void edits_of_the_last_line() {
        QFETCH(QString, text);
        QFETCH(QString, edit);
        QFETCH(QString, left);
        ReceivedLines lines(README_LIMIT, 1024);
        lines.append(text);
        const qsizetype removed = edit == QLatin1String("erase") ? lines.erase(1)
                                  : edit == QLatin1String("word") ? lines.erase_word()
                                                                  : lines.kill_line();
        QCOMPARE(lines.all_text(), left);
        QCOMPARE(removed, text.size() - left.size());
        QCOMPARE(lines.char_count(), left.size());
        QCOMPARE(lines.end_point().column, static_cast<int>(left.size() - left.lastIndexOf(u'\n') - 1));
    }

    // Past 1 048 576 characters the oldest lines go, whole; the line
    // numbers stay with their lines, and points read the text back.
    void the_trim_drops_whole_lines_at_the_limit() {
        ReceivedLines lines(README_LIMIT, 1024);
        const QString line = QString::fromUtf8("a line of the conversation, ça va 😀\n"); // 37 units
        qsizetype appended = 0;
        int count = 0;
        while (appended <= README_LIMIT + 5000) {
            lines.append(line);
            appended += line.size();
            ++count;
        }
        QCOMPARE(lines.char_count(), appended);
        const ReceivedLines::Trimmed trimmed = lines.trim();
        QVERIFY(lines.char_count() <= README_LIMIT);
        QVERIFY(lines.char_count() > README_LIMIT - 1024 - line.size());
        QCOMPARE(trimmed.cut, 0);
        QCOMPARE(trimmed.chars, appended - lines.char_count());
        QCOMPARE(lines.first_number(), trimmed.lines);
        QCOMPARE(lines.last_number(), count); // the empty line after the last line feed
        QCOMPARE(lines.line(lines.first_number()), line.chopped(1));
        QCOMPARE(lines.line(0), QString()); // dropped
        QCOMPARE(lines.all_text().size(), lines.char_count());
        QCOMPARE(lines.text({lines.first_number(), 2}, {lines.first_number() + 1, 6}),
                 line.mid(2) + line.left(6));
        const TextPoint point{lines.first_number() + 3, 34};
        QCOMPARE(lines.point_at(lines.offset_of(point)), point);
    }

    // A line longer than what may be kept loses its front, never half a
    // character, and keeps the newest 1 048 576 characters.
    void the_trim_cuts_a_line_longer_than_the_limit() {
        ReceivedLines lines(README_LIMIT, 1024);
        lines.append(QStringLiteral("short\n"));
        QString one_line;
        while (one_line.size() < README_LIMIT + 10)
            one_line += QString::fromUtf8("x😀");
        lines.append(one_line);
        const ReceivedLines::Trimmed trimmed = lines.trim();
        QVERIFY(lines.char_count() <= README_LIMIT);
        QVERIFY(lines.char_count() >= README_LIMIT - 1);
        QCOMPARE(lines.first_number(), 1);
        QVERIFY(trimmed.cut > 0);
        const QString kept = lines.all_text();
        QVERIFY(one_line.endsWith(kept));
        QVERIFY(!kept.front().isLowSurrogate());
    }
};

QTEST_MAIN(TestReceivedLines)
#include "test_received_lines.moc"

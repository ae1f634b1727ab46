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
    // character, and the newest characters up to the limit stay: with the
    // README's limit, where the line is kept as several, and with a limit
    // shorter than one stored line.
    void the_trim_cuts_a_line_longer_than_the_limit_data() {
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<qsizetype>("step");
        QTest::newRow("1 048 576") << README_LIMIT << qsizetype{1024};
        QTest::newRow("shorter than a stored line") << qsizetype{100} << qsizetype{10};
    }
    void the_trim_cuts_a_line_longer_than_the_limit() {
        QFETCH(qsizetype, limit);
        QFETCH(qsizetype, step);
        ReceivedLines lines(limit, step);
        lines.append(QStringLiteral("short\n"));
        QString one_line;
        while (one_line.size() < limit + 10)
            one_line += QString::fromUtf8("x😀");
        lines.append(one_line);
        lines.trim();
        QVERIFY(lines.char_count() <= limit);
        QVERIFY(lines.char_count() >= limit - 1);
        const QString kept = lines.all_text();
        QCOMPARE(kept.size(), lines.char_count());
        QVERIFY(one_line.endsWith(kept));
        QVERIFY(!kept.front().isLowSurrogate());
    }

    // A line longer than a stored line goes on in the next ones, with no
    // line feed between them: its text reads back whole, it splits after a
    // blank where there is one, and erase, word-erase and kill reach back
    // through it as through one line.
    void a_long_line_is_kept_as_several() {
        ReceivedLines lines(README_LIMIT, 1024);
        QString words;
        while (words.size() < 3 * ReceivedLines::LONGEST_LINE)
            words += QStringLiteral("word ");
        lines.append(QStringLiteral("before\n") + words);
        const std::int64_t first = lines.first_number() + 1;
        QVERIFY(lines.last_number() >= first + 2);
        QVERIFY(lines.continues(first + 1));
        QVERIFY(!lines.continues(first));
        for (std::int64_t n = first; n <= lines.last_number(); ++n) {
            QVERIFY(lines.line_length(n) <= ReceivedLines::LONGEST_LINE);
            if (n < lines.last_number())
                QVERIFY(lines.line(n).endsWith(u' '));
        }
        QCOMPARE(lines.all_text(), QStringLiteral("before\n") + words);
        QCOMPARE(lines.line_start(lines.last_number()), (TextPoint{first, 0}));
        QCOMPARE(lines.line_end(first), lines.end_point());

        // Erases back into the line before, whose last character goes.
        const int tail = lines.line_length(lines.last_number());
        QCOMPARE(lines.erase(tail + 1), qsizetype{tail + 1});
        QCOMPARE(lines.all_text(), QStringLiteral("before\n") + words.chopped(tail + 1));
        lines.append(QStringLiteral("  "));
        lines.erase_word();
        lines.erase_word();
        QVERIFY(lines.all_text().endsWith(QStringLiteral("word word ")));
        lines.kill_line();
        QCOMPARE(lines.all_text(), QStringLiteral("before\n"));
        QCOMPARE(lines.last_number(), first);
        QCOMPARE(lines.char_count(), 7);
    }

    // A line of the pane's own goes on a line of its own below what came,
    // however the last line stood, and the text after it starts below it;
    // no edit of the peer's reaches back into it, however many come.
    void a_line_of_its_own_stands_apart_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("left");
        const QString sep = QStringLiteral("-- New call --");
        QTest::newRow("empty pane, kill") << QString() << QStringLiteral("hi") << "kill"
                                          << sep + QStringLiteral("\n");
        QTest::newRow("mid-line, erases") << QStringLiteral("old") << QStringLiteral("ab") << "erase"
                                          << QStringLiteral("old\n") + sep + QStringLiteral("\n");
        QTest::newRow("after a line feed, word-erases")
            << QStringLiteral("old\n") << QStringLiteral("one two") << "word"
            << QStringLiteral("old\n") + sep + QStringLiteral("\n");
        QTest::newRow("after a long line, kills")
            << QString(3 * ReceivedLines::LONGEST_LINE, u'x') << QStringLiteral("new") << "kill"
            << QString(3 * ReceivedLines::LONGEST_LINE, u'x') + u'\n' + sep + u'\n';
        QTest::newRow("the new text stays below it")
            << QStringLiteral("old") << QStringLiteral("new\nmore") << "none"
            << QStringLiteral("old\n") + sep + QStringLiteral("\nnew\nmore");
    }
    void a_line_of_its_own_stands_apart() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, edit);
        QFETCH(QString, left);
        ReceivedLines lines(README_LIMIT, 1024);
        lines.append(before);
        lines.add_line(ReceivedLines::Kind::Separator, QStringLiteral("-- New call --"));
        lines.append(after);
        for (int i = 0; i < 20; ++i) {
            if (edit == QLatin1String("erase"))
                lines.erase(1);
            else if (edit == QLatin1String("word"))
                lines.erase_word();
            else if (edit == QLatin1String("kill"))
                lines.kill_line();
        }
        QCOMPARE(lines.all_text(), left);
        QCOMPARE(lines.char_count(), left.size());
        int separators = 0;
        for (std::int64_t n = lines.first_number(); n <= lines.last_number(); ++n) {
            const bool own = lines.line(n) == QLatin1String("-- New call --");
            QCOMPARE(lines.kind(n) == ReceivedLines::Kind::Separator, own);
            separators += own;
        }
        QCOMPARE(separators, 1);
    }

    // Lines of the pane's own keep their kind while the trim drops the
    // lines above them and when it cuts their front; one line feed of the
    // text given does not make two lines.
    void kinds_stay_with_their_lines() {
        ReceivedLines lines(100, 10);
        lines.add_line(ReceivedLines::Kind::Warning, QStringLiteral("not\nencrypted"));
        QCOMPARE(lines.line(0), QStringLiteral("not encrypted"));
        QCOMPARE(lines.kind(0), ReceivedLines::Kind::Warning);
        QCOMPARE(lines.kind(1), ReceivedLines::Kind::Text);
        lines.append(QString(60, u'a') + u'\n');
        lines.add_line(ReceivedLines::Kind::Separator, QString(20, u's'));
        lines.add_line(ReceivedLines::Kind::Warning, QStringLiteral("w"));
        lines.append(QString(7, u'b'));
        const std::int64_t separator = 2, warning = 3;
        lines.trim(); // the first line goes
        QCOMPARE(lines.first_number(), 1);
        QCOMPARE(lines.kind(separator), ReceivedLines::Kind::Separator);
        QCOMPARE(lines.kind(warning), ReceivedLines::Kind::Warning);
        QCOMPARE(lines.kind(warning + 1), ReceivedLines::Kind::Text);
        lines.append(QString(80, u'c'));
        lines.trim(); // cuts into the separator's front
        QCOMPARE(lines.first_number(), separator);
        QVERIFY(lines.line_length(separator) < 20);
        QCOMPARE(lines.kind(separator), ReceivedLines::Kind::Separator);
        QCOMPARE(lines.kind(warning), ReceivedLines::Kind::Warning);
    }
};

QTEST_MAIN(TestReceivedLines)
#include "test_received_lines.moc"

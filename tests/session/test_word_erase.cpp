// The word-erase rule the sent line and both panes share: trailing spaces
// and tabs go, then the word before them, never past the line's start.
#include "session/word_erase.h"

#include <QString>
#include <QtTest>

using namespace zk;

// Runs word_erase_end over a table of lines, each row giving the index that erasing may not pass
// and the length that must remain. Qt Test pairs the two slots by the _data suffix.
class TestWordErase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keeps_up_to_the_word_before_the_gaps_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("kept");
        QTest::newRow("empty") << QString() << 0 << 0;
        QTest::newRow("one word") << QStringLiteral("hello") << 0 << 0;
        QTest::newRow("two words") << QStringLiteral("ab cd") << 0 << 3;
        // From length 8 the three gaps go, down to 5, then cd, down to 3; the blank at index 2
        // stays.
        QTest::newRow("trailing gaps go too") << QStringLiteral("ab cd \t ") << 0 << 3;
        QTest::newRow("a tab parts words") << QStringLiteral("ab\tcd") << 0 << 3;
        QTest::newRow("only gaps") << QStringLiteral("  \t") << 0 << 0;
        // Only the d at index 4 goes: c is in the same word but lies before start.
        QTest::newRow("not past the start") << QStringLiteral("ab cd") << 4 << 4;
        QTest::newRow("start inside a word") << QStringLiteral("ab cdef") << 5 << 5;
        QTest::newRow("other blanks are word") << QStringLiteral("ab\u00A0cd") << 0 << 0;
    }
    void keeps_up_to_the_word_before_the_gaps() {
        QFETCH(QString, line);
        QFETCH(int, start);
        QFETCH(int, kept);
        // Yields one UTF-16 unit per index, which is a whole character for every line in the
        // table.
        const auto at = [&line](int i) { return static_cast<char32_t>(line.at(i).unicode()); };
        QCOMPARE(word_erase_end(start, static_cast<int>(line.size()), at), kept);
    }
};

QTEST_GUILESS_MAIN(TestWordErase)
#include "test_word_erase.moc"

// The atom table: numbers, sharing by text, use counts and cut names.
#include "platform/global_atom.h"

#include <QTest>

using namespace zk;

// The table keeps its atoms between calls and so from one test to the next. Each test therefore
// deletes what it added, as often as it added it.
class TestGlobalAtom : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_same_text_shares_one_counted_atom() {
        const ATOM atom = global_add_atom(QStringLiteral("bob@talkhost"));
        QVERIFY(atom >= 0xC000);
        // This second add raises the use count to two, so two deletes are needed before the name
        // goes. The spelling of the first add is the one kept, as the lookup further down shows.
        QCOMPARE(global_add_atom(QStringLiteral("BOB@TalkHost")), atom); // case does not count
        const ATOM other = global_add_atom(QStringLiteral("amy@talkhost"));
        QVERIFY(other >= 0xC000 && other != atom);

        global_delete_atom(atom); // one use left
        QString text;
        QVERIFY(global_get_atom_name(atom, text, 256));
        QCOMPARE(text, QStringLiteral("bob@talkhost"));
        global_delete_atom(atom);
        QVERIFY(!global_get_atom_name(atom, text, 256));
        global_delete_atom(atom); // deleting a gone atom is harmless

        // The extra delete must not have upset the table: the freed number goes to a new text,
        // while the atom still held by other keeps its own.
        QCOMPARE(global_add_atom(QStringLiteral("carl@elsewhere")), atom); // number used again
        global_delete_atom(atom);
        global_delete_atom(other);
    }

    void names_are_cut_to_the_buffer_data() {
        QTest::addColumn<int>("buffer_size");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("expected");
        // The text has 18 characters and the buffer size includes the terminating zero. A size of
        // 18 therefore leaves room for 17 and drops the final "1", and a size of 1 gives an empty
        // text that still counts as found.
        QTest::newRow("room to spare") << 64 << true << QStringLiteral("bob@talkhost ttyp1");
        QTest::newRow("one short") << 18 << true << QStringLiteral("bob@talkhost ttyp");
        QTest::newRow("room for the end only") << 1 << true << QString();
        QTest::newRow("no buffer") << 0 << false << QString();
    }
    void names_are_cut_to_the_buffer() {
        QFETCH(int, buffer_size);
        QFETCH(bool, found);
        QFETCH(QString, expected);
        const ATOM atom = global_add_atom(QStringLiteral("bob@talkhost ttyp1"));
        // Filled beforehand so that the row expecting an empty text proves that text was written.
        QString text = QStringLiteral("before");
        QCOMPARE(global_get_atom_name(atom, text, buffer_size), found);
        if (found)
            QCOMPARE(text, expected);
        global_delete_atom(atom);
    }

    void texts_an_atom_cannot_hold_are_refused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("over 255 characters") << QString(256, QLatin1Char('x'));
    }
    void texts_an_atom_cannot_hold_are_refused() {
        QFETCH(QString, text);
        // Zero is the failure value and can't be mistaken for an atom, as those start at 0xC000.
        QCOMPARE(global_add_atom(text), ATOM{0});
    }
};

QTEST_GUILESS_MAIN(TestGlobalAtom)
#include "test_global_atom.moc"

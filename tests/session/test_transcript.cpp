// A transcript: the head, both panes under their headings, non-ASCII text
// as UTF-8, the file name it offers, and a file written whole or not at all.
#include "session/transcript.h"

#include "support/small_disk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace zk;

namespace {

// 2026-12-24 07:30:05 UTC.
constexpr std::time_t start = 1798097405;

// Formats with the default locale at the time of the call and in local time, so the expected
// heading fits whatever machine runs the test.
QString stamp_of(std::time_t when) {
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(when), QLocale::LongFormat);
}

// The marker keeps a file that cannot be opened from passing for an empty one.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestTranscript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void both_panes_stand_under_their_headings() {
        const Transcript transcript(QStringLiteral("kim"), QStringLiteral("alice@orbit.example"),
                                    start);
        // One text ends without a line break and the other with one; in the result each ends with
        // exactly one.
        const QString text =
            transcript.text(QStringLiteral("hello\nhow are you"), QStringLiteral("fine!\n"));
        QCOMPARE(text, QStringLiteral("Zandrik conversation\n"
                                      "Started: ") +
                           stamp_of(start) +
                           QStringLiteral("\n"
                                          "Between: kim (here) and alice@orbit.example\n"
                                          "\n"
                                          "=== kim (here) ===\n"
                                          "hello\nhow are you\n"
                                          "\n"
                                          "=== alice@orbit.example ===\n"
                                          "fine!\n"));
    }

    // The heading's date is the reader's own form; the file name keeps ISO order.
    void the_start_reads_in_the_locale() {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const Transcript transcript(QStringLiteral("kim"), QStringLiteral("alice"), start);
        const QString text = transcript.text({}, {});
        const QString name = transcript.suggested_file_name();
        // Put back before the checks, because a failing QVERIFY2 returns at once and would leave
        // German set for the tests after it. Text and name are both made by then.
        QLocale::setDefault(before);
        QVERIFY2(text.contains(QStringLiteral("Dezember 2026")), qPrintable(text));
        // The last digit of the day is left out: the start falls on the 23rd or the 24th depending
        // on the time zone.
        QVERIFY2(name.contains(QStringLiteral("-2026-12-2")), qPrintable(name));
    }

    void the_head_records_what_the_conversation_was() {
        Transcript transcript(QStringLiteral("kim"), QStringLiteral("alice@orbit.example"), start);
        transcript.set_privacy(QStringLiteral("Encrypted (key seen before)"));
        const QStringList lines = transcript.text(QStringLiteral("hi"), QString()).split(u'\n');
        // Lines count from 0: title, Started, Between, then Privacy. When no privacy is set, the
        // blank line stands here instead.
        QCOMPARE(lines.value(3), QStringLiteral("Privacy: Encrypted (key seen before)"));
        QCOMPARE(lines.value(4), QString());
        // A line from the network cannot add a heading of its own.
        transcript.set_privacy(QStringLiteral("x\n=== kim (here) ==="));
        // Whole lines are counted, so the one match is kim's real heading; the injected text must
        // not stand on a line of its own.
        QCOMPARE(transcript.text(QString(), QString())
                     .split(u'\n')
                     .count(QStringLiteral("=== kim (here) ===")),
                 1);
    }

    void a_name_from_the_network_cannot_break_the_head() {
        const Transcript transcript(QStringLiteral("kim"),
                                    QStringLiteral("eve\n=== kim (here) ===@x"), start);
        const QString text = transcript.text(QString(), QString());
        QCOMPARE(text.split(u'\n').count(QStringLiteral("=== kim (here) ===")), 1);
        // The line break comes out as two characters, a backslash and an n, which keeps the whole
        // name on one line.
        QVERIFY(text.contains(QStringLiteral("eve\\n=== kim (here) ===@x")));
    }

    // A full disk says the system's reason, whether the disk fills during
    // the writing or was full before it, and leaves no file behind.
    void a_full_disk_says_so_data() {
        QTest::addColumn<int>("filler");
        QTest::addColumn<int>("text");
        QTest::addColumn<QByteArray>("said");
        // 200,000 letters are as many bytes in UTF-8, more than the 131,072 with which the next
        // row fills the disk, so the writing starts and then runs out of room.
        QTest::newRow("fills while writing") << 0 << 200'000 << QByteArray("No space left on device");
        QTest::newRow("full before") // the filler takes all there is
            << 128 * 1024 << 100 << QByteArray("No space left on device");
        QTest::newRow("room enough") << 0 << 100 << QByteArray("saved, whole");
    }
    void a_full_disk_says_so() {
        QFETCH(int, filler);
        QFETCH(int, text);
        QFETCH(QByteArray, said);
        const Transcript transcript(QStringLiteral("kim"), QStringLiteral("alice@orbit"), start);
        const QString mine(text, u'x');
        // The outcome comes back as bytes and is compared outside. Both returns must have the same
        // type, hence the explicit QByteArray around the second.
        const auto outcome = zk::test::SmallDisk::run(filler, [&](const QString& folder) {
            const QString path = QDir(folder).filePath(QStringLiteral("chat.txt"));
            QString error;
            // A file left behind adds words to the reason, so the exact compare below fails on it
            // too.
            if (!transcript.save(path, mine, QString(), error))
                return error.toUtf8() + (QFile::exists(path) ? " (a file was left)" : "");
            return QByteArray(read_all(path) == transcript.text(mine, QString()).toUtf8()
                                  ? "saved, whole"
                                  : "saved, cut");
        });
        if (!outcome)
            QSKIP("no mount namespace here (needs root)");
        QCOMPARE(*outcome, said);
    }

    void the_offered_name_is_a_plain_file_name_data() {
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("name");
        const QString date =
            QDateTime::fromSecsSinceEpoch(start).toString(QStringLiteral("yyyy-MM-dd"));
        // Builds the full expected name from its middle part: "a_b_c@h" becomes
        // "talk-a_b_c@h-2026-12-24.txt" where the local date is the 24th.
        const auto row = [&date](const char* title, const char* party, const char* stem) {
            QTest::newRow(title) << QString::fromUtf8(party)
                                 << QStringLiteral("talk-") + QString::fromUtf8(stem) + u'-' +
                                        date + QStringLiteral(".txt");
        };
        row("plain", "alice@orbit.example", "alice@orbit.example");
        // The slashes and the leading dot each become an underscore; the other dots stay.
        row("a slash", "../../etc@passwd", "_._.._etc@passwd");
        row("spaces and controls", "a b\tc@h", "a_b_c@h");
        row("letters of any script", "jürgen@höst", "jürgen@höst");
        row("nothing left", "", "party");
    }
    void the_offered_name_is_a_plain_file_name() {
        QFETCH(QString, party);
        QFETCH(QString, name);
        QCOMPARE(Transcript(QStringLiteral("kim"), party, start).suggested_file_name(), name);
    }

    void a_long_party_name_gives_a_short_file_name() {
        const QString name =
            Transcript(QStringLiteral("kim"), QString(300, u'x'), start).suggested_file_name();
        // The party is what gets shortened, since the ending must survive.
        QVERIFY(name.size() < 120);
        QVERIFY(name.endsWith(QStringLiteral(".txt")));
    }

    void saved_text_reads_back_as_utf8() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chat.txt"));
        const Transcript transcript(QStringLiteral("kim"), QStringLiteral("jürgen@höst"), start);
        const QString mine = QStringLiteral("Grüße, ça va? 日本語 ✓");
        const QString theirs = QStringLiteral("Ζαντρικ – ok");
        QString error;
        QVERIFY(transcript.save(path, mine, theirs, error));
        const QByteArray bytes = read_all(path);
        QCOMPARE(bytes, transcript.text(mine, theirs).toUtf8());
        // The compare above would also pass if text() itself had lost characters; these two look
        // for the original strings.
        QVERIFY(QString::fromUtf8(bytes).contains(mine));
        QVERIFY(QString::fromUtf8(bytes).contains(theirs));
    }

    void a_failed_save_says_why_and_leaves_the_old_file() {
        QTemporaryDir dir;
        const Transcript transcript(QStringLiteral("kim"), QStringLiteral("alice@orbit"), start);
        QString error;
        QVERIFY(!transcript.save(dir.filePath(QStringLiteral("missing/chat.txt")),
                                 QStringLiteral("x"), QString(), error));
        QVERIFY(!error.isEmpty());
        // Saving neither creates the missing folder nor leaves a partial file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());

        // A folder where it cannot write: the file that was there stays as it was.
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/chat.txt");
        {
            // The block closes the file, so "old" is on disk before the save is tried.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // The folder loses its write permission but chat.txt keeps its own. Writing over the file
        // in place would still work, so the refusal expected below means that a save needs to
        // create a file in the folder.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Permission bits do not hold root back, so the save would succeed.
        if (::geteuid() == 0)
            QSKIP("root writes into any folder");
        // Otherwise the reason from the first failed save would satisfy the check below.
        error.clear();
        QVERIFY(!transcript.save(path, QStringLiteral("new"), QString(), error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(read_all(path), QByteArray("old"));
        // Lets QTemporaryDir delete what is in the folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// Runs the slots one after another in one process without a GUI, so a process-wide setting such as
// the default locale reaches the tests that follow.
QTEST_GUILESS_MAIN(TestTranscript)
#include "test_transcript.moc"

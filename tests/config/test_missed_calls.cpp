// The missed-call file: calls come back as they were stored (names from the
// network with tabs, line ends and non-ASCII letters too), the 101st drops
// the oldest, a file cut short, garbled or not ours is read as far as it
// is sound and rewritten whole on the next change, and whatever else holds
// the name (a FIFO, a folder, a file too large) is left alone.
#include "config/missed_calls.h"

#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace zk;

namespace {

// Times start at 06:00:00 UTC and grow by whole minutes, so call(1) is 06:01:00 and call(100) is
// 07:40:00. QTime wraps at midnight, so the minute has to stay below 1080 for later calls to carry
// later times.
MissedCall call(int minute, const QString& caller = QStringLiteral("alice"),
                const QString& host = QStringLiteral("orbit.example")) {
    return {QDateTime(QDate(2026, 12, 24), QTime(6, 0).addSecs(60 * minute), Qt::UTC),
            caller, host, QStringLiteral("kim")};
}

// A file that cannot be opened reads the same as an empty one, so callers compare against content
// that is not empty.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY leaves only this helper, not the test that called it. The file is closed on
// return, so the bytes are on disk before the test goes on.
void write_all(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Each test that touches the disk works in its own temporary folder, so the tests share no file.
// What they do share is process-wide: the environment variable, the log and its level.
class TestMissedCalls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_file_lives_in_the_state_folder() {
        const QByteArray old = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", "/var/tmp/zk-state");
        QCOMPARE(MissedCalls::default_path(), QStringLiteral("/var/tmp/zk-state/zandrik/missed_calls"));
        qputenv("XDG_STATE_HOME", old);
    }

    void calls_come_back_as_stored() {
        QTemporaryDir dir;
        // The zandrik folder does not exist yet, so the first add has to create it as well as the
        // file.
        const QString path = dir.filePath(QStringLiteral("zandrik/missed_calls"));
        MissedCalls calls(path);
        calls.load(); // no file yet: an empty list
        QCOMPARE(calls.count(), size_t{0});
        QVERIFY(calls.add(call(1)));
        // The tab and the line end are the characters that separate fields and calls in the file.
        // The literal %41 has to come back as three characters and not decoded to "A".
        QVERIFY(calls.add(call(2, QStringLiteral("jürgen\tx\n%41"), QStringLiteral("höst.example"))));
        // An empty host is a sound call and is kept, unlike an empty caller, which makes a stored
        // line unsound.
        QVERIFY(calls.add(call(3, QStringLiteral("bob"), QString())));

        // A second object on the same path has only the file to go by, so this compares what was
        // stored and not what the first one remembers.
        MissedCalls again(path);
        again.load();
        QCOMPARE(again.count(), size_t{3});
        for (size_t i = 0; i < 3; ++i) {
            QCOMPARE(again.calls()[i].time, calls.calls()[i].time);
            QCOMPARE(again.calls()[i].caller, calls.calls()[i].caller);
            QCOMPARE(again.calls()[i].host, calls.calls()[i].host);
            QCOMPARE(again.calls()[i].callee, QStringLiteral("kim"));
        }
        // One line per call and a header: a name cannot split a line.
        QCOMPARE(read_all(path).count('\n'), 4);
        // Written through a save file: nothing but the file is left.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("zandrik"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("missed_calls")});

        // Clearing has to reach the file too: a fresh object must find nothing to load.
        QVERIFY(again.clear());
        MissedCalls cleared(path);
        cleared.load();
        QCOMPARE(cleared.count(), size_t{0});
    }

    void the_101st_call_drops_the_oldest() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missed_calls"));
        MissedCalls calls(path);
        // Callers c0 to c100 make 101 calls, so exactly one, c0, has to go. The list runs from the
        // oldest at the front to the newest at the back.
        for (int i = 0; i < 101; ++i)
            QVERIFY(calls.add(call(i, QStringLiteral("c%1").arg(i))));
        QCOMPARE(calls.count(), MissedCalls::limit);
        QCOMPARE(calls.calls().front().caller, QStringLiteral("c1"));
        QCOMPARE(calls.calls().back().caller, QStringLiteral("c100"));
        MissedCalls again(path);
        again.load();
        // The drop must show in the file as well, not just in the list in memory.
        QCOMPARE(again.count(), size_t{100});
        QCOMPARE(again.calls().front().caller, QStringLiteral("c1"));
    }

    void an_unsound_file_is_read_as_far_as_it_is_sound_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("callers");
        // Each expected list of callers below follows from this text. Its first line is 45 bytes
        // long with the line end.
        const QByteArray good = "2026-12-24T06:01:00Z\talice\torbit.example\tkim\n"
                                "2026-12-24T06:02:00Z\tbob\torbit.example\tkim\n";
        QTest::newRow("cut in the last line") << good + "2026-12-24T06:03:00Z\tca" << QStringList{
            QStringLiteral("alice"), QStringLiteral("bob")};
        // 60 bytes are the whole first line and 15 bytes of the second, which then ends at
        // "2026-12-24T06:0".
        QTest::newRow("cut in the time") << good.left(60) << QStringList{QStringLiteral("alice")};
        // Each bad line fails in its own way: stray bytes with empty fields, a time that is no
        // time, an empty caller, and five fields in place of four. Bob comes last, so reading must
        // go on past all of them.
        QTest::newRow("garbage between")
            << QByteArray("2026-12-24T06:01:00Z\talice\torbit.example\tkim\n"
                          "\x01\xff\xfe not a call \t\t\t\n"
                          "yesterday\tmallory\thost\tkim\n"
                          "2026-12-24T06:02:00Z\t\thost\tkim\n"
                          "2026-12-24T06:02:00Z\ttoo\tmany\tfields\there\n"
                          "2026-12-24T06:02:00Z\tbob\torbit.example\tkim\n")
            << QStringList{QStringLiteral("alice"), QStringLiteral("bob")};
        QTest::newRow("a foreign file") << QByteArray("[Desktop Entry]\nName=Other\n\n")
                                        << QStringList{};
        QByteArray binary(4096, '\0');
        // 251 is prime and does not divide 7919, so each run of 251 bytes holds the values 0 to
        // 250 once, with zero, tab and line end among them. The largest product is about 32
        // million, well within an int.
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = static_cast<char>((i * 7919) % 251);
        QTest::newRow("binary") << binary << QStringList{};
        // The oversized line is dropped alone; the two sound lines after it still count.
        QTest::newRow("a huge field") << QByteArray("2026-12-24T06:01:00Z\t") + QByteArray(5000, 'a') +
                                             "\thost\tkim\n" + good
                                      << QStringList{QStringLiteral("alice"), QStringLiteral("bob")};
    }
    void an_unsound_file_is_read_as_far_as_it_is_sound() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, callers);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missed_calls"));
        write_all(path, bytes);
        MissedCalls calls(path);
        calls.load();
        QStringList read;
        for (const MissedCall& c : calls.calls())
            read << c.caller;
        QCOMPARE(read, callers);

        // The next change writes the whole file anew, in our own form only.
        QVERIFY(calls.add(call(9, QStringLiteral("carol"))));
        const QList<QByteArray> lines = read_all(path).split('\n');
        QCOMPARE(lines.size(), callers.size() + 3); // header, calls, carol, and the empty end
        QVERIFY(lines.first().startsWith("# Zandrik missed calls"));
        MissedCalls again(path);
        again.load();
        QCOMPARE(again.count(), size_t(callers.size() + 1));
        QCOMPARE(again.calls().back().caller, QStringLiteral("carol"));
    }

    void what_is_no_missed_call_file_is_left_alone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("file larger than 1 MiB") << QStringLiteral("large");
    }
    void what_is_no_missed_call_file_is_left_alone() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missed_calls"));
        const QByteArray name = QFile::encodeName(path);
        QByteArray large;
        if (kind == QLatin1String("fifo")) {
            // Nobody holds the other end, so a plain blocking open for reading would wait for a
            // writer.
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // Sound lines, but more than 100 calls can ever make.
            const QByteArray line = "2026-12-24T06:00:00Z\talice\torbit.example\tkim\n";
            // A line is 45 bytes, so the loop stops after 23302 lines at 1048590 bytes, 14 over
            // the limit. Only the size can make this file unacceptable.
            while (large.size() <= 1024 * 1024)
                large += line;
            write_all(path, large);
        }
        const QString log_path = dir.filePath(QStringLiteral("zandrik.log"));
        log_level = LOG_ALWAYS + 1;
        QVERIFY(open_log(log_path, true));
        MissedCalls calls(path);
        ::alarm(20); // a read that blocks on the FIFO ends the test here
        // SIGALRM by default kills the whole process, so the alarm is called off as soon as load
        // returns.
        calls.load();
        ::alarm(0);
        QCOMPARE(calls.count(), size_t{0});
        QVERIFY(!calls.kept_on_disk());
        // From here on changes report false, yet the list in memory still takes the call.
        QVERIFY(!calls.add(call(1))); // kept in memory only
        QCOMPARE(calls.count(), size_t{1});
        QVERIFY(!calls.clear());
        close_log();
        log_level = 0;

        struct stat info {};
        // lstat looks at the name itself, so a link put in its place would not pass for the FIFO
        // or folder.
        QCOMPARE(::lstat(name.constData(), &info), 0);
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(info.st_mode));
        else if (kind == QLatin1String("folder"))
            QVERIFY(S_ISDIR(info.st_mode));
        else
            QCOMPARE(read_all(path), large);
        // One line in the log for load, add and clear together: the reason is told once and not at
        // every change.
        QCOMPARE(read_all(log_path).count("missed calls are not kept on disk"), 1);
    }

    void a_file_that_cannot_be_written_fails_but_keeps_the_call() {
        QTemporaryDir dir;
        // A plain file in the folder's place makes creating the path fail for any user, root
        // included, which taking away permissions would not.
        write_all(dir.filePath(QStringLiteral("blocker")), "a file where the folder should be");
        MissedCalls calls(dir.filePath(QStringLiteral("blocker/missed_calls")));
        QVERIFY(!calls.add(call(1)));
        QCOMPARE(calls.count(), size_t{1});
    }
};

QTEST_MAIN(TestMissedCalls)
#include "test_missed_calls.moc"

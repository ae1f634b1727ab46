// The log's line format, level filter, cut and writer lock.
#include "platform/log.h"
#include "testing/virtual_clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

using namespace zk;

namespace {

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestLog : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("zandrik.log")); }

private Q_SLOTS:
    void init() { qputenv("TZ", "UTC"); tzset(); }
    void cleanup() {
        close_log();
        log_level = 0;
        QFile::remove(path());
    }

    void time_stamps_data() {
        QTest::addColumn<qint64>("when");
        QTest::addColumn<QString>("text");
        // 2026-12-21 is a Monday
        QTest::newRow("evening") << qint64(1797811200 + 21 * 3600 + 5 * 60 + 3)
                                 << QStringLiteral("Mon, Dec 21, 09:05:03 PM");
        QTest::newRow("noon") << qint64(1797811200 + 12 * 3600) << QStringLiteral("Mon, Dec 21, 12:00:00 PM");
        QTest::newRow("midnight") << qint64(1797811200) << QStringLiteral("Mon, Dec 21, 12:00:00 AM");
        QTest::newRow("morning, one-digit day") << qint64(1796428800 + 9 * 3600)
                                                << QStringLiteral("Sat, Dec 05, 09:00:00 AM");
    }
    void time_stamps() {
        QFETCH(qint64, when);
        QFETCH(QString, text);
        QCOMPARE(format_log_time(static_cast<std::time_t>(when)), text);
    }

    void lines_are_filtered_by_level() {
        VirtualClock clock(1797811200); // midnight
        log_level = 3;
        QVERIFY(open_log(path(), false));
        log_message(LOG_SOCKETS, "Got talk socket (%d)", 7);
        log_message(LOG_DETAILS, "not written");
        close_log();
        QCOMPARE(read_all(path()), QByteArray("Mon, Dec 21, 12:00:00 AM: Got talk socket (7)\n"));
    }

    void nothing_is_written_before_open_or_after_close() {
        log_level = 7;
        log_message(LOG_ALWAYS, "early");
        QVERIFY(open_log(path(), false));
        close_log();
        log_message(LOG_ALWAYS, "late");
        QCOMPARE(read_all(path()), QByteArray());
    }

    void long_messages_are_cut_to_1023_characters() {
        log_level = 0;
        QVERIFY(open_log(path(), false));
        const std::string longer(2000, 'x');
        log_message(LOG_ALWAYS, "%s", longer.c_str());
        close_log();
        const QByteArray line = read_all(path());
        QVERIFY(line.endsWith(QByteArray(1023, 'x') + '\n'));
        QCOMPARE(line.size(), qsizetype(26 + 1023 + 1));
    }

    void control_characters_from_outside_cannot_forge_lines() {
        QVERIFY(open_log(path(), false));
        log_message(LOG_ALWAYS, "Got talk request from %s", "eve\nMon, Dec 21: fake\x1b[2J");
        close_log();
        const QByteArray text = read_all(path());
        QCOMPARE(text.count('\n'), 1);
        QVERIFY(text.contains("eve\\nMon, Dec 21: fake\\x1b[2J"));
    }

    void append_or_clear_and_second_writer_is_kept_out() {
        QVERIFY(open_log(path(), false));
        log_message(LOG_ALWAYS, "one");
        // A second writer cannot take the log while it is open.
        const int other = ::open(QFile::encodeName(path()).constData(), O_WRONLY);
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
        ::close(other);
        close_log();
        QVERIFY(open_log(path(), false));
        log_message(LOG_ALWAYS, "two");
        close_log();
        QCOMPARE(read_all(path()).count('\n'), 2);
        QVERIFY(open_log(path(), true));
        log_message(LOG_ALWAYS, "three");
        close_log();
        QCOMPARE(read_all(path()).count('\n'), 1);
    }

    // Repeats of one line are held and counted: the count goes out when a
    // different line comes, when the log closes, or REPEAT_SUMMARY_MS after
    // the first repeat, never later, even while they go on.
    void repeats_collapse_into_one_counted_line() {
        VirtualClock clock(1797811200); // midnight
        QVERIFY(open_log(path(), false));
        for (int i = 0; i < 3; ++i)
            log_message(LOG_ALWAYS, "TALKD receive error : Error #%d", 10040);
        log_message(LOG_ALWAYS, "other");
        const QByteArray stamp = "Mon, Dec 21, 12:00:00 AM: ";
        QCOMPARE(read_all(path()), stamp + "TALKD receive error : Error #10040\n" + stamp +
                                       "last message repeated 2 times\n" + stamp + "other\n");

        const QByteArray held = read_all(path());
        log_message(LOG_ALWAYS, "other");
        clock.advance(REPEAT_SUMMARY_MS - 1);
        log_message(LOG_ALWAYS, "other");
        QCOMPARE(read_all(path()), held); // one tick before: both still held
        clock.advance(1);
        QVERIFY(read_all(path()).endsWith("last message repeated 2 times\n"));
        const qsizetype lines = read_all(path()).count('\n');
        // Further repeats are counted anew; closing writes what is held.
        log_message(LOG_ALWAYS, "other");
        QCOMPARE(read_all(path()).count('\n'), lines);
        close_log();
        QVERIFY(read_all(path()).endsWith("12:00:05 AM: last message repeated 1 times\n"));
    }

    // A flood of different lines can never fill the disk: the log moves to
    // "<name>.1" at its limit and starts anew, so at most two limits are
    // used. The limit is never below 64 KiB.
    void the_log_rotates_at_its_size_limit_keeping_one_old_file_data() {
        QTest::addColumn<qint64>("asked");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("the smallest") << qint64(64 * 1024) << qint64(64 * 1024);
        QTest::newRow("below the smallest") << qint64(1024) << qint64(64 * 1024);
        QTest::newRow("above the smallest") << qint64(100 * 1024) << qint64(100 * 1024);
    }
    void the_log_rotates_at_its_size_limit_keeping_one_old_file() {
        QFETCH(qint64, asked);
        QFETCH(qint64, limit);
        VirtualClock clock(1797811200);
        log_level = 7;
        QVERIFY(open_log(path(), false, asked));
        const QString old = path() + QStringLiteral(".1");
        const std::string padding(70, '.');
        for (int i = 0; i < 5000; ++i)
            log_message(LOG_TRACE, "line %05d %s", i, padding.c_str());
        QVERIFY(QFileInfo(path()).size() <= limit);
        QVERIFY(QFileInfo(old).size() <= limit);
        QVERIFY(QFileInfo(old).size() > limit - 200);
        QVERIFY(!QFileInfo::exists(path() + QStringLiteral(".2")));
        // Nothing lost between the two files: the new one goes on where the old ends.
        const QList<QByteArray> kept = read_all(path()).split('\n');
        const QList<QByteArray> older = read_all(old).split('\n');
        QVERIFY(kept.at(kept.size() - 2).contains("line 04999"));
        const int last_old = older.at(older.size() - 2).mid(31, 5).toInt();
        QVERIFY(kept.first().contains(QByteArray("line ") +
                                      QByteArray::number(last_old + 1).rightJustified(5, '0')));
        close_log();
        QFile::remove(old);
    }

    // A log linked from the user's own folder moves at the link's end: the
    // link stays and keeps naming the fresh file.
    void a_log_behind_the_users_link_rotates_where_the_link_ends() {
        VirtualClock clock(1797811200);
        log_level = 7;
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath(QStringLiteral("real.log"));
        QVERIFY(QFile::link(real, path()));
        QVERIFY(open_log(path(), false, 64 * 1024));
        const std::string padding(70, '.');
        for (int i = 0; i < 1000; ++i)
            log_message(LOG_TRACE, "line %05d %s", i, padding.c_str());
        close_log();
        QVERIFY(QFileInfo(path()).isSymLink());
        QCOMPARE(QFileInfo(path()).symLinkTarget(), real);
        QVERIFY(!QFileInfo::exists(path() + QStringLiteral(".1")));
        QVERIFY(QFileInfo(real + QStringLiteral(".1")).size() > 60 * 1024);
        QVERIFY(read_all(real).contains("line 00999"));
    }

    // A limit below the smallest is raised to it; a log that is no regular
    // file is written without one (nothing to move).
    void a_log_that_is_no_regular_file_is_not_rotated() {
        log_level = 7;
        // Another program's lock on /dev/null must not keep this log out.
        const int other = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        QVERIFY(other >= 0);
        // Taken here, or already held by some other program: taken either way.
        [[maybe_unused]] const int locked = ::flock(other, LOCK_EX | LOCK_NB);
        QVERIFY(open_log(QStringLiteral("/dev/null"), false, 1));
        ::close(other);
        const std::string padding(200, '.');
        for (int i = 0; i < 1000; ++i)
            log_message(LOG_TRACE, "line %d %s", i, padding.c_str());
        QVERIFY(log_is_open());
        QVERIFY(!QFileInfo::exists(QStringLiteral("/dev/null.1")));
        close_log();
    }

    // A pipe nobody reads would hold a blocking open forever.
    void a_pipe_without_a_reader_gives_no_log_at_once() {
        QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        QVERIFY(!open_log(path(), false));
        QVERIFY(!log_is_open());
    }

    void an_unwritable_place_gives_no_log() {
        QVERIFY(!open_log(QStringLiteral("/proc/no/such/zandrik.log"), false));
        QVERIFY(!log_is_open());
        log_message(LOG_ALWAYS, "quietly dropped");
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"

// The log's line format, level filter, cut and writer lock.
#include "platform/log.h"
#include "testing/virtual_clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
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

    void an_unwritable_place_gives_no_log() {
        QVERIFY(!open_log(QStringLiteral("/proc/no/such/zandrik.log"), false));
        QVERIFY(!log_is_open());
        log_message(LOG_ALWAYS, "quietly dropped");
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"

// Copying one file: every result the copy can give on Linux, and the date,
// time and permission bits a copy keeps.
#include "setup/copy_file.h"
#include "setup/setup_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zk;

namespace {

// The i / 251 term shifts the pattern so that it does not repeat at chunk sizes that are powers of
// two. Byte 0 is 0, but byte 4096 is 28672 + 16, which masks to 16. A chunk written twice, left
// out or put in the wrong order therefore shows up in a comparison.
QByteArray make_content(qint64 size) {
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return data;
}

bool write_file(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The marker keeps a file that cannot be opened apart from an empty one, which matters for the row
// that copies zero bytes.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The result starts as all zeros and the return value is not looked at, so a missing file gives
// zero fields and fails the comparisons.
struct stat stat_of(const QString& path) {
    struct stat info {};
    stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Holds an advisory lock on a file for as long as it lives.
class HeldLock {
public:
    // flock ties a lock to one opening of the file, so a second opening conflicts with it even
    // within the same process. That lets the test play the other program by itself. LOCK_NB makes
    // a lock that cannot be had fail at once instead of hanging, and locked() reports it.
    HeldLock(const QString& path, int operation)
        : fd_(open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ >= 0)
            locked_ = flock(fd_, operation | LOCK_NB) == 0;
    }
    // Closing the descriptor also gives up the lock. A copied object would close the same
    // descriptor twice, which is why copying is deleted.
    ~HeldLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

enum Situation {
    plain_copy,
    longer_target_replaced,
    source_missing,
    source_is_directory,
    source_held_for_writing,
    target_directory_missing,
    target_read_only,
    target_held,
    source_is_target,
    write_fails,
    write_comes_up_short,
};

} // namespace

class TestCopyFile : public QObject {
    Q_OBJECT
private:
    // One directory serves every row, so whatever a row leaves in it would be seen by the next.
    QTemporaryDir dir;

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

private Q_SLOTS:
    void cleanup() {
        // The limit outlives the row that sets it, and the copies in later tests need it lifted.
        set_write_limit(-1);
        for (const char* name : {"source", "target"}) {
            QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
            // Failures are ignored here, since many rows never create a target.
            QFile::remove(path(name));
        }
    }

    void gives_result_code_data() {
        QTest::addColumn<int>("situation");
        QTest::addColumn<int>("expected");
        QTest::newRow("copied") << int(plain_copy) << int(COPY_DONE);
        QTest::newRow("longer earlier copy replaced whole")
            << int(longer_target_replaced) << int(COPY_DONE);
        QTest::newRow("source missing") << int(source_missing) << int(COPY_SOURCE_UNREADABLE);
        QTest::newRow("source is a directory")
            << int(source_is_directory) << int(COPY_SOURCE_UNREADABLE);
        QTest::newRow("source held for writing by another")
            << int(source_held_for_writing) << int(COPY_SOURCE_UNREADABLE);
        QTest::newRow("target directory missing")
            << int(target_directory_missing) << int(COPY_TARGET_NOT_CREATED);
        // Root may open a file for writing whatever its permission bits say, so a failed open
        // alone would not give this result for every user.
        QTest::newRow("read-only target, for any user")
            << int(target_read_only) << int(COPY_TARGET_NOT_CREATED);
        QTest::newRow("target open in another") << int(target_held) << int(COPY_TARGET_NOT_CREATED);
        QTest::newRow("source is the target, left whole")
            << int(source_is_target) << int(COPY_TARGET_NOT_CREATED);
        QTest::newRow("write fails") << int(write_fails) << int(COPY_WRITE_FAILED);
        QTest::newRow("write comes up short") << int(write_comes_up_short) << int(COPY_WRITE_FAILED);
    }
    void gives_result_code() {
        QFETCH(int, situation);
        QFETCH(int, expected);
        const QByteArray content = make_content(70000);
        QString source = path("source");
        QString target = path("target");
        QVERIFY(write_file(source, content));
        // The lock is declared outside the switch so that it is still held while copy_file runs.
        // Declared inside a case, it would be released before the copy began.
        std::unique_ptr<HeldLock> lock;

        switch (Situation(situation)) {
        case plain_copy:
            break;
        case longer_target_replaced:
            // The old target is 30000 bytes longer than the source, so a copy that did not cut it
            // short would leave a tail behind.
            QVERIFY(write_file(target, make_content(100000)));
            break;
        case source_missing:
            source = path("no-such-file");
            break;
        case source_is_directory:
            source = dir.path();
            break;
        case source_held_for_writing:
            lock = std::make_unique<HeldLock>(source, LOCK_EX);
            QVERIFY(lock->locked());
            break;
        case target_directory_missing:
            target = path("no-such-dir/target");
            break;
        case target_read_only:
            QVERIFY(write_file(target, "earlier"));
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
            break;
        case target_held:
            QVERIFY(write_file(target, "earlier"));
            // A shared lock, such as a reader takes, is already enough to stop the target from
            // being replaced.
            lock = std::make_unique<HeldLock>(target, LOCK_SH);
            QVERIFY(lock->locked());
            break;
        case source_is_target:
            // Opening the target for writing with truncation would empty the source here. The last
            // check of this test shows that the refusal comes before that.
            target = source;
            break;
        case write_fails:
            if (!QFile::exists(QStringLiteral("/dev/full")))
                QSKIP("no /dev/full here");
            // This device opens normally and then fails each write as if the disk were full, so
            // the result is a failed write and not a target that could not be created.
            target = QStringLiteral("/dev/full");
            break;
        case write_comes_up_short:
            // The limit is well below the 70000 bytes of content, so the copy cannot be completed.
            set_write_limit(1000);
            break;
        }

        QCOMPARE(int(copy_file(source, target, true)), expected);
        if (expected == COPY_DONE)
            QCOMPARE(read_file(target), content);
        // A refused copy must leave the earlier target untouched, so both refusals have to come
        // before any truncation.
        if (situation == target_read_only || situation == target_held)
            QCOMPARE(read_file(target), QByteArray("earlier"));
        // The path is built again because some rows have pointed the source variable somewhere
        // else.
        QCOMPARE(read_file(path("source")), content);
    }

    void keeps_time_and_permissions_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("mode");
        QTest::newRow("empty") << qint64(0) << 0644;
        QTest::newRow("one byte, executable") << qint64(1) << 0755;
        // The sizes sit one byte below, on and one byte above the chunk size, where a copy loop
        // may lose the last piece or read once too often.
        QTest::newRow("under one chunk, read-only") << qint64(COPY_CHUNK - 1) << 0444;
        QTest::newRow("one chunk exactly") << qint64(COPY_CHUNK) << 0600;
        QTest::newRow("just over one chunk") << qint64(COPY_CHUNK + 1) << 0640;
        QTest::newRow("two chunks exactly, read-only executable") << 2 * COPY_CHUNK << 0555;
        QTest::newRow("several chunks") << qint64(100000) << 0700;
    }
    void keeps_time_and_permissions() {
        QFETCH(qint64, size);
        QFETCH(int, mode);
        const QString source = path("source");
        const QString target = path("target");
        const QByteArray content = make_content(size);
        QVERIFY(write_file(source, content));
        // 3 February 2001, 04:05:06 and a fraction.
        const timespec times[2] = {{981173106, 0}, {981173106, 500000000}};
        // The content is written first, because writing would set a new modification time, and the
        // mode comes last, because some modes forbid writing. The half second shows whether the
        // fraction is copied too: a copy in whole seconds would give 0 nanoseconds.
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);
        QCOMPARE(chmod(QFile::encodeName(source).constData(), static_cast<mode_t>(mode)), 0);

        QCOMPARE(int(copy_file(source, target, true)), int(COPY_DONE));
        QCOMPARE(read_file(target), content);
        const struct stat copied = stat_of(target);
        QCOMPARE(copied.st_mtim.tv_sec, times[1].tv_sec);
        QCOMPARE(copied.st_mtim.tv_nsec, times[1].tv_nsec);
        // The mask drops the file type bits, so 0100644 compares as 0644. A mode given only when
        // the file is created is cut down by the umask: with 077, 0644 would end up as 0600.
        QCOMPARE(int(copied.st_mode & 07777), mode);
    }
};

QTEST_GUILESS_MAIN(TestCopyFile)
#include "test_copy_file.moc"

// Writing a file whole: the temporary beside it is never open to more
// people than the file it replaces, not even for the moment between its
// making and its taking the file's permissions (an fd opened then keeps
// reading whatever is written later).
#include "platform/regular_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// The permissions of every file made exclusively, as it was made.
std::vector<mode_t> made_modes;
bool watching = false;

} // namespace

// Every open of this program passes here: the kernel's own call, and a
// look at the new file before anyone has written to it.
extern "C" int open(const char* name, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, name, flags, mode));
    struct stat info {};
    if (fd >= 0 && watching && (flags & O_EXCL) != 0 && ::fstat(fd, &info) == 0)
        made_modes.push_back(info.st_mode & 07777);
    return fd;
}

using namespace zk;

class TestRegularFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_temporary_is_no_more_open_than_the_file_data() {
        QTest::addColumn<int>("mode"); // of the file replaced, -1 for none
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("final_mode");
        QTest::newRow("a private file") << 0600 << 022 << 0600;
        QTest::newRow("a file only its group reads") << 0640 << 022 << 0640;
        QTest::newRow("a file everyone reads") << 0644 << 077 << 0644;
        QTest::newRow("a new file, by the umask") << -1 << 022 << 0644;
        QTest::newRow("a new file, private by the umask") << -1 << 077 << 0600;
    }
    void the_temporary_is_no_more_open_than_the_file() {
        QFETCH(int, mode);
        QFETCH(int, umask);
        QFETCH(int, final_mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes"));
        if (mode >= 0) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old\n");
            old.close();
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
        }
        const mode_t was = ::umask(static_cast<mode_t>(umask));
        made_modes.clear();
        watching = true;
        QString why;
        const bool written = write_whole_file(path, "secret\n", &why);
        watching = false;
        ::umask(was);
        QVERIFY2(written, qPrintable(why));

        QCOMPARE(made_modes.size(), std::size_t{1});
        QVERIFY2((made_modes.front() & ~static_cast<mode_t>(final_mode)) == 0,
                 qPrintable(QStringLiteral("made as %1").arg(made_modes.front(), 0, 8)));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), final_mode);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("secret\n"));
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "test_regular_file.moc"

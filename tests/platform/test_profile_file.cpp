// Profile files: reading with defaults and buffers, and writes that touch
// only the one line they concern.
#include "platform/profile_file.h"

#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace zk;

namespace {

// Tests the profile functions on real files in a temporary directory. A test writes exact bytes to
// the shared path, calls the read or write function, and compares both its result and the bytes
// left on disk, so that changes to neighbouring lines, line endings or blanks show up. The path is
// cleared before each test function and data row. Further tests cover what a write does to the
// file itself: its permissions, its inode, a link that leads to it, and the cases in which it must
// be refused.
QByteArray read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A failed check in here returns from this helper alone. The calling test goes on, though Qt Test
// has already marked it as failed.
void write_bytes(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// Holds the cases a careless reader gets wrong: the same key in an earlier section, a value with
// further = signs, keys behind comment signs, blanks around name and value, and CRLF endings.
// Several tests depend on its exact bytes.
const QByteArray sample = "; settings of the talk program\r\n"
                          "[Other]\r\n"
                          "ring_sound=other.wav\r\n"
                          "\r\n"
                          "[zandrik]\r\n"
                          "  Ring_Sound =  bells.wav  \r\n"
                          "answer=all=the=time\r\n"
                          ";ring-timeout=99\r\n"
                          "# orientation=side/side\r\n"
                          "unknown=kept\r\n"
                          "\r\n"
                          "[Third]\r\n"
                          "x=1\r\n";

} // namespace

class TestProfileFile : public QObject {
    Q_OBJECT
private:
    // One directory serves the whole run and is deleted with its contents when the test object
    // goes.
    QTemporaryDir dir;
    QString path;

private Q_SLOTS:
    // Runs before each test function and each data row. A link left at this path is removed
    // itself, not its target, but a directory would stay, since QFile::remove() does not delete
    // one.
    void init() { path = dir.filePath(QStringLiteral("zandrik.ini")); QFile::remove(path); }

    void reads_strings_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("buffer");
        QTest::addColumn<QString>("expected");

        QTest::newRow("case-insensitive names, blanks trimmed")
            << sample << "ZANDRIK" << "ring_SOUND" << 2000 << "bells.wav";
        QTest::newRow("value keeps text after the first =")
            << sample << "Zandrik" << "answer" << 2000 << "all=the=time";
        QTest::newRow("key of another section not seen")
            << sample << "Third" << "ring_sound" << 2000 << "default";
        // The key is asked for with its comment sign, so code that merely splits lines at the
        // first = would find 99 here.
        QTest::newRow("comment is no key") << sample << "Zandrik" << ";ring-timeout" << 2000
                                           << "default";
        QTest::newRow("hash comment is no key") << sample << "Zandrik" << "# orientation" << 2000
                                                << "default";
        QTest::newRow("absent key") << sample << "Zandrik" << "nothing" << 2000 << "default";
        QTest::newRow("absent section") << sample << "Missing" << "x" << 2000 << "default";
        // The buffer size counts a closing NUL, as in the Windows call of this kind: 4 leaves room
        // for three characters, and in the next row 1 leaves room for none.
        QTest::newRow("cut to buffer") << sample << "Zandrik" << "answer" << 4 << "all";
        QTest::newRow("buffer of one") << sample << "Zandrik" << "answer" << 1 << "";
        QTest::newRow("default cut as well") << sample << "Zandrik" << "nothing" << 4 << "def";
        QTest::newRow("lf endings") << QByteArray("[Zandrik]\nkey=v\n") << "Zandrik" << "key"
                                    << 2000 << "v";
        QTest::newRow("no final newline") << QByteArray("[Zandrik]\nkey=v") << "Zandrik"
                                          << "key" << 2000 << "v";
        // A key that is present with nothing after the = gives the empty text, not the default.
        QTest::newRow("empty value") << QByteArray("[Zandrik]\nkey=\n") << "Zandrik" << "key"
                                     << 2000 << "";
        // The first [Z] lacks the key, so the search must go on past [Y] to the next section of
        // that name.
        QTest::newRow("second section of the same name")
            << QByteArray("[Z]\na=1\n[Y]\n[z]\nb=2\n") << "Z" << "b" << 2000 << "2";
        // The three mark bytes stand before the bracket. Unless they are skipped, the first line
        // is not seen as a section.
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[Zandrik]\nkey=v\n") << "Zandrik" << "key" << 2000 << "v";
        QTest::newRow("utf-8 value") << QByteArray("[Zandrik]\nname=J\xC3\xBCrgen\n")
                                     << "Zandrik" << "name" << 2000
                                     << QString::fromUtf8("J\xC3\xBCrgen");
    }
    void reads_strings() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, buffer);
        QFETCH(QString, expected);
        write_bytes(path, content);
        QCOMPARE(get_profile_string(section, key, QStringLiteral("default"), buffer, path),
                 expected);
    }

    // Relies on init() having removed the file, and creates none itself.
    void absent_file_gives_default() {
        QCOMPARE(get_profile_string(QStringLiteral("Zandrik"), QStringLiteral("k"),
                                    QStringLiteral("dflt"), 2000, path),
                 QStringLiteral("dflt"));
        QCOMPARE(get_profile_int(QStringLiteral("Zandrik"), QStringLiteral("k"), 75, path), 75);
    }

    void reads_integers_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "42" << 42;
        QTest::newRow("blanks and sign") << "  -17" << -17;
        QTest::newRow("plus") << "+5" << 5;
        QTest::newRow("trailing text") << "30s" << 30;
        // The default of 75 is for an absent key. A key whose value has no digits gives 0.
        QTest::newRow("no digits") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("sign only") << "-" << 0;
        QTest::newRow("minus one") << "-1" << -1;
        // Values beyond the range of int stop at its ends instead of wrapping round.
        QTest::newRow("too large") << "99999999999" << 2147483647;
        // Written as a subtraction because 2147483648 does not fit an int, so its negation would
        // not be an int constant.
        QTest::newRow("too small") << "-99999999999" << int(-2147483647 - 1);
    }
    void reads_integers() {
        QFETCH(QString, value);
        QFETCH(int, expected);
        write_bytes(path, "[Zandrik]\nnum=" + value.toUtf8() + "\n");
        QCOMPARE(get_profile_int(QStringLiteral("zandrik"), QStringLiteral("NUM"), 75, path),
                 expected);
        // Here the value arrives as it stands in the table, with its leading blanks, without
        // passing through the file reader first.
        QCOMPARE(leading_integer(value), expected);
    }

    void writes_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        QByteArray replaced = sample;
        // The line keeps its indentation, the spelling of the key and the blanks up to the value.
        // The blanks after the old value go with it.
        replaced.replace("  Ring_Sound =  bells.wav  \r\n", "  Ring_Sound =  ring.wav\r\n");
        QTest::newRow("replace in place, spelling and endings kept")
            << sample << "ZANDRIK" << "ring_sound" << "ring.wav" << replaced;

        QByteArray appended = sample;
        // The new line goes before the blank line that closes the section, and the commented
        // ";ring-timeout=99" is neither taken for the key nor changed.
        appended.replace("unknown=kept\r\n", "unknown=kept\r\nring-timeout=30\r\n");
        QTest::newRow("append after the section's last key")
            << sample << "Zandrik" << "ring-timeout" << "30" << appended;

        // The last line has no newline, so one must be added before the new key, or the two would
        // run together as "a=1b=2".
        QTest::newRow("append to a section at the end without newline")
            << QByteArray("[Zandrik]\na=1") << "Zandrik" << "b" << "2"
            << QByteArray("[Zandrik]\na=1\nb=2\n");
        QTest::newRow("append to an empty section")
            << QByteArray("[Zandrik]\n\n[Next]\nc=3\n") << "zandrik" << "b" << "2"
            << QByteArray("[Zandrik]\nb=2\n\n[Next]\nc=3\n");
        QTest::newRow("new section at the end")
            << QByteArray("; note\n[Other]\nx=1\n") << "Zandrik" << "key" << "v"
            << QByteArray("; note\n[Other]\nx=1\n\n[Zandrik]\nkey=v\n");
        // The unfinished last line, the blank separator and both new lines take CRLF from the
        // file's first line.
        QTest::newRow("new section takes the file's endings")
            << QByteArray("[Other]\r\nx=1") << "Zandrik" << "key" << "v"
            << QByteArray("[Other]\r\nx=1\r\n\r\n[Zandrik]\r\nkey=v\r\n");
        QTest::newRow("empty file") << QByteArray() << "Zandrik" << "key" << "v"
                                    << QByteArray("[Zandrik]\nkey=v\n");
        QTest::newRow("empty value written") << QByteArray("[Zandrik]\nkey=v\n") << "Zandrik"
                                             << "key" << "" << QByteArray("[Zandrik]\nkey=\n");
        // The key is replaced where it is found, in the later section. Adding it to the first one
        // would leave two values for b.
        QTest::newRow("first of two sections of the same name")
            << QByteArray("[Z]\na=1\n[Y]\ny=1\n[z]\nb=2\n") << "Z" << "b" << "3"
            << QByteArray("[Z]\na=1\n[Y]\ny=1\n[z]\nb=3\n");
        // FF and FE cannot occur in UTF-8. Decoding the whole file and encoding it again would
        // replace them, so untouched lines have to be carried over as bytes.
        QTest::newRow("invalid utf-8 elsewhere kept")
            << QByteArray("[Zandrik]\nodd=\xFF\xFE\nkey=v\n") << "Zandrik" << "key" << "w"
            << QByteArray("[Zandrik]\nodd=\xFF\xFE\nkey=w\n");
    }
    void writes() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        write_bytes(path, before);
        QVERIFY(write_profile_string(section, key, value, path));
        QCOMPARE(read_bytes(path), after);
        // No row writes "x", so this default would reveal a key that was not found, even in the
        // row with the empty value.
        QCOMPARE(get_profile_string(section, key, QStringLiteral("x"), 2000, path), value);
    }

    void creates_file_and_directory() {
        // Neither a nor b exists yet, so the write has to create both levels.
        const QString deep = dir.filePath(QStringLiteral("a/b/zandrik.ini"));
        QVERIFY(write_profile_string(QStringLiteral("Zandrik"), QStringLiteral("k"),
                                     QStringLiteral("v"), deep));
        QCOMPARE(read_bytes(deep), QByteArray("[Zandrik]\nk=v\n"));
    }

    void bare_name_lives_in_config_directory() {
        // Kept to be put back at the end, because the variable belongs to the whole process and
        // later tests would see the change.
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        QCOMPARE(profile_directory(), dir.filePath(QStringLiteral("zandrik")));
        QVERIFY(write_profile_string(QStringLiteral("Zandrik"), QStringLiteral("k"),
                                     QStringLiteral("v"), QStringLiteral("bare.ini")));
        QCOMPARE(read_bytes(dir.filePath(QStringLiteral("zandrik/bare.ini"))),
                 QByteArray("[Zandrik]\nk=v\n"));
        // A name with a directory part is used as given; a bare name is the one that gets the
        // config directory put before it.
        QCOMPARE(complete_profile_path(QStringLiteral("./x.ini")), QStringLiteral("./x.ini"));
        // An empty variable counts as unset and leads to .config in the home directory.
        qputenv("XDG_CONFIG_HOME", "");
        QCOMPARE(profile_directory(), QDir::homePath() + QStringLiteral("/.config/zandrik"));
        qputenv("XDG_CONFIG_HOME", old);
    }

    // On a full disk a write fails and the settings stay as they were: no
    // cut or empty file takes the place of the old one.
    void a_full_disk_keeps_the_old_file() {
        // The Qt Test macros leave a function with a plain return, which this lambda cannot do as
        // it must return bytes. It therefore packs its outcome into text that is compared
        // afterwards.
        const auto outcome = zk::test::SmallDisk::run(0, [&](const QString& folder) {
            const QString ini = QDir(folder).filePath(QStringLiteral("zandrik.ini"));
            if (!write_profile_string(QStringLiteral("Zandrik"), QStringLiteral("ring-timeout"),
                                      QStringLiteral("30"), ini))
                return QByteArray("the first write failed");
            QFile fill(QDir(folder).filePath(QStringLiteral("more filler")));
            if (fill.open(QIODevice::WriteOnly))
                fill.write(QByteArray(128 * 1024, 'f')); // takes all there is
            fill.close();
            // With the disk filled, there is no room for the 2000 characters of the new value.
            const bool written = write_profile_string(
                QStringLiteral("Zandrik"), QStringLiteral("hotlist"), QString(2000, u'h'), ini);
            // Joins the function's own answer with the file's content, so that a false report and
            // a damaged file would both show in one comparison.
            return QByteArray(written ? "written: " : "refused: ") + read_bytes(ini);
        });
        // No result means that the small disk could not be set up, which is a matter of rights and
        // not a failure of the code under test.
        if (!outcome)
            QSKIP("no mount namespace here (needs root)");
        QCOMPARE(*outcome, QByteArray("refused: [Zandrik]\nring-timeout=30\n"));
    }

    void keeps_permissions() {
        write_bytes(path, "[Zandrik]\nk=v\n");
        // This is mode 0640. A changed value is written to a new file, so the old file's mode has
        // to be carried over to it.
        const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, mode));
        QVERIFY(write_profile_string(QStringLiteral("Zandrik"), QStringLiteral("k"),
                                     QStringLiteral("w"), path));
        // Qt also reports the rights of the current user as separate User flags. They are masked
        // out because the expected mode names just owner and group.
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), mode);
    }

    // Writing what the file already holds leaves the file alone (each
    // write is synced to disk, and a start writes some keys every call):
    // the same file, not a new one put in its place.
    void a_value_already_there_is_not_written_again_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The value includes the two trailing blanks of the sample. Put behind the kept "
        // Ring_Sound =  " it gives the very same line, so there is nothing to write.
        QTest::newRow("spelled otherwise, spaces kept") << "zandrik" << "ring_sound" << "bells.wav  ";
        QTest::newRow("the last line") << "Third" << "x" << "1";
    }
    void a_value_already_there_is_not_written_again() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        write_bytes(path, sample);
        // Gives the file's inode number, or 0 if the file cannot be examined. Equal content alone
        // would not show whether the file had been replaced by an identical one.
        auto inode = [&] {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
        };
        const ino_t before = inode();
        QVERIFY(write_profile_string(section, key, value, path));
        QCOMPARE(inode(), before);
        QCOMPARE(read_bytes(path), sample);
        // A changed value is written as before.
        QVERIFY(write_profile_string(section, key, QStringLiteral("other"), path));
        // A real change puts a new file in place of the old one, which shows as a new inode
        // number.
        QVERIFY(inode() != before);
        QCOMPARE(get_profile_string(section, key, QString(), 200, path), QStringLiteral("other"));
    }

    void writes_through_a_symbolic_link() {
        const QString target = dir.filePath(QStringLiteral("real.ini"));
        write_bytes(target, "[Zandrik]\nk=v\n");
        QVERIFY(QFile::link(target, path));
        QVERIFY(write_profile_string(QStringLiteral("Zandrik"), QStringLiteral("k"),
                                     QStringLiteral("w"), path));
        // Putting the new file at the link's own path would turn the link into a regular file and
        // leave the target with its old value. The link has to be followed first.
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(read_bytes(target), QByteArray("[Zandrik]\nk=w\n"));
    }

    void refuses_what_a_line_cannot_hold_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Written as it is, this value would add a second line "b=c", which later reads would take
        // for a key of its own.
        QTest::newRow("newline in value") << "k" << "a\nb=c";
        QTest::newRow("return in value") << "k" << "a\rb";
        // The line would become "k=x=v" and read back as key k with the value "x=v", since names
        // end at the first =.
        QTest::newRow("= in key") << "k=x" << "v";
        QTest::newRow("empty key") << "" << "v";
        // A line that begins with a bracket could be taken for a section header.
        QTest::newRow("key like a section") << "[k" << "v";
    }
    void refuses_what_a_line_cannot_hold() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        write_bytes(path, "[Zandrik]\nk=v\n");
        QVERIFY(!write_profile_string(QStringLiteral("Zandrik"), key, value, path));
        // A refusal must come before the file is touched, so the old bytes are still there in
        // full.
        QCOMPARE(read_bytes(path), QByteArray("[Zandrik]\nk=v\n"));
    }

    // A pipe with no writer would block a plain open forever; a device such
    // as /dev/zero would be read without end; a huge file would be held
    // whole at every key. None is read: reads give the defaults, writes
    // leave the file alone.
    void odd_files_are_neither_read_nor_replaced_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        QTest::newRow("fifo") << "fifo" << int(FileRead::NotRegular);
        QTest::newRow("/dev/zero") << "/dev/zero" << int(FileRead::NotRegular);
        QTest::newRow("directory") << "directory" << int(FileRead::NotRegular);
        QTest::newRow("one byte over the room") << "large" << int(FileRead::TooLarge);
        // The limit is inclusive: a file of exactly PROFILE_FILE_ROOM bytes is read and written as
        // usual, and the row above is one byte longer.
        QTest::newRow("exactly the room") << "full" << int(FileRead::Done);
    }
    void odd_files_are_neither_read_nor_replaced() {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        QString file = path;
        const QByteArray head = "[Zandrik]\nk=v\n";
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("/dev/zero")) {
            file = kind;
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            const qint64 size = PROFILE_FILE_ROOM + (kind == QLatin1String("large") ? 1 : 0);
            // The filler is one long comment line after the 14 bytes of the head, so it brings the
            // file to the wanted size and leaves k readable.
            write_bytes(path, head + QByteArray(size - head.size(), ';'));
        }
        QCOMPARE(int(check_profile_file(file)), expected);
        const QString value = get_profile_string(QStringLiteral("Zandrik"), QStringLiteral("k"),
                                                 QStringLiteral("default"), 2000, file);
        QCOMPARE(value, expected == int(FileRead::Done) ? QStringLiteral("v")
                                                        : QStringLiteral("default"));
        // The two are equal for /dev/zero alone, so no write is tried on the device.
        if (file != kind) {
            const QFileInfo before(file);
            const bool written = write_profile_string(QStringLiteral("Zandrik"),
                                                      QStringLiteral("k"), QStringLiteral("w"),
                                                      file);
            // The new line "k=w" is as long as the old one, so the full file stays within the
            // limit and its write succeeds.
            QCOMPARE(written, expected == int(FileRead::Done));
            if (!written)
                QCOMPARE(QFileInfo(file).size(), before.size());
        }
        // Needed for the directory row, which init() cannot clear. Otherwise the tests that follow
        // would find a directory where they want to write a file.
        QDir(path).removeRecursively();
        QFile::remove(path);
    }

    void unreadable_file_is_not_replaced() {
        // Permission bits do not stop root from reading, so the refusal could not be brought
        // about.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        write_bytes(path, "[Zandrik]\nk=v\n");
        // The file can be written but not read. A write must still be refused, since the other
        // lines that have to be kept are unknown.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QVERIFY(!write_profile_string(QStringLiteral("Zandrik"), QStringLiteral("k"),
                                      QStringLiteral("w"), path));
        // Reading must be allowed again before the comparison, as read_bytes() returns nothing for
        // a file it cannot open.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(read_bytes(path), QByteArray("[Zandrik]\nk=v\n"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profile_file.moc"

// The autostart entry: written whole with the program and the settings
// file quoted in Exec (the desktop's own validator accepts it), read back
// as on only while it starts this settings file, removed again, and a
// folder that cannot be made is a failure, not a silent success.
#include "config/autostart_entry.h"
#include "platform/profile_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;

namespace {

// A file that cannot be opened gives an empty string, so a missing entry shows up as a failed
// comparison in the caller.
QString read_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Returns what follows the first "Exec=" (five characters, hence mid(5)), still quoted and escaped
// as it stands in the file; a null string if there is no such line.
QString exec_line(const QString& text) {
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    return {};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the one without the suffix. Every test works in its own QTemporaryDir, so none writes to the
// user's real autostart folder.
class TestAutostartEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_folder_is_the_users_autostart_folder() {
        QTemporaryDir config;
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        // The variable belongs to the whole process, so it is set before the folder is asked for
        // and put back at the end for the tests that follow.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QCOMPARE(AutostartEntry::default_folder(), config.path() + QStringLiteral("/autostart"));
        QCOMPARE(AutostartEntry().path(),
                 config.path() + QStringLiteral("/autostart/zandrik.desktop"));
        qputenv("XDG_CONFIG_HOME", old);
    }

    void enable_writes_an_entry_and_disable_removes_it() {
        QTemporaryDir config;
        const QString folder = config.path() + QStringLiteral("/autostart");
        // QTemporaryDir makes only its own root, so the autostart folder below it does not exist
        // yet and enable() has to create it.
        AutostartEntry entry(folder, QStringLiteral("/usr/bin/zndrk32"),
                             QStringLiteral("/home/kim/.config/zandrik/zandrik.ini"));
        QVERIFY(!entry.enabled());
        QVERIFY(entry.enable()); // the folder is made
        QVERIFY(entry.enabled());
        const QString text = read_text(folder + QStringLiteral("/zandrik.desktop"));
        // The whole text is compared, so a change in the order, spelling or line ends of the keys
        // fails here, not just a wrong Exec line.
        QCOMPARE(text, QStringLiteral("[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=Zandrik\n"
                                      "Comment=Answer talk requests from the start of the session\n"
                                      "Exec=\"/usr/bin/zndrk32\" /i "
                                      "\"/home/kim/.config/zandrik/zandrik.ini\"\n"
                                      "Icon=zandrik\n"
                                      "Terminal=false\n"
                                      "X-GNOME-Autostart-enabled=true\n"));
        QVERIFY(entry.enable()); // again: the same entry, whole
        QCOMPARE(read_text(entry.path()), text);
        // Just one file may be in the folder: a temporary or backup file left behind by the second
        // enable() would show in this list.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("zandrik.desktop")});

        QVERIFY(entry.disable());
        QVERIFY(!QFile::exists(entry.path()));
        QVERIFY(!entry.enabled());
        QVERIFY(entry.disable()); // nothing left to remove is fine
    }

    // Each path is one Exec argument however it is spelled: the quoting is
    // the desktop entry rules', and reading it back gives the same paths.
    void the_paths_are_quoted_for_exec_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << QStringLiteral("/opt/zk/bin/zndrk32")
                               << QStringLiteral("\"/opt/zk/bin/zndrk32\"");
        QTest::newRow("blank") << QStringLiteral("/home/a b/zndrk32")
                               << QStringLiteral("\"/home/a b/zndrk32\"");
        // Two layers of escaping meet here. Inside quotes a double quote, dollar, backtick or
        // backslash gets a backslash before it, and the file format then doubles each backslash.
        // So $ becomes \$ and is stored as \\$.
        QTest::newRow("quote and dollar") << QStringLiteral("/x/\"$HOME\"/zndrk32")
                                          << QStringLiteral("\"/x/\\\\\"\\\\$HOME\\\\\"/zndrk32\"");
        // A backslash in the path becomes two by the quoting and four in the file; the backtick
        // gets two in front of it, like the dollar.
        QTest::newRow("backslash and backtick") << QStringLiteral("/x\\y/`z`")
                                                << QStringLiteral("\"/x\\\\\\\\y/\\\\`z\\\\`\"");
        // A single % would start a field code such as %u, which the launcher replaces, so it is
        // doubled.
        QTest::newRow("percent") << QStringLiteral("/x/100%u/zndrk32")
                                 << QStringLiteral("\"/x/100%%u/zndrk32\"");
        QTest::newRow("non-ASCII") << QStringLiteral("/home/jürgen/zndrk32")
                                   << QStringLiteral("\"/home/jürgen/zndrk32\"");
    }
    void the_paths_are_quoted_for_exec() {
        QFETCH(QString, path);
        QFETCH(QString, quoted);
        const QString settings_file = path + QStringLiteral(".ini");
        const QString exec = exec_line(AutostartEntry::entry_text(path, settings_file));
        // The settings path is the program path plus ".ini", so its quoted form is made by
        // dropping the closing quote and adding .ini" again: "/opt/zk/bin/zndrk32" gives
        // "/opt/zk/bin/zndrk32.ini".
        QCOMPARE(exec, quoted + QStringLiteral(" /i ") + quoted.chopped(1) + QStringLiteral(".ini\""));
        QCOMPARE(AutostartEntry::exec_arguments(exec),
                 std::optional<QStringList>({path, QStringLiteral("/i"), settings_file}));
        QTemporaryDir config;
        AutostartEntry entry(config.path(), path, settings_file);
        QVERIFY(entry.enable());
        QVERIFY(entry.enabled());
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // The skip comes after the quoting and read-back checks, so those still count on a machine
        // without the validator.
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (scripts/install-deps.sh)");
        QProcess validate;
        validate.start(validator, {entry.path()});
        QVERIFY(validate.waitForFinished(30000));
        const QByteArray said = validate.readAllStandardOutput() + validate.readAllStandardError();
        // A warning fails the row too: the validator must exit with 0 and print nothing on either
        // stream.
        QVERIFY2(validate.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
    }

    // The option is on only while the entry starts the settings file in
    // use: another file's entry, or one without "/i" for a file that is
    // not the default one, reads as off (and turning it on writes ours).
    void the_entry_is_on_only_for_its_settings_file_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("settings_file");
        QTest::addColumn<bool>("on");
        const QString home = QStringLiteral("/home/kim/.config/zandrik/");
        QTest::newRow("this file") << QStringLiteral("zndrk32 /i \"%1work.ini\"").arg(home)
                                   << home + QStringLiteral("work.ini") << true;
        QTest::newRow("another file") << QStringLiteral("zndrk32 /i \"%1home.ini\"").arg(home)
                                      << home + QStringLiteral("work.ini") << false;
        // Covers two things at once: the switch in upper case, and a name without a folder, which
        // is looked up in the profile directory.
        QTest::newRow("a bare name of its folder") << QStringLiteral("zndrk32 /I work.ini")
                                                   << QStringLiteral("PROFILE/work.ini") << true;
        QTest::newRow("no /i, the default file") << QStringLiteral("zndrk32")
                                                 << QStringLiteral("PROFILE/zandrik.ini") << true;
        QTest::newRow("no /i, another file") << QStringLiteral("zndrk32")
                                             << home + QStringLiteral("work.ini") << false;
        // The path after the quote is the right one, yet the entry reads as off because its Exec
        // line is malformed.
        QTest::newRow("an unclosed quote") << QStringLiteral("zndrk32 /i \"%1work.ini").arg(home)
                                           << home + QStringLiteral("work.ini") << false;
    }
    void the_entry_is_on_only_for_its_settings_file() {
        QFETCH(QString, exec);
        QFETCH(QString, settings_file);
        QFETCH(bool, on);
        QTemporaryDir config;
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        // PROFILE in a row is replaced here, after the variable is set, so the directory is worked
        // out under the same environment that the entry sees.
        settings_file.replace(QStringLiteral("PROFILE"), profile_directory());
        // The program here is /usr/bin/zndrk32 while the rows start plain zndrk32, so the rows
        // that read as on show that the settings file decides, not the program's path.
        AutostartEntry entry(config.path(), QStringLiteral("/usr/bin/zndrk32"), settings_file);
        QFile file(entry.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=" + exec.toUtf8() + "\n");
        // Closing flushes the text to disk before enabled() reads the file.
        file.close();
        QCOMPARE(entry.enabled(), on);
        QVERIFY(entry.enable());
        QVERIFY(entry.enabled());
        qputenv("XDG_CONFIG_HOME", old);
    }

    void an_entry_switched_off_by_hand_reads_as_off_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("hidden") << QStringLiteral("Hidden=true");
        QTest::newRow("gnome off") << QStringLiteral("X-GNOME-Autostart-enabled=false");
    }
    void an_entry_switched_off_by_hand_reads_as_off() {
        QFETCH(QString, line);
        QTemporaryDir config;
        AutostartEntry entry(config.path(), QStringLiteral("/usr/bin/zndrk32"));
        QFile file(entry.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The Exec line has no /i, as in the default-file row above, so the line added from the
        // row is what this test is about.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nExec=zndrk32\n").toUtf8() +
                   line.toUtf8() + "\n");
        file.close();
        QVERIFY(!entry.enabled());
        QVERIFY(entry.enable()); // turning it on writes ours over it
        QVERIFY(entry.enabled());
    }

    void an_entry_that_cannot_be_written_is_a_failure_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("folder_is_a_file");
        QTest::newRow("folder is a file") << QStringLiteral("/usr/bin/zndrk32") << true;
        // Written as it is, this path would break the Exec line in two and add a second Exec key,
        // so enable() must refuse it.
        QTest::newRow("line break in the path") << QStringLiteral("/tmp/x\nExec=evil") << false;
    }
    void an_entry_that_cannot_be_written_is_a_failure() {
        QFETCH(QString, program);
        QFETCH(bool, folder_is_a_file);
        QTemporaryDir config;
        const QString folder = config.path() + QStringLiteral("/autostart");
        if (folder_is_a_file) {
            // Opening for writing creates an empty regular file under the folder's name. It stays
            // after the block closes it, so the folder cannot be made.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        AutostartEntry entry(folder, program);
        QVERIFY(!entry.enable());
        QVERIFY(!entry.enabled());
        // Matters most for the line-break row, where the folder itself could be made: a refused
        // entry must leave no file behind.
        QVERIFY(!QFile::exists(folder + QStringLiteral("/zandrik.desktop")));
    }
};

QTEST_MAIN(TestAutostartEntry)
#include "test_autostart_entry.moc"

// The install steps through every path the user can take, with scripted
// dialogs over real files in a temporary folder.
#include "setup/installer.h"
#include "setup/setup_platform.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;
using zk::test::ScriptedDialogs;

namespace {

// A short write counts as a failure just like a failed open. The file is closed when the function
// returns, so the installer can read the complete content right after the call.
bool write_file(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The marker stands in for a missing or locked file, so such a file can never compare equal to an
// expected empty or real content, and a failed comparison prints the reason.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

const QFile::Permissions read_only = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
// Holds all bits of read_only plus the owner's write bit, so it serves both to set permissions and
// as the mask with which a copy is tested for being read-only.
const QFile::Permissions writable = read_only | QFile::WriteOwner;

} // namespace

class TestInstaller : public QObject {
    Q_OBJECT
private:
    // Made anew by init() for each test and each data row, so no installed file carries over from
    // one row to the next.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SetupPlatform> platform;

    QString path(const QString& name) const { return dir->filePath(name); }
    QString source(const QString& name) const { return path(QStringLiteral("source/") + name); }
    // The folder name must match the default directory set in init(); checks through this helper
    // look in the right place only when the install went there.
    QString installed(const QString& name) const {
        return path(QStringLiteral("zandrik/") + name);
    }

    // Runs the installer as one start of the program would.
    bool run_setup(ScriptedDialogs& dialogs) {
        // A new Installer for each call over the same platform object, so two calls behave like
        // two program starts on one machine. run_install() is not reached when choose_file_set()
        // returns false.
        Installer installer(*platform, dialogs);
        return installer.choose_file_set() && installer.run_install();
    }

private Q_SLOTS:
    // The folder "zandrik" is deliberately not created here: the installer has to make it, and
    // some tests check that it is absent or put a plain file in its place.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("source")));
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("system")));
        // Both file sets lie in the source folder, so the set that gets installed follows from the
        // installer's choice and not from which files happen to exist. The content names its file,
        // which lets a test notice swapped copies.
        for (const char* name :
             {"zndrk32", "zndrk32-desktop.so", "zndrk32.hlp", "zndrk16", "zndrk16.hlp"})
            QVERIFY(write_file(source(QString::fromUtf8(name)), QByteArray("content of ") + name));
        platform = std::make_unique<SetupPlatform>();
        // The source folder is the only place searched, so removing a file from it is enough to
        // make that file missing.
        platform->set_search_path({path(QStringLiteral("source"))});
        platform->set_default_directory(path(QStringLiteral("zandrik/")));
        platform->set_system_directory(path(QStringLiteral("system")));
    }
    // Qt Test calls this after a failed test too. The results of setPermissions are ignored
    // because in many tests some of these files do not exist.
    void cleanup() {
        // Read-only copies must not keep the folder from going.
        for (const char* name : {"zndrk32", "zndrk32.hlp"}) {
            QFile::setPermissions(installed(QString::fromUtf8(name)), writable);
            QFile::setPermissions(source(QString::fromUtf8(name)), writable);
        }
        platform.reset();
        dir.reset();
    }

    // The scripted dialogs record their numbers in order. In this class a failed run ends with 105
    // and a finished one with 108.
    void cancel_ends_failed() {
        ScriptedDialogs dialogs;
        dialogs.directory_answers << test::cancel;
        QVERIFY(!run_setup(dialogs));
        QCOMPARE(dialogs.shown, (QStringList{QStringLiteral("101"), QStringLiteral("105")}));
        // The target folder must not be made before the user has confirmed a directory.
        QVERIFY(!QFile::exists(path(QStringLiteral("zandrik"))));
    }

    // Only the last level of a path may be created: "no/such" does not exist, so "no/such/dir/" is
    // refused, while "zandrik/" below the existing temporary folder is accepted.
    void missing_parent_asks_again_with_default() {
        ScriptedDialogs dialogs;
        dialogs.directory_answers << test::enter(path(QStringLiteral("no/such/dir/")))
                                  << test::take_default;
        // True means try again. For a directory that cannot be made, this leads back to the
        // directory dialog, hence the second 101.
        dialogs.bad_directory_answers << [] { return true; };
        QVERIFY(run_setup(dialogs));
        QCOMPARE(dialogs.shown, (QStringList{QStringLiteral("101"), QStringLiteral("106"),
                                             QStringLiteral("101"), QStringLiteral("108")}));
        // Both times the dialog is offered the original default, not the text that was just
        // refused.
        QCOMPARE(dialogs.directory_defaults,
                 QStringList(2, path(QStringLiteral("zandrik/"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("no"))));
        QCOMPARE(read_file(installed(QStringLiteral("zndrk32"))), QByteArray("content of zndrk32"));
        QCOMPARE(read_file(installed(QStringLiteral("zndrk32.hlp"))),
                 QByteArray("content of zndrk32.hlp"));
    }

    // Same refusal without the slash at the end, but the false answer goes straight to the failure
    // dialog with no second question.
    void missing_parent_then_cancel_fails() {
        ScriptedDialogs dialogs;
        dialogs.directory_answers << test::enter(path(QStringLiteral("no/such/dir")));
        dialogs.bad_directory_answers << [] { return false; };
        QVERIFY(!run_setup(dialogs));
        QCOMPARE(dialogs.shown, (QStringList{QStringLiteral("101"), QStringLiteral("106"),
                                             QStringLiteral("105")}));
    }

    // The second run meets an existing folder and existing writable files. It must replace them
    // without asking, so both runs show the same two dialogs.
    void installs_twice_in_a_row() {
        for (int run = 0; run < 2; ++run) {
            ScriptedDialogs dialogs;
            dialogs.directory_answers << test::take_default;
            QVERIFY2(run_setup(dialogs), qPrintable(QString::number(run)));
            QCOMPARE(dialogs.shown, (QStringList{QStringLiteral("101"), QStringLiteral("108")}));
        }
        QCOMPARE(read_file(installed(QStringLiteral("zndrk32"))), QByteArray("content of zndrk32"));
        // The exact listing also proves that no 16-bit file and no leftover of the first run lies
        // in the folder.
        QCOMPARE(QDir(path(QStringLiteral("zandrik"))).entryList(QDir::Files),
                 (QStringList{QStringLiteral("zndrk32"), QStringLiteral("zndrk32-desktop.so"),
                              QStringLiteral("zndrk32.hlp")}));
    }

    void home_directory_and_backslash_in_text() {
        const QByteArray home = qgetenv("HOME");
        // With HOME at the temporary folder, "~/zandrik" leads to the same place that installed()
        // looks in.
        qputenv("HOME", QFile::encodeName(dir->path()));
        ScriptedDialogs dialogs;
        dialogs.directory_answers << test::enter(QStringLiteral("~/zandrik\\"));
        // The result is kept until HOME is restored, because a failing QVERIFY returns at once and
        // would leave the changed value to the tests that follow.
        const bool done = run_setup(dialogs);
        qputenv("HOME", home);
        QVERIFY(done);
        QVERIFY(QFile::exists(installed(QStringLiteral("zndrk32"))));
    }

    // A read-only copy from the first run cannot be created again: the
    // bad-directory dialog repeats until the copy is made writable, or the
    // user gives up.
    void second_run_over_read_only_copy_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("shown");
        // The first "ok" changes nothing, so the copy fails again and 106 comes a second time; the
        // second answer lifts the protection and the run finishes. 101 is not repeated, as the
        // directory itself is fine.
        QTest::newRow("retry after making it writable")
            << QStringList{QStringLiteral("ok"), QStringLiteral("make writable, ok")} << true
            << QStringList{QStringLiteral("101"), QStringLiteral("106"), QStringLiteral("106"),
                           QStringLiteral("108")};
        QTest::newRow("cancel") << QStringList{QStringLiteral("cancel")} << false
                                << QStringList{QStringLiteral("101"), QStringLiteral("106"),
                                               QStringLiteral("105")};
    }
    void second_run_over_read_only_copy() {
        QFETCH(QStringList, answers);
        QFETCH(bool, done);
        QFETCH(QStringList, shown);
        const QString program = installed(QStringLiteral("zndrk32"));
        // The copy takes over the permissions of its source, so protecting the source before the
        // first run is what yields a read-only installed file.
        QVERIFY(QFile::setPermissions(source(QStringLiteral("zndrk32")), read_only));
        ScriptedDialogs first;
        first.directory_answers << test::take_default;
        QVERIFY(run_setup(first));
        // The mask drops the extra bits Qt reports for the current user. The check guards the
        // premise of the test: with a writable copy, the second run would never show 106.
        QCOMPARE(QFile::permissions(program) & writable, read_only);

        // The source must be writable again before its content can be replaced. The new text then
        // tells whether the second run really overwrote the program.
        QVERIFY(QFile::setPermissions(source(QStringLiteral("zndrk32")), writable));
        QVERIFY(write_file(source(QStringLiteral("zndrk32")), "newer program"));
        ScriptedDialogs second;
        second.directory_answers << test::take_default;
        for (const QString& answer : answers) {
            // Captures by value, since the answer is called later, inside run_setup(), when the
            // loop variable is gone.
            second.bad_directory_answers << [answer, program] {
                if (answer.startsWith(QLatin1String("make writable")))
                    QFile::setPermissions(program, writable);
                return answer != QLatin1String("cancel");
            };
        }
        QCOMPARE(run_setup(second), done);
        QCOMPARE(second.shown, shown);
        // After a cancel the old program must still be whole, neither emptied nor partly
        // overwritten.
        QCOMPARE(read_file(program), done ? QByteArray("newer program")
                                          : QByteArray("content of zndrk32"));
    }

    // A plain file already holds the name of the target folder, so the folder cannot be made. The
    // run must report a bad directory and leave that file's content alone.
    void target_that_is_a_file_is_bad() {
        QVERIFY(write_file(path(QStringLiteral("zandrik")), "a file"));
        ScriptedDialogs dialogs;
        dialogs.directory_answers << test::take_default;
        dialogs.bad_directory_answers << [] { return false; };
        QVERIFY(!run_setup(dialogs));
        QCOMPARE(dialogs.shown, (QStringList{QStringLiteral("101"), QStringLiteral("106"),
                                             QStringLiteral("105")}));
        QCOMPARE(read_file(path(QStringLiteral("zandrik"))), QByteArray("a file"));
    }

    // Files copied before the missing one stay in place; nothing is rolled back. Dialog 107 names
    // the file and offers no retry, so 105 follows directly.
    void missing_help_keeps_program() {
        QVERIFY(QFile::remove(source(QStringLiteral("zndrk32.hlp"))));
        ScriptedDialogs dialogs;
        dialogs.directory_answers << test::take_default;
        QVERIFY(!run_setup(dialogs));
        QCOMPARE(dialogs.shown, (QStringList{QStringLiteral("101"),
                                             QStringLiteral("107 zndrk32.hlp"),
                                             QStringLiteral("105")}));
        QCOMPARE(read_file(installed(QStringLiteral("zndrk32"))), QByteArray("content of zndrk32"));
        QCOMPARE(read_file(installed(QStringLiteral("zndrk32-desktop.so"))),
                 QByteArray("content of zndrk32-desktop.so"));
        QVERIFY(!QFile::exists(installed(QStringLiteral("zndrk32.hlp"))));
    }

    void sixteen_bit_set_data() {
        QTest::addColumn<bool>("with_ctl3d");
        QTest::newRow("with ctl3d.dll") << true;
        QTest::newRow("without ctl3d.dll") << false;
    }
    // The DLL is optional: without it the run still finishes with 108 and shows no 107.
    void sixteen_bit_set() {
        QFETCH(bool, with_ctl3d);
        if (with_ctl3d)
            QVERIFY(write_file(source(QStringLiteral("ctl3d.dll")), "controls"));
        // Must come before choose_file_set(), which picks the file set from the platform's
        // version.
        platform->set_version(make_version(3, 10, 0x0600), 0);
        ScriptedDialogs dialogs;
        dialogs.directory_answers << test::take_default;
        // Built here and not through run_setup(), because the installer is questioned again after
        // the run.
        Installer installer(*platform, dialogs);
        QVERIFY(installer.choose_file_set());
        QVERIFY(installer.use_16bit_files());
        QVERIFY(installer.run_install());
        QCOMPARE(dialogs.shown, (QStringList{QStringLiteral("101"), QStringLiteral("108")}));
        // The DLL must not appear in the target folder; it belongs in the system folder, which the
        // next check looks at.
        QCOMPARE(QDir(path(QStringLiteral("zandrik"))).entryList(QDir::Files),
                 (QStringList{QStringLiteral("zndrk16"), QStringLiteral("zndrk16.hlp")}));
        QCOMPARE(QFile::exists(path(QStringLiteral("system/ctl3d.dll"))), with_ctl3d);
        // The reported folder is the system one when the DLL was installed there, otherwise the
        // target. Either comes without a slash at the end, although the default was given with
        // one.
        QCOMPARE(installer.install_dir(),
                 with_ctl3d ? path(QStringLiteral("system")) : path(QStringLiteral("zandrik")));
    }
};

// No GUI application is needed, as the dialogs are scripted.
QTEST_GUILESS_MAIN(TestInstaller)
#include "test_installer.moc"

// The installer's choice of file set from the platform's version.
#include "setup/file_set.h"
#include "setup/installer.h"
#include "setup/setup_platform.h"
#include "scripted_dialogs.h"

#include <QTest>

using namespace zk;

// The data columns hold their values in QVariant, so the type has to be declared to Qt. The macro
// must stand outside any namespace.
Q_DECLARE_METATYPE(zk::FileSet)

class TestFileSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With the high bit set, only major 4 is accepted, and the NT flag does not rescue the others.
    // With it clear, the NT flag or version 3.95 gives the 32-bit set, and the remaining rows give
    // the 16-bit one.
    void chooses_set_by_version_data() {
        QTest::addColumn<uint>("version");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<FileSet>("expected");
        // Both values go into the third argument of make_version, and or-ing them sets the high
        // bit without changing the rest.
        const uint dos5 = 0x0500;
        const uint high = 0x8000;
        QTest::newRow("3.10 (3.1)") << uint(make_version(3, 10, dos5)) << 0u << FileSet::bits16;
        QTest::newRow("3.11") << uint(make_version(3, 11, dos5)) << 0u << FileSet::bits16;
        QTest::newRow("3.10 with the NT flag")
            << uint(make_version(3, 10, dos5)) << uint(WF_WINNT) << FileSet::bits32;
        QTest::newRow("3.95 (95)") << uint(make_version(3, 95, 0x0700)) << 0u << FileSet::bits32;
        // The major number alone does not decide: the same 4.0 gives the 32-bit set once the high
        // bit is set.
        QTest::newRow("4.0 with the bit clear") << uint(make_version(4, 0, dos5)) << 0u
                                                << FileSet::bits16;
        QTest::newRow("high bit, major 4") << uint(make_version(4, 0, high | dos5)) << 0u
                                           << FileSet::bits32;
        QTest::newRow("high bit, major 4, NT flag")
            << uint(make_version(4, 10, high)) << uint(WF_WINNT) << FileSet::bits32;
        QTest::newRow("high bit, 3.10") << uint(make_version(3, 10, high | dos5)) << 0u
                                        << FileSet::refused;
        QTest::newRow("high bit, 3.10, NT flag")
            << uint(make_version(3, 10, high)) << uint(WF_WINNT) << FileSet::refused;
        QTest::newRow("high bit, major 5") << uint(make_version(5, 0, high)) << 0u
                                           << FileSet::refused;
    }
    void chooses_set_by_version() {
        QFETCH(uint, version);
        QFETCH(uint, flags);
        QFETCH(FileSet, expected);
        QCOMPARE(choose_file_set(version, flags), expected);

        // The installer reads the same choice from its platform layer; a
        // refused version shows the box and nothing else.
        SetupPlatform platform;
        // The version has to be set before the installer is asked to choose.
        platform.set_version(version, flags);
        test::ScriptedDialogs dialogs;
        Installer installer(platform, dialogs);
        QCOMPARE(installer.choose_file_set(), expected != FileSet::refused);
        // This is false for a refused version as well as for the 32-bit set, so it means something
        // only after choose_file_set() has returned true.
        QCOMPARE(installer.use_16bit_files(), expected == FileSet::bits16);
        QCOMPARE(dialogs.shown,
                 expected == FileSet::refused ? QStringList{QStringLiteral("refused")}
                                              : QStringList{});
    }

    void linux_reports_nt_form() {
        const SetupPlatform platform;
        // No version is set here, so this checks what the platform layer reports by itself.
        QCOMPARE(choose_file_set(platform.get_version(), platform.get_win_flags()),
                 FileSet::bits32);
        // The lists are compared in order. The 32-bit set has one file more, the desktop library.
        QCOMPARE(files_of_set(FileSet::bits32),
                 (QStringList{QStringLiteral("zndrk32"), QStringLiteral("zndrk32-desktop.so"),
                              QStringLiteral("zndrk32.hlp")}));
        QCOMPARE(files_of_set(FileSet::bits16),
                 (QStringList{QStringLiteral("zndrk16"), QStringLiteral("zndrk16.hlp")}));
    }
};

QTEST_GUILESS_MAIN(TestFileSet)
#include "test_file_set.moc"

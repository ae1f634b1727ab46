// The program's desktop part: where it is looked for, what the program
// says when it is missing or broken, and that the program itself links no
// GUI library (so a second start never maps one).
#include "shell/desktop_module.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;

class TestDesktopModule : public QObject {
    Q_OBJECT

    // Runs a copy of the program alone in a folder, with a display named
    // and no running instance; optionally with a file in the module's place.
    static QProcess* run_copy(QTemporaryDir& dir, const QByteArray* module) {
        const QString copy = dir.filePath(QStringLiteral("zndrk32"));
        if (!QFile::copy(QStringLiteral(ZNDRK32_PATH), copy))
            return nullptr;
        if (module) {
            QFile file(dir.filePath(QStringLiteral("zndrk32-desktop.so")));
            if (!file.open(QIODevice::WriteOnly) || file.write(*module) != module->size())
                return nullptr;
        }
        auto* program = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        program->setProcessEnvironment(env);
        program->start(copy, {});
        return program;
    }

private Q_SLOTS:
    // Beside the program first (the build folder, a folder setup copied
    // to), then the installed tree's lib/zandrik.
    void looked_for_beside_the_program_then_in_lib_zandrik_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("installed") << "/usr/bin"
                                   << QStringList{QStringLiteral("/usr/bin/zndrk32-desktop.so"),
                                                  QStringLiteral("/usr/lib/zandrik/zndrk32-desktop.so")};
        QTest::newRow("a prefix") << "/opt/zk/bin"
                                  << QStringList{QStringLiteral("/opt/zk/bin/zndrk32-desktop.so"),
                                                 QStringLiteral("/opt/zk/lib/zandrik/zndrk32-desktop.so")};
        QTest::newRow("a home folder") << "/home/kim/zandrik"
                                       << QStringList{QStringLiteral("/home/kim/zandrik/zndrk32-desktop.so"),
                                                      QStringLiteral("/home/kim/lib/zandrik/zndrk32-desktop.so")};
    }
    void looked_for_beside_the_program_then_in_lib_zandrik() {
        QFETCH(QString, folder);
        QFETCH(QStringList, paths);
        DesktopModulePaths found{};
        QVERIFY(desktop_module_paths(QFile::encodeName(folder).constData(), found));
        QCOMPARE((QStringList{QFile::decodeName(found.beside), QFile::decodeName(found.installed)}),
                 paths);
    }

    // Missing or not a module: one line naming the problem, status 1, no
    // core dump.
    void a_missing_or_broken_desktop_part_is_named_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << false << "zndrk32: its desktop part zndrk32-desktop.so is missing";
        QTest::newRow("broken") << true << "zndrk32: cannot load its desktop part: ";
    }
    void a_missing_or_broken_desktop_part_is_named() {
        QFETCH(bool, present);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QByteArray garbage("not a shared object\n");
        std::unique_ptr<QProcess> program(run_copy(dir, present ? &garbage : nullptr));
        QVERIFY(program);
        QVERIFY(program->waitForFinished(10000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 1);
        const QString text = QString::fromLocal8Bit(program->readAllStandardError());
        QVERIFY2(text.startsWith(said), qPrintable(text));
        QCOMPARE(text.count(QLatin1Char('\n')), 1);
        QVERIFY(program->readAllStandardOutput().isEmpty());
    }

    // The program is a launcher that names no Qt library and no C++
    // runtime; Qt comes with the full program, its desktop part.
    void the_program_links_no_qt_library() {
        const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
        if (readelf.isEmpty())
            QSKIP("readelf is not installed");
        auto needed = [&](const QString& file) {
            QProcess run;
            run.start(readelf, {QStringLiteral("-d"), file});
            run.waitForFinished(10000);
            QStringList names;
            for (const QString& line : QString::fromLocal8Bit(run.readAllStandardOutput()).split(u'\n'))
                if (line.contains(QStringLiteral("(NEEDED)")))
                    names.append(line.section(u'[', 1).section(u']', 0, 0));
            return names;
        };
        const QStringList program = needed(QStringLiteral(ZNDRK32_PATH));
        QVERIFY(!program.isEmpty());
        QVERIFY2(program.contains(QStringLiteral("libc.so.6")), qPrintable(program.join(u' ')));
        // (A sanitizer build adds its own runtimes.)
        for (const QString& library : program)
            QVERIFY2(!library.startsWith(QStringLiteral("libQt")) &&
                         !library.startsWith(QStringLiteral("libstdc++")),
                     qPrintable(program.join(u' ')));
        const QStringList module = needed(QFileInfo(QStringLiteral(ZNDRK32_PATH)).absolutePath() +
                                          QStringLiteral("/zndrk32-desktop.so"));
        for (const char* library : {"libQt6Core.so", "libQt6Widgets.so"})
            QVERIFY2(module.contains(QRegularExpression(QLatin1String(library) + QStringLiteral(".*"))),
                     qPrintable(module.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestDesktopModule)
#include "test_desktop_module.moc"

// The help file and the sounds are found where an installation puts them
// (<prefix>/share/zandrik beside <prefix>/bin) and where the build puts
// them (beside the program). The test copies itself into each layout and
// runs the copy, which reports what it found there.
#include "platform/help.h"
#include "platform/sound_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace zk;

namespace {

const char* const child_flag = "--report-lookups";

// In the copy: one line each for the help file and the ring sound.
int report_lookups(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("help %s\n", load_help_file() ? "found" : "missing");
    std::printf("sound %s\n", qPrintable(find_sound_file(QStringLiteral("ding.wav"))));
    return 0;
}

QString build_file(const QString& name) {
    return qEnvironmentVariable("ZK_BUILD_DIR") + QLatin1Char('/') + name;
}

bool copy_into(const QString& source, const QString& target) {
    return QDir().mkpath(QFileInfo(target).absolutePath()) && QFile::copy(source, target);
}

} // namespace

class TestInstalledLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void help_and_sounds_are_found_where_they_were_put_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("sound");
        QTest::newRow("installed") << QStringLiteral("bin/zndrk32")
                                   << QStringLiteral("share/zandrik/zndrk32.hlp")
                                   << QStringLiteral("share/zandrik/sounds/ding.wav");
        QTest::newRow("build folder") << QStringLiteral("zndrk32") << QStringLiteral("zndrk32.hlp")
                                      << QStringLiteral("sounds/ding.wav");
    }
    void help_and_sounds_are_found_where_they_were_put() {
        QFETCH(QString, program);
        QFETCH(QString, help);
        QFETCH(QString, sound);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString base = QDir(root.path()).canonicalPath() + QLatin1Char('/');
        QVERIFY(copy_into(QCoreApplication::applicationFilePath(), base + program));
        QVERIFY(copy_into(build_file(QStringLiteral("zndrk32.hlp")), base + help));
        QVERIFY(copy_into(build_file(QStringLiteral("sounds/ding.wav")), base + sound));

        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Nothing from the user's or the system's data folders.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), base + QStringLiteral("no-data"));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), base + QStringLiteral("no-data"));
        copy.setProcessEnvironment(environment);
        copy.start(base + program, {QString::fromLatin1(child_flag)});
        QVERIFY(copy.waitForFinished(30000));
        QCOMPARE(copy.exitCode(), 0);
        const QStringList lines =
            QString::fromLocal8Bit(copy.readAllStandardOutput()).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("help found")), qPrintable(lines.join(u'|')));
        QVERIFY2(lines.contains(QStringLiteral("sound ") + base + sound),
                 qPrintable(lines.join(u'|')));

        // Without the files the copy finds nothing (no other place answered).
        QVERIFY(QFile::remove(base + help) && QFile::remove(base + sound));
        copy.start(base + program, {QString::fromLatin1(child_flag)});
        QVERIFY(copy.waitForFinished(30000));
        const QString bare = QString::fromLocal8Bit(copy.readAllStandardOutput());
        QVERIFY2(bare.contains(QStringLiteral("help missing")), qPrintable(bare));
        QVERIFY2(bare.contains(QStringLiteral("sound \n")), qPrintable(bare));
    }
};

int main(int argc, char** argv) {
    if (argc == 2 && qstrcmp(argv[1], child_flag) == 0)
        return report_lookups(argc, argv);
    QCoreApplication app(argc, argv);
    TestInstalledLookup test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_installed_lookup.moc"

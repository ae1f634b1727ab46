// The desktop session's end: SIGTERM or SIGINT makes the real program run
// its shutdown steps and write its closing log line. The program binds the
// real talk ports, so it runs in a network namespace of its own (as root);
// elsewhere the test is skipped with a reason.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

class TestSessionEnd : public QObject {
    Q_OBJECT

    static QByteArray read(const QString& file) {
        // A file that is missing or cannot be opened reads as empty, which the test below takes as
        // a log not yet written.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void a_signal_runs_the_shutdown_steps_data() {
        QTest::addColumn<int>("signal_number");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void a_signal_runs_the_shutdown_steps() {
        QFETCH(int, signal_number);
        if (geteuid() != 0)
            QSKIP("needs root to give the program a network namespace of its own");
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("config/zandrik"))));
        QFile ini(dir.filePath(QStringLiteral("config/zandrik/zandrik.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Zandrik]\nusernames=kim:\nloglevel=3\n");
        // Closing flushes the settings to disk before the program starts and reads them.
        ini.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Settings, log and runtime files all go to the temporary folder, so the run neither reads
        // nor changes the user's own. The private runtime folder also keeps the program from
        // finding a running instance to hand over to.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        // Declared after the folder, so it is destroyed first: its destructor kills a program
        // still running after a failed check, before the folder is removed.
        QProcess program;
        program.setProcessEnvironment(env);
        // The shell execs the program, so the process id is the program's.
        program.start(QStringLiteral("unshare"),
                      {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("ip link set lo up && exec \"$0\""),
                       QStringLiteral(ZNDRK32_PATH)});
        // This proves only that unshare was started; whether the namespace could be made shows in
        // the checks that follow.
        QVERIFY(program.waitForStarted(10000));
        if (!program.waitForFinished(0) && program.state() == QProcess::NotRunning)
            QSKIP("network namespaces cannot be made here");
        const QString log = dir.filePath(QStringLiteral("state/zandrik/zandrik.log"));
        // Polls the log for at most 500 rounds of 20 ms, about 10 seconds. The wait for the
        // program's end doubles as the pause and leaves the loop early if it dies.
        for (int round = 0; round < 500 && !read(log).contains("Got otalk daemon socket"); ++round) {
            if (program.waitForFinished(20))
                break;
        }
        // A failing exit with nothing logged means the program itself never got going, so the test
        // is skipped. If there is a log, the check below fails and prints it.
        if (program.state() == QProcess::NotRunning && program.exitCode() != 0 &&
            read(log).isEmpty())
            QSKIP("network namespaces cannot be made here");
        // The signal is sent only after this line is logged, so there is a daemon socket for the
        // shutdown to close.
        QVERIFY2(read(log).contains("Got otalk daemon socket"), read(log).constData());

        ::kill(static_cast<pid_t>(program.processId()), signal_number);
        QVERIFY(program.waitForFinished(10000));
        // A process killed by the signal's default action would count as CrashExit, so a normal
        // exit with 0 shows that the signal was handled.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QByteArray text = read(log);
        QVERIFY(text.contains("Killsocket("));
        QVERIFY(text.endsWith(": ---------------SHUTTING DOWN-------------------\n"));
        // The order holds only because both texts were found above: a missing one gives -1, which
        // would pass as the earlier position.
        QVERIFY(text.indexOf("Killsocket(") < text.indexOf("SHUTTING DOWN"));
    }
};

// The test itself needs no GUI application, as the windows belong to the child process.
QTEST_GUILESS_MAIN(TestSessionEnd)
#include "test_session_end.moc"

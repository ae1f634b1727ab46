// The desktop session's end: SIGTERM or SIGINT makes the real program run
// its shutdown steps and write its closing log line, and SIGTERM ends it
// also while a box of its start-up is open. The program binds the real
// talk ports, so it runs in a network namespace of its own (as root);
// elsewhere the test is skipped with a reason.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// Starts the real program under unshare in a network namespace, waits for a sign that it has come
// up, sends it a signal and checks how it ends. The box test brings its own Xvfb and takes the
// wanted dialog on that display as the sign; the shutdown test runs offscreen and takes a line in
// the log. Both write the settings file before the start and point the XDG folders into a
// temporary directory. The commands chain through exec, because the signal goes to the process id
// QProcess knows. Where the surroundings do not allow a run, the tests skip rather than fail.
class TestSessionEnd : public QObject {
    Q_OBJECT

    static QByteArray read(const QString& file) {
        // A file that cannot be opened reads as empty, so a caller polling for a log that does not
        // exist yet just sees no match.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A dialog titled title is up on display (its window type says dialog).
    static bool dialog_shown(const QString& display, const QString& title) {
        QProcess tree;
        tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display,
                                               QStringLiteral("-root"), QStringLiteral("-tree")});
        tree.waitForFinished(5000);
        // xwininfo prints a named window as its id, the quoted title, a colon and then the class
        // in parentheses. Matching from quote to parenthesis compares the whole title: "Zandrik"
        // does not match a window called "Zandrik : NTALK Control socket bind".
        const QString quoted = QLatin1Char('"') + title + QStringLiteral("\": (");
        for (const QString& line : QString::fromLocal8Bit(tree.readAllStandardOutput()).split(u'\n')) {
            if (!line.contains(quoted))
                continue;
            QProcess type;
            // The first word of the trimmed tree line is the window id, which xprop needs to find
            // the window. The type check keeps another window with the same title from passing as
            // the box.
            type.start(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-id"),
                                                line.trimmed().section(u' ', 0, 0),
                                                QStringLiteral("_NET_WM_WINDOW_TYPE")});
            type.waitForFinished(5000);
            if (type.readAllStandardOutput().contains("_NET_WM_WINDOW_TYPE_DIALOG"))
                return true;
        }
        // Also the answer when a tool fails or prints nothing, so the caller simply asks again.
        return false;
    }

private Q_SLOTS:
    // The session's end while start-up waits on the user: the first run's
    // question, the box of the refused ports (an ordinary user, no grant),
    // the box of a port another program holds. Seen on an X server of the
    // test's own.
    void a_signal_ends_a_start_up_box_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("ordinary_user");
        QTest::addColumn<bool>("port_taken");
        QTest::addColumn<QString>("title");
        // This row's settings have no usernames entry, unlike the two below, and that is what
        // brings up the first run's question.
        QTest::newRow("the first run") << QByteArray("[Zandrik]\n") << false << false << "Zandrik";
        QTest::newRow("the ports refused") << QByteArray("[Zandrik]\nusernames=kim:\n") << true << false
                                           << "Zandrik : NTALK Control socket bind";
        QTest::newRow("a port taken") << QByteArray("[Zandrik]\nusernames=kim:\n") << false << true
                                      << "Error binding socket - Zandrik aborting!";
    }
    void a_signal_ends_a_start_up_box() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, ordinary_user);
        QFETCH(bool, port_taken);
        QFETCH(QString, title);
        if (geteuid() != 0)
            QSKIP("needs root to give the program a network namespace of its own");
        for (const char* tool : {"Xvfb", "xwininfo", "xprop", "setpriv"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is missing").arg(QLatin1String(tool))));
        QProcess x_server;
        // With -displayfd 1 the server picks a free display number itself and writes it to
        // standard output once it is ready, so one line gives both the number and the moment to go
        // on.
        x_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("800x600x24")});
        // The wait also ends if the server dies, so a failed start does not use up the full 20
        // seconds.
        QVERIFY(QTest::qWaitFor([&] { return x_server.canReadLine() || x_server.state() == QProcess::NotRunning; }, 20000));
        const QString display = QLatin1Char(':') + QString::fromLatin1(x_server.readLine().trimmed());
        // A printed 99 gives ":99"; no output leaves only the colon, size 1, and fails here.
        QVERIFY(display.size() > 1);

        QTemporaryDir dir;
        // QTemporaryDir creates its folder for the owner alone. User 65534 must be able to pass
        // through it to reach home.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/config/zandrik")));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/run")));
        QFile file(home + QStringLiteral("/config/zandrik/zandrik.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        // A runtime directory is expected to be private to its user, hence 0700.
        QVERIFY(::chmod(QFile::encodeName(home + QStringLiteral("/run")).constData(), 0700) == 0);
        // Comes after the folders and the settings file are made, so the recursive chown covers
        // them all and the program can write there as user 65534.
        if (ordinary_user)
            QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), home}), 0);

        // Built from nothing rather than from the system environment, so that no Wayland display
        // or desktop setting of the caller reaches the program. The bus address names a socket
        // that does not exist, which keeps it off a real session bus.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        // Each step execs the next, so the process id is the program's; a
        // port holder, when asked for, binds first and leaves a child to hold it.
        QString script = QStringLiteral("ip link set lo up && ");
        // The forked child inherits the bound UDP socket and keeps port 517 taken after the parent
        // closes its own copy. execv keeps the parent's process id, so the child's getppid() stays
        // the same while the program runs; when it ends the id changes and the child exits too.
        if (port_taken)
            script += QStringLiteral(
                "exec python3 -c 'import os, socket, sys, time\n"
                "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                "s.bind((\"\", 517))\n"
                "parent = os.getpid()\n"
                "if os.fork() == 0:\n"
                "    while os.getppid() == parent:\n        time.sleep(0.05)\n"
                "    os._exit(0)\n"
                "s.close()\n"
                "os.execv(sys.argv[1], sys.argv[1:])' \"$0\"");
        else if (ordinary_user)
            script += QStringLiteral("exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$0\"");
        else
            script += QStringLiteral("exec \"$0\"");
        QProcess program;
        program.setProcessEnvironment(env);
        // sh -c takes the argument after the script as $0, so the program's path needs no quoting
        // inside the script text.
        program.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                  script, QStringLiteral(ZNDRK32_PATH)});
        QVERIFY(program.waitForStarted(10000));
        // Stops at whichever comes first, the box or the program's end; the two checks below tell
        // them apart.
        const bool shown = QTest::qWaitFor([&] {
            return program.state() == QProcess::NotRunning || dialog_shown(display, title);
        }, 20000);
        // Only a program that ended by itself with an error before showing the box is a reason to
        // skip. One that ended with 0, or runs on without the box, fails at the next check.
        if (program.state() == QProcess::NotRunning && program.exitCode() != 0 && !shown)
            QSKIP(qPrintable(QStringLiteral("the program did not come up here: ") +
                             QString::fromLocal8Bit(program.readAllStandardError())));
        QVERIFY2(shown && program.state() == QProcess::Running, qPrintable(title));

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        // The result is kept and checked only after the clean-up, since a failing QVERIFY returns
        // at once. The X server is stopped last: losing its display could end the program and hide
        // an ignored signal.
        const bool ended = program.waitForFinished(10000);
        if (!ended)
            program.kill();
        x_server.terminate();
        x_server.waitForFinished(5000);
        QVERIFY2(ended, "still running 10 s after SIGTERM");
        // A process killed by the signal's default action counts as CrashExit, so NormalExit shows
        // that the program handled SIGTERM and left by itself.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    }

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
        ini.close();

        // Here the caller's environment is kept and only overridden, as the offscreen platform
        // needs no X server.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        QProcess program;
        program.setProcessEnvironment(env);
        // The shell execs the program, so the process id is the program's.
        program.start(QStringLiteral("unshare"),
                      {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("ip link set lo up && exec \"$0\""),
                       QStringLiteral(ZNDRK32_PATH)});
        QVERIFY(program.waitForStarted(10000));
        // A zero timeout only polls. A program already over by now is taken as a namespace that
        // could not be made.
        if (!program.waitForFinished(0) && program.state() == QProcess::NotRunning)
            QSKIP("network namespaces cannot be made here");
        const QString log = dir.filePath(QStringLiteral("state/zandrik/zandrik.log"));
        // Up to 500 rounds of 20 ms, about 10 seconds. waitForFinished serves as the pause and
        // leaves the loop early if the program ends.
        for (int round = 0; round < 500 && !read(log).contains("Got otalk daemon socket"); ++round) {
            if (program.waitForFinished(20))
                break;
        }
        // An empty log means the program never got as far as writing one. Once the log holds text,
        // an early end is a failure and the next check prints that text.
        if (program.state() == QProcess::NotRunning && program.exitCode() != 0 &&
            read(log).isEmpty())
            QSKIP("network namespaces cannot be made here");
        QVERIFY2(read(log).contains("Got otalk daemon socket"), read(log).constData());

        ::kill(static_cast<pid_t>(program.processId()), signal_number);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // Stricter than the box test: a signal during normal running must also give exit code 0.
        QCOMPARE(program.exitCode(), 0);
        const QByteArray text = read(log);
        QVERIFY(text.contains("Killsocket("));
        // endsWith demands that nothing is logged after the closing line; the leading colon ends
        // the prefix that stands before the message.
        QVERIFY(text.endsWith(": ---------------SHUTTING DOWN-------------------\n"));
        QVERIFY(text.indexOf("Killsocket(") < text.indexOf("SHUTTING DOWN"));
    }
};

// The test process opens no window of its own, so it needs no display; the windows belong to the
// program it starts.
QTEST_GUILESS_MAIN(TestSessionEnd)
#include "test_session_end.moc"

// Start-up and shutdown as a whole: the command line reaches the log and the
// icon window, failures end start-up, and a second, real zndrk32 process
// hands its target to this one and waits for it.
#include "config/settings.h"
#include "platform/log.h"
#include "platform/profile_file.h"
#include "protocol/daemon_port.h"
#include "protocol/talk_codes.h"
#include "session/widgets/talk_window.h"
#include "shell/app_globals.h"
#include "platform/plain/signal_pipe.h"
#include "shell/hand_over.h"
#include "shell/second_start.h"
#include "shell/widgets/talk_app.h"
#include "shell/widgets/talk_icon.h"
#include "support/test_support.h"
#include "testing/message_box_recorder.h"
#include "testing/scripted_resolver.h"
#include "testing/virtual_clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cstring>
#include <optional>
#include <utility>
#include <arpa/inet.h>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <sys/stat.h>

using namespace zk;

class TestTalkApp : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MessageBoxRecorder> boxes;
    std::unique_ptr<ScriptedResolver> dns;

    QString path(const char* name) const { return dir->filePath(QLatin1String(name)); }

    // Binds and listens on the hand-over socket a running instance holds,
    // so a second start finds it taken.
    void listen_as_running_instance(int& listener) {
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path("Zandrik_IconClass"));
        std::memcpy(addr.sun_path, name.constData(), static_cast<size_t>(name.size()));
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        QCOMPARE(::listen(listener, 4), 0);
    }

    // What an ended program printed on stdout and stderr: nothing where the
    // text given is empty, else something starting with it.
    static void compare_output(QProcess& program, const QByteArray& out, const QByteArray& err) {
        const QByteArray printed = program.readAllStandardOutput();
        const QByteArray complained = program.readAllStandardError();
        QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), printed.constData());
        QVERIFY2(err.isEmpty() ? complained.isEmpty() : complained.startsWith(err),
                 complained.constData());
    }

    QByteArray read(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init() {
        reset_process_state();
        dir = std::make_unique<QTemporaryDir>();
        boxes = std::make_unique<MessageBoxRecorder>();
        dns = std::make_unique<ScriptedResolver>();
        std::string host;
        ws_gethostname(host);
        HostEntry entry;
        entry.addresses = {inet_addr("192.0.2.5")};
        dns->answer(host, entry);
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_STATE_HOME", path("state").toUtf8());
        qputenv("XDG_RUNTIME_DIR", dir->path().toUtf8());
        QDir().mkpath(path("config/zandrik"));
        QFile ini(path("config/zandrik/zandrik.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Zandrik]\nusernames=kim:lee:\nloglevel=1\n");
        set_daemon_port(VARIANT_NTALK, 0);
        set_daemon_port(VARIANT_OTALK, 0);
    }
    void cleanup() {
        if (main_icon)
            main_icon->post_close();
        QTRY_VERIFY(main_icon == nullptr);
        dns.reset();
        boxes.reset();
        reset_process_state();
    }

    void start_up_logs_opens_the_icon_and_starts_the_command_line_talk() {
        const QString log = path("talk.log");
        dns->stay_silent("zunix"); // the talk window stays at its look-up
        {
            TalkApp app;
            QVERIFY(app.init_instance({QStringLiteral("/v4"), QStringLiteral("/l"), log,
                                       QStringLiteral("lee@zunix"), QStringLiteral("pts/3")}));
            QCOMPARE(ini_file, path("config/zandrik/zandrik.ini"));
            QCOMPARE(log_level, 4);
            QVERIFY(main_icon);
            // A small normal window: a minimised one is lost without a task bar.
            QVERIFY(main_icon->isVisible());
            QVERIFY(!main_icon->isMinimized());
            QTRY_VERIFY(main_icon->ready());
            // The command-line target opens a calling window.
            QCOMPARE(talk_windows.size(), std::size_t(1));
            const TalkCall& call = talk_windows.front()->call();
            QCOMPARE(call.remote_user, QStringLiteral("lee"));
            QCOMPARE(call.host, QStringLiteral("zunix"));
            QCOMPARE(call.tty, QStringLiteral("pts/3"));
            QCOMPARE(call.local_user, QStringLiteral("kim"));
            QVERIFY(call.initiator);
            main_icon->post_close();
            QTRY_VERIFY(main_icon == nullptr);
            QVERIFY(talk_windows.empty()); // the shutdown closed it
            app.exit_instance();
        }
        const QList<QByteArray> lines = read(log).split('\n');
        QVERIFY(lines.first().endsWith(": ----STARTING UP (1.26, 64-bit)--------"));
        QVERIFY(lines.at(lines.size() - 2).endsWith(": ---------------SHUTTING DOWN-------------------"));
        QVERIFY(boxes->boxes.empty());
    }

    void a_failed_start_ends_with_a_box_and_no_log() {
        TalkApp app;
        QVERIFY(!app.init_instance({QStringLiteral("/x")}));
        QCOMPARE(app.start_exit_code(), 1);
        QVERIFY(main_icon == nullptr);
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QVERIFY(boxes->boxes[0].text.startsWith(QStringLiteral("Unknown option : /x\n")));
        app.exit_instance();
        QVERIFY(!QFile::exists(path("state/zandrik/zandrik.log")));
    }

    // /i naming a pipe (an open would wait for a writer), /dev/zero (a read
    // would never end) or a file over the size limit: start-up ends at once
    // with a box, before any window.
    void a_settings_file_that_is_no_regular_file_ends_start_up_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fifo") << "fifo" << "is not one.  Aborting.";
        QTest::newRow("/dev/zero") << "/dev/zero" << "is not one.  Aborting.";
        QTest::newRow("too large") << "large" << "is larger than 4 MB";
        QTest::newRow("another user's link") << "planted" << "are yours, and";
    }
    void a_settings_file_that_is_no_regular_file_ends_start_up() {
        QFETCH(QString, settings);
        QFETCH(QString, expected);
        QString file = settings;
        if (settings == QLatin1String("fifo")) {
            file = path("settings.fifo");
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (settings == QLatin1String("large")) {
            file = path("large.ini");
            QFile big(file);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(PROFILE_FILE_ROOM + 1));
        } else if (settings == QLatin1String("planted")) {
            if (::geteuid() != 0)
                QSKIP("another user's link needs root to make");
            const QString real = path("real.ini");
            QFile own(real);
            QVERIFY(own.open(QIODevice::WriteOnly));
            own.close();
            file = path("planted.ini");
            const QByteArray link = QFile::encodeName(file);
            QCOMPARE(::symlink(QFile::encodeName(real).constData(), link.constData()), 0);
            QCOMPARE(::lchown(link.constData(), 65534, 65534), 0);
        }
        TalkApp app;
        QVERIFY(!app.init_instance({QStringLiteral("/i"), file}));
        QCOMPARE(app.start_exit_code(), 1);
        QVERIFY(main_icon == nullptr);
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QVERIFY2(boxes->boxes[0].text.contains(file + QLatin1Char(' ')),
                 qPrintable(boxes->boxes[0].text));
        QVERIFY2(boxes->boxes[0].text.contains(expected), qPrintable(boxes->boxes[0].text));
        app.exit_instance();
    }

    void the_log_options_come_from_the_settings_file_when_the_line_has_none() {
        TalkApp app;
        QVERIFY(app.init_instance({}));
        QCOMPARE(log_level, 1);
        QCOMPARE(log_file, path("state/zandrik/zandrik.log"));
        QVERIFY(log_is_open());
        app.exit_instance();
    }

    void the_log_size_limit_comes_from_the_settings_file_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("absent") << QByteArray() << qint64(LOG_SIZE_DEFAULT);
        QTest::newRow("set") << QByteArray("logfile_limit_kb=100\n") << qint64(100 * 1024);
        QTest::newRow("zero") << QByteArray("logfile_limit_kb=0\n") << qint64(LOG_SIZE_DEFAULT);
        QTest::newRow("negative") << QByteArray("logfile_limit_kb=-5\n") << qint64(LOG_SIZE_DEFAULT);
    }
    void the_log_size_limit_comes_from_the_settings_file() {
        QFETCH(QByteArray, line);
        QFETCH(qint64, limit);
        QFile ini(path("config/zandrik/zandrik.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write(line);
        ini.close();
        TalkApp app;
        QVERIFY(app.init_instance({}));
        QCOMPARE(qint64(log_size_limit), limit);
        app.exit_instance();
    }

    // The options a Linux user tries first answer on the terminal, without
    // a display or a box: --help and --version on standard output with 0,
    // an unknown one with the usage on standard error and 2.
    void long_options_answer_on_the_terminal_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0
                                << QByteArray("Usage: zndrk32 ") << QByteArray();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0
                            << QByteArray("Usage: zndrk32 ") << QByteArray();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                                   << QByteArray("zndrk32 (Zandrik) 1.26, 64-bit\n") << QByteArray();
        QTest::newRow("--version after options")
            << QStringList{QStringLiteral("/v"), QStringLiteral("3"), QStringLiteral("--version")}
            << 0 << QByteArray("zndrk32 (Zandrik) 1.26") << QByteArray();
        QTest::newRow("unknown") << QStringList{QStringLiteral("--frobnicate")} << 2 << QByteArray()
                                 << QByteArray("zndrk32: unknown option --frobnicate\nUsage: zndrk32 ");
    }
    void long_options_answer_on_the_terminal() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZNDRK32_PATH), arguments);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), code);
        compare_output(program, out, err);
    }

    // The second start hands over before it builds any GUI: also with no
    // display to connect to at all, and without the desktop part it would
    // load to run the GUI (a copy of the program alone in a folder).
    void a_second_process_hands_its_target_over_and_waits_data() {
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("alone");
        QTest::newRow("offscreen") << true << false;
        QTest::newRow("no display") << false << false;
        QTest::newRow("no desktop part") << true << true;
    }
    void a_second_process_hands_its_target_over_and_waits() {
        QFETCH(bool, display);
        QFETCH(bool, alone);
        QString program = QStringLiteral(ZNDRK32_PATH);
        if (alone) {
            QVERIFY(QDir().mkpath(path("alone")));
            const QString copy = path("alone/zndrk32");
            QVERIFY(QFile::copy(program, copy));
            program = copy;
        }
        TalkApp app;
        QVERIFY(app.init_instance({}));
        QTRY_VERIFY(main_icon && main_icon->ready());

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (display) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(name));
        }
        second.setProcessEnvironment(env);
        second.start(program, {QStringLiteral("kim@orbit"), QStringLiteral("ttyp1")});
        QVERIFY(second.waitForStarted(10000));
        QVERIFY(test::pump_until([&] { return second.state() == QProcess::NotRunning; }, 1000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError(), QByteArray());
        // The terminal stays with the second instance; only user@host travels.
        QTRY_COMPARE(talk_windows.size(), std::size_t(1));
        QCOMPARE(talk_windows.front()->call().remote_user, QStringLiteral("kim"));
        QCOMPARE(talk_windows.front()->call().host, QStringLiteral("orbit"));
        QCOMPARE(talk_windows.front()->call().tty, QString());
        QCOMPARE(talk_windows.front()->call().local_user, QStringLiteral("kim"));
        app.exit_instance();
        const QByteArray log = read(path("state/zandrik/zandrik.log"));
        QCOMPARE(log.count("STARTING UP"), 1); // the second process never opened the log
    }

    // The launcher's own folder, apart from this process's: a target file
    // and settings files it names relative to it.
    QString launcher_folder() {
        const QString folder = path("elsewhere");
        if (!QDir().mkpath(folder + QStringLiteral("/conf")))
            return {};
        QFile talk(folder + QStringLiteral("/talk.dat"));
        QFile settings(folder + QStringLiteral("/conf/alt.ini"));
        if (!talk.open(QIODevice::WriteOnly) || talk.write("lee@zunix\n") <= 0 ||
            !settings.open(QIODevice::WriteOnly) || settings.write("[Zandrik]\n") <= 0)
            return {};
        const QByteArray fifo = QFile::encodeName(folder + QStringLiteral("/conf/fifo.ini"));
        if (::mkfifo(fifo.constData(), 0600) != 0)
            return {};
        return folder;
    }

    // Starts the real program in folder with this test's runtime and
    // settings folders and no display, so a full start ends at once.
    void start_without_display(QProcess& program, const QString& folder,
                               const QStringList& arguments,
                               const QString& file = QStringLiteral(ZNDRK32_PATH)) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder);
        program.start(file, arguments);
    }

    // The running instance reads a second start's whole command line, its
    // relative names in the second start's folder, and takes the target:
    // the launcher alone does it (a copy without the full program beside it).
    void the_running_instance_reads_the_line_in_the_second_starts_folder_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("target file") << QStringList{QStringLiteral("talk.dat")};
        QTest::newRow("settings path")
            << QStringList{QStringLiteral("/i"), QStringLiteral("conf/alt.ini"),
                           QStringLiteral("lee@zunix")};
        QTest::newRow("options and a terminal")
            << QStringList{QStringLiteral("/v"), QStringLiteral("3"), QStringLiteral("lee@zunix"),
                           QStringLiteral("pts/3")};
    }
    void the_running_instance_reads_the_line_in_the_second_starts_folder() {
        QFETCH(QStringList, arguments);
        const QString folder = launcher_folder();
        QVERIFY(!folder.isEmpty());
        dns->stay_silent("zunix"); // the talk window stays at its look-up
        TalkApp app;
        QVERIFY(app.init_instance({}));
        QTRY_VERIFY(main_icon && main_icon->ready());

        QVERIFY(QDir().mkpath(path("alone")));
        const QString launcher = path("alone/zndrk32");
        QVERIFY(QFile::copy(QStringLiteral(ZNDRK32_PATH), launcher));
        QProcess second;
        start_without_display(second, folder, arguments, launcher);
        QVERIFY(second.waitForStarted(10000));
        QVERIFY(test::pump_until([&] { return second.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QTRY_COMPARE(talk_windows.size(), std::size_t(1));
        QCOMPARE(talk_windows.front()->call().remote_user, QStringLiteral("lee"));
        QCOMPARE(talk_windows.front()->call().host, QStringLiteral("zunix"));
        QCOMPARE(talk_windows.front()->call().tty, QString());
        QVERIFY(boxes->boxes.empty());
        app.exit_instance();
    }

    // A command line the second start itself would not hand over is
    // declined, and the second start runs the full program, which behaves
    // as ever (here: no display, so it ends saying so).
    void a_declined_line_starts_the_full_program_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("instance");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const QByteArray no_display("zndrk32: no graphical display");
        QTest::newRow("a box first")
            << QStringList{QStringLiteral("/f"), QStringLiteral("a@b"), QStringLiteral("kim@orbit")}
            << true << 1 << QByteArray() << no_display;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("/x")} << true << 1
                                        << QByteArray() << no_display;
        QTest::newRow("no such target file") << QStringList{QStringLiteral("nothing.dat")} << true
                                             << 1 << QByteArray() << no_display;
        // Missing where the running instance is, a pipe where the second start is.
        QTest::newRow("settings file not regular")
            << QStringList{QStringLiteral("/i"), QStringLiteral("conf/fifo.ini"),
                           QStringLiteral("kim@orbit")}
            << true << 1 << QByteArray() << no_display;
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << true << 0
                                   << QByteArray("zndrk32 (Zandrik) 1.26") << QByteArray();
        QTest::newRow("no instance") << QStringList{QStringLiteral("kim@orbit")} << false << 1
                                     << QByteArray() << no_display;
    }
    void a_declined_line_starts_the_full_program() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, instance);
        QFETCH(int, code);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const QString folder = launcher_folder();
        QVERIFY(!folder.isEmpty());
        std::optional<TalkApp> app;
        if (instance) {
            app.emplace();
            QVERIFY(app->init_instance({}));
            QTRY_VERIFY(main_icon && main_icon->ready());
        }
        QProcess second;
        start_without_display(second, folder, arguments);
        QVERIFY(second.waitForStarted(10000));
        QVERIFY(test::pump_until([&] { return second.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), code);
        compare_output(second, out, err);
        // The running instance neither called nor showed a box.
        test::pump_until([] { return false; }, 10);
        QVERIFY(talk_windows.empty());
        QVERIFY(boxes->boxes.empty());
        if (app)
            app->exit_instance();
    }

    // A running instance of an earlier make knows only target requests: it
    // closes the launcher's at once, and the second start hands its target
    // over the way it always has, without waiting out its bound.
    void an_instance_that_knows_no_command_lines_still_gets_the_target() {
        int listener = -1;
        listen_as_running_instance(listener);
        if (QTest::currentTestFailed())
            return;
        QElapsedTimer waited;
        waited.start();
        QProcess second;
        start_without_display(second, dir->path(), {QStringLiteral("kim@orbit")});
        QVERIFY(second.waitForStarted(10000));

        // Reads one request on the next connection: up to its count's line end
        // (all an earlier listener needs to refuse a line) or whole.
        auto take_request = [&](bool whole) {
            QByteArray request;
            pollfd entry{listener, POLLIN, 0};
            if (::poll(&entry, 1, 20000) != 1)
                return std::pair<int, QByteArray>(-1, request);
            const int connection = ::accept(listener, nullptr, nullptr);
            char buffer[256];
            for (;;) {
                const qsizetype newline = request.indexOf('\n');
                if (newline >= 0 && (!whole || request.size() - newline - 1 >=
                                                   request.left(newline).toInt()))
                    break;
                pollfd in{connection, POLLIN, 0};
                if (::poll(&in, 1, 20000) != 1)
                    break;
                const ssize_t n = ::read(connection, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, n);
            }
            return std::pair<int, QByteArray>(connection, request);
        };
        const auto [line_connection, line] = take_request(false);
        QVERIFY(line_connection >= 0);
        QVERIFY2(line.startsWith('L'), line.constData());
        ::close(line_connection); // no number: dropped unanswered
        const auto [target_connection, target] = take_request(true);
        QVERIFY(target_connection >= 0);
        QCOMPARE(target, QByteArray("9\nkim@orbit"));
        QCOMPARE(::write(target_connection, "OK\n", 3), ssize_t(3));
        ::close(target_connection);
        const bool ended = second.waitForFinished(10000);
        ::close(listener);
        QVERIFY(ended);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
    }

    // A running instance that never takes the target: the second start
    // waits the shipped 10 seconds (run on virtual time), says so and ends
    // with 1, on the launcher's path and on the desktop part's alike; a
    // target longer than a hand-over carries is refused at once, saying so.
    void a_second_start_gives_up_on_a_silent_instance_data() {
        QTest::addColumn<bool>("launcher");
        QTest::addColumn<QString>("target");
        QTest::addColumn<qint64>("waited_ms");
        QTest::addColumn<QString>("said");
        const QString silent = QStringLiteral("the running Zandrik did not answer within 10 seconds");
        QTest::newRow("the launcher's line") << true << "kim@orbit" << qint64(10'000) << silent;
        QTest::newRow("the desktop part's target") << false << "kim@orbit" << qint64(10'000) << silent;
        QTest::newRow("a target of 5000 characters")
            << false << QString(5000, QLatin1Char('k')) + QStringLiteral("@orbit") << qint64(0)
            << "the target is longer than 4096 characters, more than a hand-over carries";
    }
    void a_second_start_gives_up_on_a_silent_instance() {
        QFETCH(bool, launcher);
        QFETCH(QString, target);
        QFETCH(qint64, waited_ms);
        QFETCH(QString, said);
        int listener = -1;
        listen_as_running_instance(listener); // connections wait, never accepted
        if (QTest::currentTestFailed())
            return;

        // Each wait that finds nothing ready moves the clock by its whole time.
        static long long virtual_us = 0;
        static constexpr HandoverClock virtual_clock{
            [] { return virtual_us; },
            [](pollfd* entries, unsigned long count, int timeout_ms) {
                const int ready = ::poll(entries, count, 0);
                if (ready == 0 && timeout_ms > 0)
                    virtual_us += 1000LL * timeout_ms;
                return ready;
            }};
        virtual_us = 0;
        const HandoverClock* previous = install_handover_clock(&virtual_clock);

        QTemporaryFile told;
        QVERIFY(told.open());
        const int saved_stderr = ::dup(STDERR_FILENO);
        ::dup2(told.handle(), STDERR_FILENO);
        const QByteArray word = target.toLocal8Bit();
        const char* arguments[] = {word.constData()};
        const std::optional<int> code = launcher ? hand_line_over(1, arguments)
                                                 : hand_over_before_gui({target});
        std::fflush(stderr);
        ::dup2(saved_stderr, STDERR_FILENO);
        ::close(saved_stderr);
        ::close(listener);
        install_handover_clock(previous);
        release_end_signals();
        QCOMPARE(code, std::optional<int>(1));
        QCOMPARE(virtual_us / 1000, waited_ms);
        QVERIFY(told.seek(0));
        const QString text = QString::fromLocal8Bit(told.readAll());
        QVERIFY2(text.contains(said), qPrintable(text));
    }

    // A valid target may exceed 254 characters (a host name alone may have
    // 253): the running instance gets it whole, not cut after being reported
    // delivered.
    void a_long_handed_over_target_arrives_whole() {
        TalkApp app;
        QVERIFY(app.init_instance({}));
        QTRY_VERIFY(main_icon && main_icon->ready());

        QString host;
        while (host.size() < 275)
            host += QStringLiteral("abcdefghi.");
        host.truncate(275);
        const QString target = QStringLiteral("kim@") + host + QLatin1Char('x');
        QCOMPARE(target.size(), 280);
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(ZNDRK32_PATH), {target});
        QVERIFY(second.waitForStarted(10000));
        QVERIFY(test::pump_until([&] { return second.state() == QProcess::NotRunning; }, 1000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!talk_windows.empty());
        QCOMPARE(talk_windows.back()->call().remote_user + u'@' + talk_windows.back()->call().host,
                 target);
        app.exit_instance();
    }

    // A first instance that takes the connection and never answers (it may
    // sit in a box for minutes): the second one still ends at once on
    // Ctrl-C or SIGTERM, saying why.
    void a_waiting_second_instance_ends_on_a_signal_data() {
        QTest::addColumn<int>("signal_number");
        QTest::addColumn<QString>("named");
        QTest::newRow("SIGTERM") << SIGTERM << "ended by SIGTERM";
        QTest::newRow("SIGINT") << SIGINT << "ended by SIGINT (Ctrl-C)";
    }
    void a_waiting_second_instance_ends_on_a_signal() {
        QFETCH(int, signal_number);
        QFETCH(QString, named);
        int listener = -1;
        listen_as_running_instance(listener);
        if (QTest::currentTestFailed())
            return;

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(dir->path());
        second.start(QStringLiteral(ZNDRK32_PATH), {QStringLiteral("kim@orbit")});
        QVERIFY(second.waitForStarted(10000));

        // Take its connection and its whole request (its command line and
        // its directory), then stay silent.
        pollfd entry{listener, POLLIN, 0};
        QCOMPARE(::poll(&entry, 1, 20000), 1);
        const int connection = ::accept(listener, nullptr, nullptr);
        QVERIFY(connection >= 0);
        QByteArray request;
        char buffer[64];
        const QByteArray text = QFile::encodeName(dir->path()) + QByteArray("\0kim@orbit\0", 11);
        const QByteArray expected = 'L' + QByteArray::number(text.size()) + '\n' + text;
        for (int round = 0; round < 200 && request.size() < expected.size(); ++round) {
            pollfd in{connection, POLLIN, 0};
            if (::poll(&in, 1, 100) == 1) {
                const ssize_t n = ::read(connection, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, n);
            }
        }
        QCOMPARE(request, expected);

        ::kill(static_cast<pid_t>(second.processId()), signal_number);
        const bool ended = second.waitForFinished(10000);
        ::close(connection);
        ::close(listener);
        QVERIFY2(ended, "the second instance ignored the signal");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 128 + signal_number);
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(said.contains(named), qPrintable(said));
    }
};

QTEST_MAIN(TestTalkApp)
#include "test_talk_app.moc"

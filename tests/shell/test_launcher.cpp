// The launcher zndrk32 as a user meets it: it answers --help and --version
// itself (the desktop part need not even be there), and a program given
// the port capability binds both talk ports and then holds no capability
// at all while its desktop part runs.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts copies of the built program in temporary folders and checks them from outside, through
// exit status, output streams, the log file and /proc. The free functions serve the test slots:
// copy_program fills the folder, while status_field and udp_ports look into a live process. Each
// slot makes its own folder, environment and process, so the slots can run in any order. The
// capability slot drops to the user id below, needs root, and skips where its tools or network
// namespaces are not to be had.
constexpr uid_t NOBODY = 65534;

// A file that cannot be opened reads as empty, which lets a caller poll a log that has not been
// created yet.
QByteArray read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A field of /proc/<pid>/status ("CapEff" gives its hex value).
QString status_field(qint64 pid, const char* name) {
    const QByteArray status = read(QStringLiteral("/proc/%1/status").arg(pid));
    // The colon belongs to the match, so a name that is only the beginning of a longer field name
    // finds nothing.
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(QByteArray(name) + ':'))
            return QString::fromLatin1(line.mid(static_cast<qsizetype>(std::strlen(name)) + 1).trimmed());
    // No such field and no such process look the same here, and toULongLong() turns both into 0.
    return {};
}

// The local UDP ports bound in the network namespace of process pid.
QList<int> udp_ports(qint64 pid) {
    QList<int> ports;
    const QList<QByteArray> lines = read(QStringLiteral("/proc/%1/net/udp").arg(pid)).split('\n');
    // Row 0 is the table's heading.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // simplified() removes the padding, so field 1 is the local address and port in hex:
        // 00000000:0205 gives 0205, which is port 517.
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        // The text after the last newline splits into a single empty field, and at(1) would be out
        // of range there.
        if (fields.size() > 1)
            ports.append(QString::fromLatin1(fields.at(1)).section(QLatin1Char(':'), 1).toInt(nullptr, 16));
    }
    return ports;
}

// A copy of the program and its desktop part in a folder of its own.
bool copy_program(const QString& folder, bool with_desktop_part) {
    const QString built = QStringLiteral(ZNDRK32_PATH);
    if (!QFile::copy(built, folder + QStringLiteral("/zndrk32")))
        return false;
    // QFile::copy does not overwrite, so the folder must not hold either file yet.
    return !with_desktop_part ||
           QFile::copy(QFileInfo(built).absolutePath() + QStringLiteral("/zndrk32-desktop.so"),
                       folder + QStringLiteral("/zndrk32-desktop.so"));
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Answered by the launcher alone: the copy has no desktop part beside it.
    void long_options_are_answered_without_the_desktop_part_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The width comes from the test's own pointers (8 bytes give 64-bit), so test and program
        // must be built for the same width.
        const QString version = QStringLiteral("zndrk32 (Zandrik) 1.26, %1-bit\n").arg(sizeof(void*) * 8);
        QTest::newRow("--version") << "--version" << 0 << version << "";
        QTest::newRow("--help") << "--help" << 0 << "Usage: zndrk32 " << "";
        QTest::newRow("-h") << "-h" << 0 << "Usage: zndrk32 " << "";
        // An unknown option ends with 2 and puts the usage text on the error stream, after the
        // line that names the option.
        QTest::newRow("unknown") << "--frobnicate" << 2 << ""
                                 << "zndrk32: unknown option --frobnicate\nUsage: zndrk32 ";
    }
    void long_options_are_answered_without_the_desktop_part() {
        QFETCH(QString, option);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir dir;
        QVERIFY(copy_program(dir.path(), false));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        program.setProcessEnvironment(env);
        // The option comes after /v 3, so it has to be recognised behind other arguments and not
        // just in first place.
        program.start(dir.filePath(QStringLiteral("zndrk32")), {QStringLiteral("/v"), QStringLiteral("3"), option});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), status);
        const QString said_out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString said_err = QString::fromLocal8Bit(program.readAllStandardError());
        // An expected text is compared as a beginning only, so the rest of the help can change
        // freely; where none is expected the stream must be silent.
        QVERIFY2(out.isEmpty() ? said_out.isEmpty() : said_out.startsWith(out), qPrintable(said_out));
        QVERIFY2(err.isEmpty() ? said_err.isEmpty() : said_err.startsWith(err), qPrintable(said_err));
    }

    // Without XDG_RUNTIME_DIR, a home folder for the hand-over that others
    // may enter: the start says so and ends with 1, not as a second,
    // unreachable instance.
    void a_hand_over_folder_open_to_others_ends_the_start() {
        QTemporaryDir dir;
        QVERIFY(copy_program(dir.path(), false));
        const QString folder = dir.filePath(QStringLiteral(".zandrik-") + QSysInfo::machineHostName());
        QVERIFY(QDir().mkdir(folder));
        // Qt's permission flags are hex digits for owner, user, group and other, so 0x7777 gives
        // mode 0777. Setting it after mkdir keeps the umask from taking bits away.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The copied session environment usually has this variable, and with it the folder under
        // HOME would not be put to the test.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("HOME"), dir.path());
        program.setProcessEnvironment(env);
        program.start(dir.filePath(QStringLiteral("zndrk32")), {QStringLiteral("kim@orbit")});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        // A missing desktop part also ends with status 1, so it is the messages that show which
        // refusal this was.
        QVERIFY2(said.contains(folder + QStringLiteral(" is open to other users")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("zndrk32: cannot hand over to a running Zandrik")),
                 qPrintable(said));
    }

    // The installed way: cap_net_bind_service on the file, an ordinary
    // user. Once up, both talk ports are bound and the process holds no
    // capability (a permitted one kept would let loaded code raise it).
    void the_port_capability_is_gone_once_the_ports_are_bound() {
        if (geteuid() != 0)
            QSKIP("needs root: to set the capability on a copy and give it a network of its own");
        const QString setcap = QStandardPaths::findExecutable(QStringLiteral("setcap"),
                                                              {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setcap.isEmpty() || setpriv.isEmpty())
            QSKIP("setcap (libcap2-bin) or setpriv is missing");
        QTemporaryDir dir;
        // QTemporaryDir makes its folder for the owner alone; the ordinary user must be able to
        // pass through it to start the copy.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(copy_program(dir.path(), true));
        // The capability is an attribute of this one file, so it is set after copying.
        QCOMPARE(QProcess::execute(setcap, {QStringLiteral("cap_net_bind_service=+ep"),
                                            dir.filePath(QStringLiteral("zndrk32"))}),
                 0);
        // The ordinary user's own folders.
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/config/zandrik")));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/run")));
        QFile ini(home + QStringLiteral("/config/zandrik/zandrik.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Zandrik]\nusernames=kim:\nloglevel=3\n");
        ini.close();
        // Done once everything under home exists, because root created it all and the program must
        // write there as user 65534.
        QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), home}), 0);
        // The runtime folder must belong to its user alone; mkpath left its mode to the umask.
        QVERIFY(::chmod(QFile::encodeName(home + QStringLiteral("/run")).constData(), 0700) == 0);

        // Built up from nothing so that root's own session does not leak in; PATH is passed on
        // because unshare, sh and ip are found through it.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        QProcess program;
        program.setProcessEnvironment(env);
        // Each step execs the next, so the process id is the program's.
        program.start(QStringLiteral("unshare"),
                      {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("ip link set lo up && exec \"$0\" --reuid=%1 --regid=%1 "
                                      "--clear-groups \"$1\"").arg(NOBODY),
                       setpriv, dir.filePath(QStringLiteral("zndrk32"))});
        QVERIFY(program.waitForStarted(10000));
        const QString log = home + QStringLiteral("/state/zandrik/zandrik.log");
        // Up to 500 rounds of 20 ms, about 10 seconds. waitForFinished serves as the pause and
        // ends the wait early if the program exits.
        for (int round = 0; round < 500 && !read(log).contains("Got otalk daemon socket"); ++round)
            if (program.waitForFinished(20))
                break;
        // An exit without any log means the program was never reached, so this skips; an exit
        // after logging goes on to fail in the next check.
        if (program.state() == QProcess::NotRunning && read(log).isEmpty())
            QSKIP(qPrintable(QStringLiteral("network namespaces cannot be made here: ") +
                             QString::fromLocal8Bit(program.readAllStandardError())));
        QVERIFY2(read(log).contains("Got otalk daemon socket"),
                 (read(log) + program.readAllStandardError()).constData());
        const qint64 pid = program.processId();
        // Uid lists the real, effective, saved and filesystem ids; the first is compared. An
        // unreadable status fails here, so the zeros expected below come from a status that was
        // really read.
        QCOMPARE(status_field(pid, "Uid").section(QLatin1Char('\t'), 0, 0), QString::number(NOBODY));
        for (const char* set : {"CapEff", "CapPrm", "CapInh", "CapAmb"})
            QVERIFY2(status_field(pid, set).toULongLong(nullptr, 16) == 0,
                     qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(set), status_field(pid, set))));
        // Read through the process id because the program has its own network namespace, where the
        // test's own table would not show these ports.
        const QList<int> ports = udp_ports(pid);
        QVERIFY2(ports.contains(517) && ports.contains(518), qPrintable(QString::number(ports.size())));

        ::kill(static_cast<pid_t>(pid), SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "test_launcher.moc"

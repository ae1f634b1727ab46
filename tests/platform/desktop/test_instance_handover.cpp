// The hand-over between two instances, with two real processes: this test
// runs the listening instance, handover_peer plays the second one.
#include "platform/desktop/instance_handover.h"
#include "support/test_support.h"
#include "testing/virtual_clock.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zk;
using zk::test::pump_until;

namespace {

// The tests share this one name, and so one socket path. A server left over from one test would be
// in the way of the next.
const QString class_name = QStringLiteral("Zandrik_IconClass");

// A blocking client socket connected to path, or -1.
int connect_raw(const QString& path) {
    // Close-on-exec keeps the descriptor out of the peer processes. A copy held by a child would
    // keep the connection open after this process closed its own.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(addr.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What came back on a raw connection, and whether the other end closed it.
struct Outcome {
    // Also set when the connection broke with an error, not just after an orderly end.
    bool closed = false;
    QByteArray received;
};

// Reads what is there without waiting; closed once the peer has shut it.
void poll_raw(int fd, Outcome& outcome) {
    char buffer[64];
    for (;;) {
        // The socket itself is blocking, and the server runs in this same thread. A recv() that
        // waited would stop the event loop the server needs to answer or to close, so each read
        // has to return at once.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            outcome.received.append(buffer, n);
            continue;
        }
        // Zero bytes mean an orderly end. EAGAIN means that nothing has come yet and EINTR that
        // the call was interrupted; both leave the state open for the next poll. Another error,
        // such as a reset connection, counts as closed.
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            outcome.closed = true;
        return;
    }
}

// Leaves a socket file behind as a crashed instance would: bound, then closed.
bool leave_stale_socket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(addr.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    // Unlike a socket that was merely bound, this one also listened, as a running instance does.
    // Closing it leaves the file in place, and connecting to it is refused from then on.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
                       ::listen(fd, 1) == 0;
    ::close(fd);
    return bound;
}

} // namespace

// One runtime directory serves the whole class, and the peer processes inherit it through the
// environment. Tests that change HOME or XDG_RUNTIME_DIR put them back, because later ones compute
// the socket path from the same variables.
class TestInstanceHandover : public QObject {
    Q_OBJECT
    QTemporaryDir runtime_;
    const QString peer_ = QStringLiteral(HANDOVER_PEER);

    // Runs the peer to its end while this process keeps serving; its exit code or -1.
    int run_peer(QProcess& peer, const QStringList& arguments, const QString& program = {}) {
        // The peer's error output goes to the test log, while its standard output stays readable
        // for the comparisons.
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (program.isEmpty())
            peer.start(peer_, arguments);
        else
            peer.start(program, arguments);
        if (!peer.waitForStarted(10000))
            return -1;
        if (!QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, 30000))
            return -1;
        return peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        // Checked once here, so that a peer that was not built fails with its path instead of as a
        // -1 in test after test.
        QVERIFY2(QFileInfo(peer_).isExecutable(), qPrintable(peer_));
    }

    // Without a runtime directory: a folder of the home's, one per machine
    // (a home may be shared), never /tmp, where another user could make it first.
    void names_the_socket_after_the_class() {
        QCOMPARE(instance_socket_path(class_name), runtime_.path() + QStringLiteral("/Zandrik_IconClass"));
        const QByteArray home = qgetenv("HOME");
        QTemporaryDir other_home;
        qputenv("HOME", QFile::encodeName(other_home.path()));
        const QString fallback = other_home.path() + QStringLiteral("/.zandrik-") +
                                 QSysInfo::machineHostName() + QStringLiteral("/Zandrik_IconClass");
        // Set but empty has to count the same as not set.
        qputenv("XDG_RUNTIME_DIR", "");
        QCOMPARE(instance_socket_path(class_name), fallback);
        qputenv("XDG_RUNTIME_DIR", "relative/dir"); // not a usable runtime directory
        QCOMPARE(instance_socket_path(class_name), fallback);
        // HOME unset: the home the user database gives.
        qunsetenv("HOME");
        // The effective user is looked up, so the expected folder is that of the user the process
        // acts as.
        const passwd* entry = ::getpwuid(::geteuid());
        QVERIFY(entry);
        QCOMPARE(instance_socket_path(class_name),
                 QFile::decodeName(entry->pw_dir) + QStringLiteral("/.zandrik-") +
                     QSysInfo::machineHostName() + QStringLiteral("/Zandrik_IconClass"));
        // Put back for the tests that follow, which expect the socket in runtime_.
        qputenv("HOME", home);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }

    // The home's folder made by someone else or opened up: no hand-over can
    // be trusted, which a sender hears as such (not as "no instance").
    void a_fallback_folder_that_is_not_private_stops_the_hand_over_data() {
        // A mode of -1 means that the folder is not created beforehand. The results are plain
        // ints, which need no registration as a column type.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("result");
        QTest::newRow("not made yet") << -1 << int(HandOver::NoInstance);
        QTest::newRow("private") << 0700 << int(HandOver::NoInstance);
        QTest::newRow("open to all") << 0777 << int(HandOver::Unsafe);
        // No write access is needed to spoil the folder: 0750 merely lets the group read and
        // enter, and is refused like 0777.
        QTest::newRow("group may enter") << 0750 << int(HandOver::Unsafe);
    }
    void a_fallback_folder_that_is_not_private_stops_the_hand_over() {
        QFETCH(int, mode);
        QFETCH(int, result);
        const QByteArray home = qgetenv("HOME");
        QTemporaryDir other_home;
        qputenv("HOME", QFile::encodeName(other_home.path()));
        qputenv("XDG_RUNTIME_DIR", "");
        const QByteArray folder = QFile::encodeName(other_home.path() + QStringLiteral("/.zandrik-") +
                                                    QSysInfo::machineHostName());
        if (mode >= 0) {
            QCOMPARE(::mkdir(folder.constData(), 0700), 0);
            // mkdir() is subject to the umask, which would turn 0777 into 0755 where it is 022.
            // chmod() sets exactly the mode of the row.
            QCOMPARE(::chmod(folder.constData(), static_cast<mode_t>(mode)), 0);
        }
        // An announced message must also appear, or the test fails. The warning is therefore
        // required in the unsafe rows, not just tolerated.
        if (result == int(HandOver::Unsafe))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("open to other users")));
        // The result is kept and compared only after the environment is back. QCOMPARE returns
        // from the function on a mismatch and would otherwise leave the changed variables to the
        // later tests.
        const HandOver got = hand_over_to_running_instance(class_name, QStringLiteral("kim@orbit"), 1000);
        qputenv("HOME", home);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        QCOMPARE(int(got), result);
    }

    void checks_the_private_directory_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("missing, made 0700") << QStringLiteral("missing") << true << true;
        QTest::newRow("missing, not made") << QStringLiteral("missing") << false << false;
        QTest::newRow("ours, private") << QStringLiteral("dir 0700") << true << true;
        // Leave to create does not extend to repair: an existing folder that is too open is
        // refused, not tightened.
        QTest::newRow("ours, open to others") << QStringLiteral("dir 0755") << true << false;
        QTest::newRow("ours, group may enter") << QStringLiteral("dir 0710") << false << false;
        // The directory behind the link would pass on its own, so the link itself has to be
        // noticed and refused.
        QTest::newRow("link to a private dir") << QStringLiteral("link") << true << false;
        QTest::newRow("plain file") << QStringLiteral("file") << true << false;
        QTest::newRow("another user's") << QStringLiteral("nobody's") << true << false;
    }

    void checks_the_private_directory() {
        QFETCH(QString, setup);
        QFETCH(bool, create);
        QFETCH(bool, accepted);
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString path = base.filePath(QStringLiteral("zandrik-test"));
        const QByteArray name = QFile::encodeName(path);
        if (setup.startsWith(QLatin1String("dir "))) {
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            // The text after "dir " is read as octal, so "dir 0755" gives mode 0755. The separate
            // chmod() makes the mode independent of the umask.
            QVERIFY(::chmod(name.constData(), static_cast<mode_t>(setup.mid(4).toUInt(nullptr, 8))) == 0);
        } else if (setup == QLatin1String("link")) {
            const QByteArray real = QFile::encodeName(base.filePath(QStringLiteral("real")));
            QVERIFY(::mkdir(real.constData(), 0700) == 0);
            QVERIFY(::symlink(real.constData(), name.constData()) == 0);
        } else if (setup == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Owner-only permissions, so that the refusal must come from this not being a
            // directory and not from its mode.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else if (setup == QLatin1String("nobody's")) {
            const passwd* nobody = ::getpwnam("nobody");
            if (geteuid() != 0 || !nobody)
                QSKIP("Handing a directory to user nobody needs root.");
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            QVERIFY(::chown(name.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        }
        // Each refusal must come with a warning that begins with the program's name; without one
        // the row fails.
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Zandrik: ")));
        QCOMPARE(ensure_private_directory(path, create), accepted);
        if (setup == QLatin1String("missing") && create) {
            struct stat info {};
            QVERIFY(::lstat(name.constData(), &info) == 0);
            // The mask 07777 takes in the set-id and sticky bits, so none of them may be set
            // either.
            QCOMPARE(info.st_mode & 07777, mode_t{0700});
        }
    }

    void delivers_the_target_and_waits_for_the_handler_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("user@host") << QStringLiteral("kim@orbit");
        QTest::newRow("empty") << QString();
        QTest::newRow("non-ASCII") << QStringLiteral("j\u00fcrgen@h\u00f6st ttyp1");
        // Line ends inside the text must survive, although the count in front of it on the wire is
        // itself ended by one. The receiver has to go by the count for the rest.
        QTest::newRow("line ends kept") << QStringLiteral("kim@orbit\nttyp1\n");
        QTest::newRow("full room") << QString(HANDOVER_TEXT_ROOM, QLatin1Char('x'));
        // A room counted in bytes refused such a target though it has only 4096 characters.
        QTest::newRow("full room of three-byte characters")
            << QString(HANDOVER_TEXT_ROOM, QChar(0x65E5));
    }

    void delivers_the_target_and_waits_for_the_handler() {
        QFETCH(QString, target);
        QProcess peer;
        QStringList received;
        bool peer_ran_through_handler = false;
        // The handler runs inside the wait of run_peer(), while the peer is blocked on its reply.
        // It looks at the peer, which is why peer is declared before the server.
        InstanceServer server([&](const QString& text) {
            received.append(text);
            // Had the sender not waited for the reply, it would end meanwhile.
            QTest::qWait(200);
            // peek() leaves the output in the buffer, so that the comparison at the end still
            // finds the whole "Delivered" line. Both halves are needed: the peer must be alive and
            // must not have reported success yet.
            peer_ran_through_handler = peer.state() == QProcess::Running &&
                                       !peer.peek(64).contains("Delivered");
        });
        QVERIFY(server.listen(class_name));
        QCOMPARE(server.path(), instance_socket_path(class_name));
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(server.path()).constData(), &info) == 0);
        // Group and others have no rights on the socket file; connecting takes write permission on
        // it.
        QCOMPARE(info.st_mode & 0777, mode_t{0600});

        QCOMPARE(run_peer(peer, {class_name, target}), 0);
        QCOMPARE(received, QStringList{target});
        // Delivery alone would not show this: it proves that success was reported after the
        // handler had returned, not when the text arrived.
        QVERIFY(peer_ran_through_handler);
        QCOMPARE(peer.readAllStandardOutput(), QByteArray("Delivered\n"));
    }

    // The launcher's request: the whole command line and its directory go
    // to the line handler, whose answer decides the reply.
    void hands_a_command_line_over_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("take");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("taken") << QStringList{QStringLiteral("kim@orbit"), QStringLiteral("ttyp1")}
                               << true << 0 << QByteArray("Taken\n");
        // The handler still receives the whole line when it declines; its false decides only the
        // reply, here exit code 4.
        QTest::newRow("declined") << QStringList{QStringLiteral("/x")} << false << 4
                                  << QByteArray("Declined\n");
        QTest::newRow("no arguments") << QStringList{} << true << 0 << QByteArray("Taken\n");
        // The blank inside "my settings.ini" must not split it, and the empty last argument must
        // not be lost. Both would go wrong if the arguments were joined into one string with
        // blanks.
        QTest::newRow("blanks and non-ASCII kept")
            << QStringList{QStringLiteral("/i"), QStringLiteral("my settings.ini"),
                           QStringLiteral("j\u00fcrgen@h\u00f6st"), QString()}
            << true << 0 << QByteArray("Taken\n");
    }

    void hands_a_command_line_over() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, take);
        QFETCH(int, code);
        QFETCH(QByteArray, printed);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        int targets = 0;
        QList<QStringList> lines;
        QStringList directories;
        InstanceServer server([&](const QString&) { ++targets; });
        server.set_line_handler([&](const QStringList& line, const QString& directory) {
            lines.append(line);
            directories.append(directory);
            return take;
        });
        QVERIFY(server.listen(class_name));
        QProcess peer;
        // The peer is not told a directory; the one it reports has to be its own working
        // directory.
        peer.setWorkingDirectory(folder.path());
        QCOMPARE(run_peer(peer, QStringList{QStringLiteral("--line"), class_name} + arguments), code);
        QCOMPARE(peer.readAllStandardOutput(), printed);
        QCOMPARE(lines, QList<QStringList>{arguments});
        // The peer's working directory comes back with links resolved, while the temporary path
        // may lead through one, so the canonical form is expected.
        QCOMPARE(directories, QStringList{QFileInfo(folder.path()).canonicalFilePath()});
        // A command line must not reach the target handler as well, not even when the line handler
        // declined it.
        QCOMPARE(targets, 0);
    }

    // A listener told nothing of command lines declines them; its targets still come.
    void without_a_line_handler_lines_are_declined() {
        QStringList received;
        InstanceServer server([&](const QString& text) { received.append(text); });
        QVERIFY(server.listen(class_name));
        QProcess line;
        // Code 4 is the same answer as from a handler that returned false, so the sender need not
        // tell the two apart.
        QCOMPARE(run_peer(line, {QStringLiteral("--line"), class_name, QStringLiteral("kim@orbit")}), 4);
        QProcess target;
        QCOMPARE(run_peer(target, {class_name, QStringLiteral("kim@orbit")}), 0);
        QCOMPARE(received, QStringList{QStringLiteral("kim@orbit")});
    }

    void reports_no_instance() {
        // A precondition rather than a result: the servers of earlier tests must have removed
        // their socket file.
        QVERIFY(!QFile::exists(instance_socket_path(class_name)));
        QCOMPARE(hand_over_to_running_instance(class_name, QStringLiteral("kim@orbit"), 1000),
                 HandOver::NoInstance);
        // Nobody to refuse a long target either: the first start takes it itself.
        QCOMPARE(hand_over_to_running_instance(class_name, QString(5000, QLatin1Char('x')), 1000),
                 HandOver::NoInstance);
        QProcess peer;
        QCOMPARE(run_peer(peer, {class_name, QStringLiteral("kim@orbit")}), 1);
    }

    void stale_socket_file_does_not_stop_listening() {
        const QString path = instance_socket_path(class_name);
        QVERIFY(leave_stale_socket(path));
        QVERIFY(QFile::exists(path));
        // The file exists but the connection is refused, which must count as no instance.
        // Otherwise a crash would keep later starts from becoming the running one.
        QCOMPARE(hand_over_to_running_instance(class_name, QStringLiteral("kim@orbit"), 1000),
                 HandOver::NoInstance);

        QStringList received;
        {
            // listen() has to replace the stale file, since bind() fails on a path that already
            // exists. The peer then proves that the new socket really answers.
            InstanceServer server([&](const QString& text) { received.append(text); });
            QVERIFY(server.listen(class_name));
            QProcess peer;
            QCOMPARE(run_peer(peer, {class_name, QStringLiteral("kim@orbit")}), 0);
            QCOMPARE(received, QStringList{QStringLiteral("kim@orbit")});
        }
        QVERIFY(!QFile::exists(path)); // a clean end leaves nothing behind
    }

    void something_else_in_the_way_is_left_alone() {
        const QString path = instance_socket_path(class_name);
        {
            // Closed at the end of its block, so the content is on disk before the server meets
            // the file.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a socket");
        }
        InstanceServer server([](const QString&) {});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a socket")));
        // Only a dead socket may be replaced. For a file of another kind listen() gives up and
        // leaves it there, as the next check shows.
        QVERIFY(!server.listen(class_name));
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::remove(path));
    }

    void second_listener_is_refused() {
        QStringList first_got, second_got;
        // Held by pointer so that it can be ended halfway through, while second lives on.
        auto first = std::make_unique<InstanceServer>(
            [&](const QString& text) { first_got.append(text); });
        InstanceServer second([&](const QString& text) { second_got.append(text); });
        QVERIFY(first->listen(class_name));
        QVERIFY(!second.listen(class_name));
        // An empty path tells that this server listens nowhere.
        QVERIFY(second.path().isEmpty());

        QProcess peer;
        // The refused attempt must not have removed or taken over the first one's socket file, so
        // the hand-over still has to reach the first handler.
        QCOMPARE(run_peer(peer, {class_name, QStringLiteral("kim@orbit")}), 0);
        QCOMPARE(first_got, QStringList{QStringLiteral("kim@orbit")});
        QVERIFY(second_got.isEmpty());

        // Ending the first server frees its path. The same second object may then try again; its
        // earlier failure leaves nothing behind that blocks it.
        first.reset();
        QVERIFY(second.listen(class_name)); // the place is free again
    }

    void sender_gives_up_on_a_slow_handler() {
        QProcess peer;
        bool peer_gave_up = false;
        // The handler waits in an event loop of its own, nested in that of run_peer(), until the
        // peer has ended. Only after that does the server get to send its reply, to a connection
        // with nobody at the other end.
        InstanceServer server([&](const QString&) {
            // Outlast the sender's wait; the late reply must go nowhere quietly.
            peer_gave_up =
                QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, 30000);
        });
        QVERIFY(server.listen(class_name));
        // The third argument is the peer's own time limit, 200 ms. Running out of it gives code 2,
        // a failure, and not 1, as there is an instance.
        QCOMPARE(run_peer(peer, {class_name, QStringLiteral("kim@orbit"), QStringLiteral("200")}), 2);
        QVERIFY(peer_gave_up);
    }

    // The program may end while it handles a hand-over.
    void server_ended_by_its_handler() {
        // Declared before it is filled, so that the handler can capture it and destroy the server
        // that is calling it. After reset() the handler does nothing more, since its own closure
        // goes with the server.
        std::unique_ptr<InstanceServer> server;
        bool called = false;
        server = std::make_unique<InstanceServer>([&](const QString&) {
            called = true;
            server.reset();
        });
        QVERIFY(server->listen(class_name));
        // Read now, because the pointer is null by the time the file is checked.
        const QString path = server->path();
        QProcess peer;
        // The connection ends without a reply, so the sender must not report success even though
        // the handler did run.
        QCOMPARE(run_peer(peer, {class_name, QStringLiteral("kim@orbit")}), 2);
        QVERIFY(called);
        QVERIFY(!QFile::exists(path));
    }

    void too_long_target_is_not_sent() {
        int calls = 0;
        InstanceServer server([&](const QString&) { ++calls; });
        QVERIFY(server.listen(class_name));
        // The README's limit, 4096 characters: one more is refused as such.
        QCOMPARE(hand_over_to_running_instance(class_name, QString(4097, QLatin1Char('x')), 1000),
                 HandOver::TooLong);
        // Gives a request that was sent in spite of the refusal the time to reach the handler
        // before the calls are counted.
        pump_until([] { return false; }, 10);
        QCOMPARE(calls, 0);
    }

    void bad_requests_are_dropped_unanswered_data() {
        // A target is sent as its count, a line end and the text. A command line begins with "L"
        // and its count, followed by the directory and the arguments, each ended by a zero byte.
        // Requests that could still become valid are held until the time limit; those that no
        // further byte can mend are dropped at once.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("waits_for_time_limit");
        QTest::newRow("silent") << QByteArray() << true;
        QTest::newRow("count only") << QByteArray("5\n") << true;
        QTest::newRow("partial text") << QByteArray("5\nab") << true;
        QTest::newRow("partial count") << QByteArray("12") << true;
        // There is no line end yet, but six digits are already too many, so it is dropped without
        // waiting. "12" above could still grow into a valid count.
        QTest::newRow("count too long") << QByteArray("123456") << false;
        QTest::newRow("count not a number") << QByteArray("abc\nx") << false;
        // 12289 is 3 * 4096 + 1: one byte more than 4096 characters of three bytes each can need.
        QTest::newRow("count beyond the room") << QByteArray("12289\n") << false;
        QTest::newRow("more than announced") << QByteArray("1\nab") << false;
        QTest::newRow("line: partial") << QByteArray("L5\n/a") << true;
        QTest::newRow("line: count not a number") << QByteArray("Lx\n") << false;
        QTest::newRow("line: count too long") << QByteArray("L123456") << false;
        QTest::newRow("line: count beyond the room") << QByteArray("L16385\n") << false;
        // The length is given because the literal contains a zero byte, where the plain
        // constructor would stop. The one announced byte is just the end of an empty directory.
        QTest::newRow("line: no directory") << QByteArray("L1\n\0", 4) << false;
        // The count is right: "ab", zero, "c", zero are five bytes, and with "L5" and the line end
        // that makes eight. The relative directory is the only reason left for the refusal.
        QTest::newRow("line: relative directory") << QByteArray("L5\nab\0c\0", 8) << false;
        // All five announced bytes are there, but "bc" has no zero after it. It must be dropped at
        // once and not passed on as a cut argument.
        QTest::newRow("line: argument not ended") << QByteArray("L5\n/a\0bc", 8) << false;
        // The first three bytes, "/a" and its zero, would be a valid line without arguments. The
        // two bytes after them make the whole request invalid.
        QTest::newRow("line: more than announced") << QByteArray("L3\n/a\0b\0", 8) << false;
    }

    void bad_requests_are_dropped_unanswered() {
        QFETCH(QByteArray, request);
        QFETCH(bool, waits_for_time_limit);
        // Time moves only by advance(), so the limit can be tested to the millisecond without
        // waiting for it.
        VirtualClock clock;
        int calls = 0;
        InstanceServer server([&](const QString&) { ++calls; });
        server.set_line_handler([&](const QStringList&, const QString&) {
            ++calls;
            return true;
        });
        QVERIFY(server.listen(class_name));
        const int fd = connect_raw(server.path());
        QVERIFY(fd >= 0);
        if (!request.isEmpty())
            QCOMPARE(::send(fd, request.constData(), static_cast<std::size_t>(request.size()), MSG_NOSIGNAL),
                     static_cast<ssize_t>(request.size()));
        Outcome outcome;
        if (waits_for_time_limit) {
            pump_until([] { return false; }, 20); // accepted and read, nothing more to do
            // One millisecond short of the limit the connection must still be open; the single one
            // added below has to close it. Together they pin the limit from both sides.
            clock.advance(REQUEST_TIME_LIMIT_MS - 1);
            poll_raw(fd, outcome);
            QVERIFY(!outcome.closed);
            clock.advance(1);
        }
        // Waits in real time with the event loop running, because the server has to read and close
        // in this thread. Each round polls again and adds to the same outcome.
        QVERIFY(QTest::qWaitFor([&] {
            poll_raw(fd, outcome);
            return outcome.closed;
        }, 10000));
        ::close(fd);
        // The sender gets no hint of what was wrong; the connection is just closed.
        QVERIFY(outcome.received.isEmpty());
        QCOMPARE(calls, 0);
    }

    void out_of_descriptors_the_listener_pauses_for_a_second() {
        VirtualClock clock;
        QStringList received;
        InstanceServer server([&](const QString& text) { received.append(text); });
        QVERIFY(server.listen(class_name));
        // Connecting and sending succeed before the server has accepted anything, as the system
        // queues the connection. It stays pending through the shortage that follows, so nothing
        // needs to be sent again.
        const int fd = connect_raw(server.path());
        QVERIFY(fd >= 0);
        const QByteArray request("3\nkim");
        QCOMPARE(::send(fd, request.constData(), static_cast<std::size_t>(request.size()), MSG_NOSIGNAL),
                 static_cast<ssize_t>(request.size()));
        {
            // No descriptor left for the server's accept while the limit is tight.
            rlimit saved{};
            QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
            // dup() returns the lowest free number, so all those below it are in use. The limit is
            // one above the highest number allowed: if 12 is free, a limit of 12 permits 0 to 11,
            // and accept() has none left.
            const int lowest_free = ::dup(0);
            QVERIFY(lowest_free >= 0);
            ::close(lowest_free);
            rlimit tight = saved;
            tight.rlim_cur = static_cast<rlim_t>(lowest_free);
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
            // Lets the server try to accept and fail. The limit goes back right after, since other
            // code in the process needs descriptors too.
            pump_until([] { return false; }, 10);
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        }
        pump_until([] { return false; }, 10);
        // The pause runs on the virtual clock, which has not moved, so having descriptors again
        // does not shorten it.
        QVERIFY(received.isEmpty()); // paused, although descriptors are free again
        // One millisecond before the end of the pause still nothing may arrive; the next one must
        // bring the waiting request in.
        clock.advance(LISTEN_PAUSE_MS - 1);
        pump_until([] { return false; }, 10);
        QVERIFY(received.isEmpty());
        clock.advance(1);
        // At once: well before a second of real time has gone.
        QVERIFY(pump_until([&] { return received.size() == 1; }, 20));
        QCOMPARE(received.front(), QStringLiteral("kim"));
        ::close(fd);
    }

    void silent_connection_does_not_hold_up_others() {
        VirtualClock clock; // the silent one is not timed out meanwhile
        QStringList received;
        InstanceServer server([&](const QString& text) { received.append(text); });
        QVERIFY(server.listen(class_name));
        const int silent = connect_raw(server.path());
        QVERIFY(silent >= 0);
        // Gives the server the chance to accept the silent connection first, so that the peer
        // comes second while the first is still unanswered.
        pump_until([] { return false; }, 10);
        QProcess peer;
        QCOMPARE(run_peer(peer, {class_name, QStringLiteral("kim@orbit")}), 0);
        QCOMPARE(received, QStringList{QStringLiteral("kim@orbit")});
        Outcome outcome;
        poll_raw(silent, outcome);
        // Still open, so the peer was served beside it and not because the server had dropped it.
        QVERIFY(!outcome.closed);
        ::close(silent);
    }

    void another_users_hand_over_is_refused_data() {
        QTest::addColumn<bool>("raw");
        QTest::newRow("through the sender") << false; // the sender sees a stranger's socket
        QTest::newRow("by hand") << true;             // only the listener's check stops it
    }

    void another_users_hand_over_is_refused() {
        QFETCH(bool, raw);
        if (geteuid() != 0)
            QSKIP("Running the second instance as user nobody needs root; skipped.");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        const passwd* nobody = ::getpwnam("nobody");
        if (setpriv.isEmpty() || !nobody)
            QSKIP("setpriv or the user nobody is missing; skipped.");
        // setpriv changes user and group, drops the supplementary groups and then runs the program
        // named last, the peer. What is appended later becomes the peer's own arguments.
        const QStringList as_nobody{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                    QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                                    QStringLiteral("--clear-groups"), peer_};
        QProcess probe;
        // A trial run without peer arguments, which the peer answers with code 3. Another code
        // means that it never ran as nobody, for instance because a folder above it cannot be
        // entered, and the real check would then fail for the wrong reason.
        if (run_peer(probe, as_nobody, setpriv) != 3)
            QSKIP("User nobody cannot run the peer from this build tree; skipped.");

        // A directory and socket anyone may reach: only the credentials decide.
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        // A temporary directory is made for its owner alone; 0711 lets others pass through to the
        // socket without listing the folder.
        QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 0711) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared.path()));
        int calls = 0;
        InstanceServer server([&](const QString&) { ++calls; });
        // Kept in a variable so that the environment is back before a failed check can leave the
        // function.
        const bool listening = server.listen(class_name);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        QVERIFY(listening);
        // The server makes its socket 0600, which would stop nobody at the file already. Opening
        // it up leaves the decision to the check of the credentials.
        QVERIFY(::chmod(QFile::encodeName(server.path()).constData(), 0666) == 0);

        QStringList arguments = as_nobody;
        // With --raw the peer is given the socket path itself and so goes round the sender's check
        // of whose socket it is.
        if (raw)
            arguments << QStringLiteral("--raw") << server.path() << QStringLiteral("kim@orbit");
        else
            arguments << class_name << QStringLiteral("kim@orbit");
        QProcess peer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This process has already gone back to runtime_, so the peer must be told where the
        // socket is.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), shared.path());
        peer.setProcessEnvironment(environment);
        QCOMPARE(run_peer(peer, arguments, setpriv), 2);
        QCOMPARE(peer.readAllStandardOutput(), QByteArray("Failed\n"));
        pump_until([] { return false; }, 10);
        QCOMPARE(calls, 0);

        // The listener still serves its own user.
        QProcess own;
        own.setProcessEnvironment(environment);
        // Sent the same raw way as the refused one, so only the user differs. It also shows that
        // the listener survived the refusal.
        QCOMPARE(run_peer(own, {QStringLiteral("--raw"), server.path(), QStringLiteral("kim@orbit")}), 0);
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestInstanceHandover)
#include "test_instance_handover.moc"

// The daemon's request service on real loopback sockets (ports chosen by
// the system): every request type and every malformed datagram of both
// variants gets its answer or its silence and its log line; answers go to
// the request's ctl_addr from the variant's own socket and from the local
// address the request was sent to; random and cut datagrams never stop the
// service; the table's cap holds under a flood.
#include "daemon/invitation_table.h"
#include "daemon/talk_daemon.h"
#include "daemon_test_support.h"
#include "support/daemon_lab.h"
#include "platform/plain/bound_ports.h"
#include "support/test_log.h"
#include "platform/window_messages.h"
#include "testing/message_box_recorder.h"
#include "testing/scripted_resolver.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

using namespace zk;
using namespace zk::test;

namespace {

// Where ctl_addr's port lies in each variant's image.
int ctl_port_offset(int variant) { return variant == VARIANT_NTALK ? 26 : 62; }

// Points a datagram's ctl_addr at port (when the datagram reaches that far).
void aim(QByteArray& datagram, int variant, std::uint16_t port) {
    const int at = ctl_port_offset(variant);
    // Both port bytes must lie inside the datagram. For ntalk at is 26, so a datagram of 28 bytes
    // or more is aimed and a shorter one is left exactly as it was, which lets the tests pass cut
    // and empty datagrams through here as well.
    if (datagram.size() >= at + 2) {
        // The port is written high byte first, the network's order, whatever this machine's own
        // order is: port 0x1234 becomes 0x12 at 26 and 0x34 at 27 in an ntalk image.
        datagram[at] = static_cast<char>(port >> 8);
        datagram[at + 1] = static_cast<char>(port & 0xFF);
    }
}

// Apart from variant and type, the fields keep the defaults of RequestFields. The caller's port is
// not among them, so whoever sends the image has to write it in with aim first, or the answer does
// not reach the caller.
QByteArray image(int variant, std::uint8_t type) {
    RequestFields fields;
    fields.variant = variant;
    fields.type = type;
    return request_image(fields);
}

// inet_addr gives network byte order, so this compares directly with sin_addr.s_addr and must not
// go through htonl again.
const std::uint32_t second_loopback = inet_addr("127.0.0.2");

// The invitation table's limits as the README gives them.
constexpr std::size_t TABLE_ENTRIES = 1024;
// No single host can fill the table: with 32 entries each it takes 32 hosts to reach 1024, which
// is why leave_invitations sends from several addresses.
constexpr std::size_t ENTRIES_PER_HOST = 32;

} // namespace

// Each test function runs against a daemon of its own: init builds the lab and opens both sockets,
// and cleanup takes the lab down. The log and the caller live for the whole run, so init and
// cleanup also empty them of what a test left. The daemon runs inside this process, so tests reach
// into its table, clock and message boxes directly while they talk to it over UDP. A failed
// QCOMPARE or QVERIFY in a helper marks the test failed but returns from the helper alone.
class TestDaemonService : public QObject, public DaemonLab {
    Q_OBJECT

    QTemporaryDir dir;
    // The flood test closes the log for a while and opens it again by this object's path, so the
    // object must outlive every test.
    std::unique_ptr<TestLog> log;
    // Most requests come from this one socket. Its address therefore uses up a single host's share
    // of the table, and a test that needs more entries or a fresh host makes a Caller of its own.
    std::unique_ptr<Caller> caller;

    // Sends a request made of fields to the daemon and returns its answer.
    std::optional<Answer> ask(const RequestFields& fields, std::uint32_t to = loopback) {
        // The request goes to the daemon's port for the variant in fields, but the answer goes to
        // the ctl_addr inside it. This works only when fields came from caller->request_fields or
        // were given the caller's own address and port.
        caller->send(request_image(fields), port(fields.variant), to);
        return caller->receive(fields.variant);
    }

    // The answer code of the request made of fields, or -1 when no answer came.
    int answer_code(const RequestFields& fields, std::uint32_t to = loopback) {
        const std::optional<Answer> got = ask(fields, to);
        // A value is returned instead of checking here because QVERIFY cannot be used in a
        // function that returns one; -1 makes a missing answer show up as a failed comparison in
        // the test.
        return got ? int(got->answer()) : -1;
    }

    // Sends every datagram, then collects the answers that come.
    std::vector<Answer> ask_all(const std::vector<QByteArray>& datagrams, int variant,
                                std::size_t expected) {
        // All datagrams are sent before the first answer is read, so the daemon can find many of
        // them waiting at once.
        for (const QByteArray& datagram : datagrams)
            caller->send(datagram, port(variant));
        std::vector<Answer> answers;
        // The loop ends at the expected count or at the first answer that fails to come. A lost
        // answer therefore gives a shorter vector, and callers must compare its size before they
        // index it. Answers beyond the expected count stay unread on the socket.
        while (answers.size() < expected) {
            std::optional<Answer> got = caller->receive(variant);
            if (!got)
                break;
            answers.push_back(*got);
        }
        return answers;
    }

    // Sends a request from another caller, whose ctl_addr is its own.
    std::optional<Answer> ask_from(Caller& other, std::uint32_t address, RequestFields fields) {
        // fields is a copy, so the overwritten control address does not reach the caller's own
        // variable. Setting both address and port lets a request built for one caller be sent
        // again as another host's, as the test of the table's cap does.
        fields.ctl_address = address;
        fields.ctl_port = other.port();
        other.send(request_image(fields), port(fields.variant));
        return other.receive(fields.variant);
    }

    // Leaves count distinct invitations (l_name inviter, pids from first_pid),
    // from as many hosts (127.0.1.1, 127.0.1.2, ...) as their share needs.
    void leave_invitations(int count, std::uint32_t first_pid, int variant = VARIANT_NTALK) {
        // The share is made an int so that it mixes with the int counts below without a signed and
        // unsigned comparison in std::min.
        const int share = static_cast<int>(ENTRIES_PER_HOST);
        for (int done = 0; done < count;) {
            // The last batch may be smaller: 1000 invitations make 31 batches of 32, which is 992,
            // and a final one of 8. A batch never exceeds one host's share, so no request is
            // refused on that ground.
            const int batch = std::min(share, count - done);
            const std::uint32_t host_address =
                htonl(ntohl(inet_addr("127.0.1.1")) + static_cast<std::uint32_t>(done / share));
            Caller host_caller(host_address);
            std::vector<QByteArray> datagrams;
            for (int i = 0; i < batch; ++i) {
                RequestFields fields = host_caller.request_fields(variant, LEAVE_INVITE);
                // The host's share is counted by address, so the control address has to be the one
                // this batch sends from.
                fields.ctl_address = host_address;
                fields.l_name = "inviter";
                fields.r_name = "invitee";
                // Names are the same throughout, so the pid alone tells the invitations of one
                // host apart. With first_pid 1 and 1024 invitations the pids run from 1 to 1024,
                // and pid 1 belongs to 127.0.1.1.
                fields.pid = first_pid + static_cast<std::uint32_t>(done + i);
                datagrams.push_back(request_image(fields));
            }
            // One batch is sent and fully answered before the next begins, which keeps at most 32
            // requests waiting on the daemon's socket.
            for (const QByteArray& datagram : datagrams)
                host_caller.send(datagram, port(variant));
            // The count is declared outside the loop so that the check after it can tell how many
            // answers came before one was missing.
            int answered = 0;
            for (; answered < batch; ++answered) {
                const std::optional<Answer> got = host_caller.receive(variant);
                if (!got)
                    break;
                QCOMPARE(got->answer(), SUCCESS);
            }
            // Only a fully answered batch counts as left. The failure returns from this helper
            // alone, which is why the tests compare the table's size themselves afterwards.
            QCOMPARE(answered, batch);
            done += batch;
        }
    }

    // The daemon still answers a look-up for a fresh invitation at once,
    // left by a host that has sent nothing before.
    void verify_still_serving(int variant) {
        // This address is neither the shared caller's nor one of the 127.0.1.x hosts of
        // leave_invitations, so its share is still free even when those hosts have used up theirs.
        const std::uint32_t newcomer_address = inet_addr("127.0.3.1");
        Caller newcomer(newcomer_address);
        RequestFields invite = newcomer.request_fields(variant, LEAVE_INVITE);
        invite.l_name = "late";
        invite.r_name = "comer";
        invite.pid = 0xC0FFEE;
        const std::optional<Answer> left = ask_from(newcomer, newcomer_address, invite);
        // The optional has to be checked before it is dereferenced: reading an empty one is
        // undefined behaviour, while the check ends the helper with a proper failure.
        QVERIFY(left.has_value());
        QCOMPARE(left->answer(), SUCCESS);
        // The look-up goes through the other variant than the invitation. One call thus shows that
        // both sockets are served and that they share one table.
        RequestFields look_up = caller->request_fields(variant == VARIANT_NTALK ? VARIANT_OTALK : VARIANT_NTALK,
                                           LOOK_UP);
        // The names are crossed: the invitation was from late to comer, so comer asks, as the
        // local name, for an invitation from late.
        look_up.l_name = "comer";
        look_up.r_name = "late";
        const std::optional<Answer> found = ask(look_up);
        QVERIFY(found.has_value());
        QCOMPARE(found->answer(), SUCCESS);
        // Equal ids show that the look-up found this very invitation and not some other entry that
        // was already in the table.
        QCOMPARE(found->id_num(), left->id_num());
    }

private Q_SLOTS:
    // The caller is made once, so its port stays the same for the whole run, and answers that one
    // test leaves unread would be met by the next; cleanup drains them.
    void initTestCase() {
        log = std::make_unique<TestLog>();
        QVERIFY(log->is_open());
        caller = std::make_unique<Caller>();
    }
    void cleanupTestCase() {
        caller.reset();
        log.reset();
    }
    void init() {
        // The settings are shared state outside the lab, so they are put back to their defaults
        // before the lab is made; otherwise one test's settings would reach the next.
        settings = Settings{};
        make_lab();
        // Ids start over for each test. Tests rely on the first invitation getting id 1, and
        // without this the ids would depend on which tests ran before.
        reset_invite_ids();
        // Port 0 lets the system choose free ports, so the tests need no rights to the talk ports
        // and do not collide with a running daemon. Tests ask port(variant) for the number that
        // was chosen.
        QVERIFY(daemon->open_daemon_sockets(0, 0));
        // This drops the lines written while the sockets were opened, so a test that compares the
        // log sees only what its own requests wrote.
        log->fresh();
    }
    void cleanup() {
        end_lab();
        VirtualClock::process_events();
        // The caller outlives the lab. An answer still waiting on its socket would be read as the
        // first answer of the next test, so every one is taken off and thrown away here.
        while (!caller->nothing_waiting())
            caller->receive(VARIANT_NTALK, 1);
    }

    void opening_logs_both_sockets_and_a_taken_port_closes_the_program() {
        FakeHost second_host;
        {
            // The second daemon asks for the ntalk port that the lab's daemon is holding, so its
            // bind has to fail. The inner scope destroys it before the boxes are examined, while
            // second_host stays alive longer than the daemon that refers to it.
            TalkDaemon second(second_host);
            QVERIFY(!second.open_daemon_sockets(port(VARIANT_NTALK), 0));
            QCOMPARE(second_host.close_requests, 1);
        }
        // A single box shows that the failure was reported once, with no second message for the
        // old talk socket.
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QCOMPARE(boxes->boxes[0].caption, QStringLiteral("Error binding socket - Zandrik aborting!"));
        QVERIFY(boxes->boxes[0].text.startsWith(
            QStringLiteral("Some other process seems to have already bound the NTALK socket")));
    }

    // The ports the launcher bound before it gave up the right to: the
    // daemon serves on those very sockets.
    void sockets_the_launcher_bound_are_served() {
        // init has already opened a pair of sockets. They are closed first so that the daemon
        // starts from none and takes the launcher's pair.
        daemon->close_daemon_sockets();
        const BoundPorts ports{bind_talk_port(0), bind_talk_port(0)};
        QCOMPARE(int(ports.ntalk.step), int(BoundPort::Bound));
        QCOMPARE(int(ports.otalk.step), int(BoundPort::Bound));
        QVERIFY(daemon->open_daemon_sockets(0, 0, &ports));
        // Equal descriptors show that the daemon took over the given sockets; sockets it had
        // opened and bound by itself would have other numbers, since these two are still in use.
        QCOMPARE(daemon->ntalkd_sock, ports.ntalk.fd);
        QCOMPARE(daemon->otalkd_sock, ports.otalk.fd);
        // Holding the descriptors is not enough: an answer on each socket shows that the daemon
        // also reacts to datagrams arriving there. The table is empty, so the answer is NOT_HERE.
        for (int variant : {VARIANT_NTALK, VARIANT_OTALK}) {
            RequestFields look_up = caller->request_fields(variant, LOOK_UP);
            QCOMPARE(answer_code(look_up), int(NOT_HERE));
        }
        QVERIFY(log->fresh().contains(QStringLiteral("Got otalk daemon socket (%1)").arg(ports.otalk.fd)));
    }

    // What the launcher could not bind is told as the daemon's own failed
    // bind would be: the port refused (with sudo only where there is one),
    // the port taken (which one, and how to find its holder), no socket.
    void ports_the_launcher_could_not_bind_are_told_data() {
        // In these rows caption and first_line must match exactly, each entry of lines must be a
        // whole line of the box's text, and absent must appear nowhere in that text, not even as
        // part of a line.
        QTest::addColumn<int>("failed");  // the variant whose port failed
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("sudo");   // a sudo on PATH
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("first_line");
        QTest::addColumn<QStringList>("lines"); // lines the text holds
        QTest::addColumn<QString>("absent");
        const QString refused = QStringLiteral("Zandrik : NTALK Control socket bind");
        const QString first = QStringLiteral("Zandrik cannot use the talk ports.");
        // The leading space is part of the string because it is joined straight onto the setcap
        // command, whose last argument is the program's own path.
        const QString path = QLatin1Char(' ') + QCoreApplication::applicationFilePath();
        QTest::newRow("refused, sudo here")
            << int(VARIANT_NTALK) << int(BoundPort::BindFailed) << EACCES << true << refused << first
            << QStringList{QStringLiteral("    sudo setcap cap_net_bind_service=+ep") + path,
                           QStringLiteral("    sudo sysctl net.ipv4.ip_unprivileged_port_start=517")}
            << "as root";
        // Same refusal as the row before, but with no sudo to be found: the command is given
        // without the prefix, and the word must not occur anywhere in the text.
        QTest::newRow("refused, no sudo")
            << int(VARIANT_NTALK) << int(BoundPort::BindFailed) << EACCES << false << refused << first
            << QStringList{QStringLiteral("    setcap cap_net_bind_service=+ep") + path}
            << "sudo";
        // The taken port is old talk's, 517. The text must name that port in its commands and must
        // not mention 518, the port that did not fail.
        QTest::newRow("old talk's port taken")
            << int(VARIANT_OTALK) << int(BoundPort::BindFailed) << EADDRINUSE << true
            << "Error binding socket - Zandrik aborting!"
            << "Some other process seems to have already bound the OTALK socket - this usually "
               "means you have some other talk program already running.  Please shut it down "
               "and then try Zandrik again."
            << QStringList{QStringLiteral("UDP port 517 is taken.  This shows which program holds "
                                          "it (run as root to see every user's):"),
                           QStringLiteral("    ss -ulpn 'sport = :517'"),
                           QStringLiteral("The usual holder is the inetd that Debian's talkd "
                                          "package brings.")}
            << "518";
        // The errno EMFILE is expected in the box under its Winsock number, 10024, with the errno
        // names behind it.
        QTest::newRow("no socket")
            << int(VARIANT_NTALK) << int(BoundPort::SocketFailed) << EMFILE << true
            << "Zandrik : Couldn't get NTALK socket"
            << "Error #10024 (EMFILE or ENFILE, too many open files)" << QStringList{} << "";
    }
    void ports_the_launcher_could_not_bind_are_told() {
        QFETCH(int, failed);
        QFETCH(int, step);
        QFETCH(int, error);
        QFETCH(bool, sudo);
        QFETCH(QString, caption);
        QFETCH(QString, first_line);
        QFETCH(QStringList, lines);
        QFETCH(QString, absent);
        // This directory becomes the whole PATH, so whether sudo can be found depends on the row
        // alone and not on what the machine has installed.
        QTemporaryDir bin;
        if (sudo) {
            QFile fake(bin.filePath(QStringLiteral("sudo")));
            QVERIFY(fake.open(QIODevice::WriteOnly));
            fake.write("#!/bin/sh\nexit 1\n");
            fake.close();
            // A search of PATH accepts only files that can be executed, so the fake needs the
            // execute permission. Its content matters only if something were to run it, and then
            // it just fails.
            QVERIFY(fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        // The environment belongs to the whole process, so the old value is kept to be put back
        // once the second daemon is done.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        // Both ports are really bound at first, so the one that is not broken below is a genuine
        // open socket which the daemon has to deal with.
        BoundPorts ports{bind_talk_port(0), bind_talk_port(0)};
        // broken is a reference into ports: replacing it changes what the daemon is handed. The
        // socket behind it is closed beforehand, because its descriptor number is lost when the
        // record is overwritten.
        BoundPort& broken = failed == VARIANT_NTALK ? ports.ntalk : ports.otalk;
        ::close(broken.fd);
        broken = BoundPort{BoundPort::Step(step), -1, error};
        const std::size_t sockets_before = open_socket_count();
        FakeHost second_host;
        {
            TalkDaemon second(second_host);
            // The two port numbers are the real talk ports because the expected texts name them;
            // the row for the taken port looks for 517. The failure itself comes from the record
            // in ports, so the result does not depend on the rights of whoever runs the test.
            QVERIFY(!second.open_daemon_sockets(518, 517, &ports));
            QCOMPARE(second_host.close_requests, 1);
        }
        qputenv("PATH", path);
        // The launcher's other socket is closed, whether taken or not.
        QCOMPARE(open_socket_count(), sockets_before);
        // Closing a socket does not change the number stored in ports, so the descriptor can still
        // be looked up here after the daemon has gone.
        const int other = failed == VARIANT_NTALK ? ports.otalk.fd : ports.ntalk.fd;
        // fcntl with F_GETFD fails with -1 on a descriptor that is not open, which makes it a
        // plain test for whether the socket was closed.
        QCOMPARE(::fcntl(other, F_GETFD), -1);
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QCOMPARE(boxes->boxes[0].caption, caption);
        const QStringList text = boxes->boxes[0].text.split(QLatin1Char('\n'));
        QCOMPARE(text.first(), first_line);
        // contains on a QStringList compares whole lines, so a command with extra or missing
        // words, or with other indentation, is not accepted.
        for (const QString& line : lines)
            QVERIFY2(text.contains(line), qPrintable(boxes->boxes[0].text));
        if (!absent.isEmpty())
            QVERIFY2(!boxes->boxes[0].text.contains(absent), qPrintable(boxes->boxes[0].text));
    }

    void every_request_gets_its_answer_or_its_silence_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<int>("answer");  // -1: no answer at all
        QTest::addColumn<int>("id_num");  // -1: not checked
        QTest::addColumn<QStringList>("lines"); // what it logs, the probe's lines aside

        // Both variants get the same rows. Only the image size and the offsets of the fields
        // differ, and they are chosen by variant inside the loop.
        for (int variant : {VARIANT_NTALK, VARIANT_OTALK}) {
            const char* v = variant == VARIANT_NTALK ? "ntalk " : "otalk ";
            const int size = variant == VARIANT_NTALK ? 84 : 76;
            // The lambda returns a pointer because a plain auto return type would drop the
            // reference that newRow gives and try to copy the row. The uses dereference it to
            // stream the columns in.
            auto row = [&](const char* name) {
                return &QTest::newRow((QByteArray(v) + name).constData());
            };
            const QString got1 = QStringLiteral("Got request type 1 from 127.0.0.1");
            const QString got0 = QStringLiteral("Got request type 0 from 127.0.0.1");
            auto sent = [](int code) { return QStringLiteral("Sent response %1 to 127.0.0.1").arg(code); };

            *row("look-up, empty table") << variant << image(variant, LOOK_UP) << int(NOT_HERE) << 0
                                         << QStringList{got1, sent(NOT_HERE)};
            *row("delete of nothing") << variant << image(variant, DELETE) << int(NOT_HERE) << 0
                                      << QStringList{QStringLiteral("Got request type 2 from 127.0.0.1"), sent(NOT_HERE)};
            *row("leave invite") << variant << image(variant, LEAVE_INVITE) << int(SUCCESS) << 1
                                 << QStringList{got0, sent(SUCCESS)};
            *row("identify") << variant << image(variant, IDENTIFY) << int(SUCCESS) << 0
                             << QStringList{QStringLiteral("Got request type 69 from 127.0.0.1"), sent(SUCCESS)};
            *row("type 4") << variant << image(variant, 4) << int(UNKNOWN_REQUEST) << 0
                           << QStringList{QStringLiteral("Got request type 4 from 127.0.0.1"), sent(UNKNOWN_REQUEST)};
            *row("type 255, logged signed") << variant << image(variant, 255) << int(UNKNOWN_REQUEST) << 0
                                            << QStringList{QStringLiteral("Got request type -1 from 127.0.0.1"), sent(UNKNOWN_REQUEST)};

            // Only the talk address is damaged here. The control address is still good, so the
            // daemon has somewhere to send its BADADDR answer.
            QByteArray bad_addr = image(variant, LEAVE_INVITE);
            const int addr_at = variant == VARIANT_NTALK ? 8 : 44;
            // The family is read high byte first, so 00 02 is AF_INET, while 02 00 reads as 512.
            // That is what a little-endian sender writes when it forgets to convert the field.
            bad_addr[addr_at] = 0x02;
            bad_addr[addr_at + 1] = 0x00;
            *row("talk address family 02 00") << variant << bad_addr << int(BADADDR) << 0
                                              << QStringList{got0, QStringLiteral("Bad talk address in request!"), sent(BADADDR)};

            // The control address begins with its family, two bytes before the port that aim
            // writes: 24 against 26 for ntalk and 60 against 62 for old talk.
            const int ctl_at = variant == VARIANT_NTALK ? 24 : 60;
            // Read high byte first these families are 512, 0 and 10, none of them AF_INET, which
            // is 2. The control address is where an answer would go, so a bad one earns a log line
            // and no answer.
            for (auto [name, b0, b1] : {std::tuple{"control family 02 00", 2, 0},
                                        std::tuple{"control family 00 00", 0, 0},
                                        std::tuple{"control family 00 0a", 0, 10}}) {
                // Each case starts from a new image, so the bytes changed for one family do not
                // carry over into the next.
                QByteArray bad_ctl = image(variant, LOOK_UP);
                bad_ctl[ctl_at] = static_cast<char>(b0);
                bad_ctl[ctl_at + 1] = static_cast<char>(b1);
                *row(name) << variant << bad_ctl << -1 << -1
                           << QStringList{got1, QStringLiteral("Bad control address in request!")};
            }
            *row("one byte short") << variant << image(variant, LOOK_UP).left(size - 1) << -1 << -1
                                   << QStringList{};
            *row("empty datagram") << variant << QByteArray() << -1 << -1 << QStringList{};
            *row("one byte long") << variant << image(variant, LOOK_UP) + QByteArray(1, 'x') << -1 << -1
                                  << QStringList{QStringLiteral("TALKD receive error : Error #10040")};
        }
        // These rows stand outside the loop because they concern ntalk alone: its image carries
        // the version in byte 0 and the type in byte 1, whereas an old talk image begins with the
        // type.
        RequestFields old_version;
        old_version.version = 0;
        QTest::newRow("ntalk version 0") << VARIANT_NTALK << request_image(old_version) << int(BADVERSION) << 0
            << QStringList{QStringLiteral("Got request type 1 from 127.0.0.1"),
                           QStringLiteral("Bad protocol version in request!"),
                           QStringLiteral("Sent response 6 to 127.0.0.1")};
        // request_image builds a new datagram from the fields, so changing the version now leaves
        // the row above with its own bytes. Versions 0 and 2 lie on either side of the accepted 1.
        old_version.version = 2;
        QTest::newRow("ntalk version 2") << VARIANT_NTALK << request_image(old_version) << int(BADVERSION) << 0
            << QStringList{QStringLiteral("Got request type 1 from 127.0.0.1"),
                           QStringLiteral("Bad protocol version in request!"),
                           QStringLiteral("Sent response 6 to 127.0.0.1")};
    }
    void every_request_gets_its_answer_or_its_silence() {
        QFETCH(int, variant);
        QFETCH(QByteArray, datagram);
        QFETCH(int, answer);
        QFETCH(int, id_num);
        QFETCH(QStringList, lines);
        // The port is filled in here and not in the data function, so the rows stay independent of
        // the socket in use. A datagram too short to hold the port is sent unchanged.
        aim(datagram, variant, caller->port());
        // Silence cannot be received, so the probe stands in for it. Both datagrams go from one
        // socket to the same daemon port, and the probe's answer shows that the datagram before it
        // has been handled; if that answer comes first, the earlier datagram got none.
        QByteArray probe = image(variant, IDENTIFY);
        aim(probe, variant, caller->port());
        caller->send(datagram, port(variant));
        caller->send(probe, port(variant)); // answered after the datagram, whatever it was

        std::optional<Answer> first = caller->receive(variant);
        QVERIFY(first.has_value());
        QCOMPARE(first->image.size(), 24);
        // The answer has to come from the daemon's socket of the same variant and from the address
        // the request was sent to.
        QCOMPARE(ntohs(first->from.sin_port), port(variant));
        QCOMPARE(first->from.sin_addr.s_addr, loopback);
        if (answer >= 0) {
            // The answer repeats the request's type, which is read from the datagram itself: byte
            // 1 in ntalk, byte 0 in old talk.
            QCOMPARE(first->type(), static_cast<std::uint8_t>(datagram[variant == VARIANT_NTALK ? 1 : 0]));
            QCOMPARE(int(first->answer()), answer);
            if (id_num >= 0)
                QCOMPARE(first->id_num(), static_cast<std::uint32_t>(id_num));
            if (variant == VARIANT_NTALK)
                QCOMPARE(int(first->image[0]), 1);
            if (first->type() == LOOK_UP && answer == NOT_HERE)
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(first->addr().data()), 16),
                         QByteArray(16, '\0'));
            // The datagram's own answer has been examined, so the next one has to be the probe's.
            // For a silent row this step is skipped and first already holds the probe's answer.
            first = caller->receive(variant);
            QVERIFY(first.has_value());
        }
        QCOMPARE(first->type(), IDENTIFY); // the probe's answer: nothing else came
        QCOMPARE(first->answer(), SUCCESS);
        QVERIFY(caller->nothing_waiting());

        // This is read only after both answers are in, by which time the daemon has also written
        // the lines that belong to the datagram.
        QStringList written = log->fresh();
        written.removeIf([](const QString& line) { // object lifetimes are another test's
            return line.startsWith(QLatin1String("New table entry at "));
        });
        // The last match is needed for the identify row, whose datagram writes the same line as
        // the probe. Its log holds four lines, the probe's request line is at index 2, and the two
        // before it are the expected ones. The first match would be at index 0 and leave nothing
        // to compare.
        const qsizetype probe_at = written.lastIndexOf(QStringLiteral("Got request type 69 from 127.0.0.1"));
        QVERIFY(probe_at >= 0);
        QCOMPARE(written.mid(0, probe_at), lines);
        QVERIFY(boxes->boxes.empty());
    }

    void every_unknown_type_is_answered_unknown_request() {
        for (int variant : {VARIANT_NTALK, VARIANT_OTALK}) {
            std::vector<QByteArray> datagrams;
            // Types 0 to 3 and IDENTIFY are known requests, so 251 types remain of the 252 from 4
            // to 255.
            for (int type = 4; type <= 255; ++type) {
                if (type == IDENTIFY)
                    continue;
                RequestFields fields = caller->request_fields(variant, static_cast<std::uint8_t>(type));
                datagrams.push_back(request_image(fields));
            }
            // The datagrams go out in portions so that not all 251 wait in the socket buffers at
            // once: three batches of 63 make 189, and the last holds the other 62.
            for (std::size_t at = 0; at < datagrams.size(); at += 63) {
                const std::vector<QByteArray> batch(
                    datagrams.begin() + static_cast<std::ptrdiff_t>(at),
                    datagrams.begin() + static_cast<std::ptrdiff_t>(std::min(at + 63, datagrams.size())));
                const std::vector<Answer> answers = ask_all(batch, variant, batch.size());
                // The sizes are compared first because ask_all returns fewer answers when one is
                // lost, and the loop below indexes answers by the batch's positions.
                QCOMPARE(answers.size(), batch.size());
                for (std::size_t i = 0; i < batch.size(); ++i) {
                    // Answers are matched to requests by position, so this also checks that the
                    // daemon answers in the order in which the requests arrived.
                    QCOMPARE(answers[i].type(),
                             static_cast<std::uint8_t>(batch[i][variant == VARIANT_NTALK ? 1 : 0]));
                    QCOMPARE(answers[i].answer(), UNKNOWN_REQUEST);
                }
            }
        }
    }

    void a_burst_longer_than_one_event_takes_is_answered_whole() {
        std::vector<QByteArray> burst;
        // The burst is 22 datagrams longer than the daemon takes in one event. The rest must be
        // picked up by a later event; if reading stopped at the limit, those 22 answers would be
        // missing.
        for (int i = 0; i < MAX_DATAGRAMS_PER_EVENT + 22; ++i) {
            RequestFields fields = caller->request_fields(VARIANT_NTALK, IDENTIFY);
            fields.pid = static_cast<std::uint32_t>(i);
            burst.push_back(request_image(fields));
        }
        const std::vector<Answer> answers = ask_all(burst, VARIANT_NTALK, burst.size());
        QCOMPARE(answers.size(), burst.size());
    }

    void the_answer_goes_to_ctl_addr_not_to_the_sender() {
        Caller listener;
        for (int variant : {VARIANT_NTALK, VARIANT_OTALK}) {
            // The fields come from listener, so ctl_addr names its socket, while the datagram
            // itself is sent by caller. Sender and control address thus differ, and only one of
            // them can receive the answer.
            RequestFields fields = listener.request_fields(variant, IDENTIFY);
            caller->send(request_image(fields), port(variant));
            const std::optional<Answer> answer = listener.receive(variant);
            QVERIFY(answer.has_value());
            QCOMPARE(answer->answer(), SUCCESS);
            QCOMPARE(ntohs(answer->from.sin_port), port(variant));
            QVERIFY(caller->nothing_waiting());
        }
    }

    void an_invitation_keeps_one_id_and_is_found_and_deleted_across_variants() {
        // The invitation is left over old talk and looked up over ntalk below, so its address has
        // to survive the change from one image layout to the other.
        RequestFields invite = caller->request_fields(VARIANT_OTALK, LEAVE_INVITE);
        invite.l_name = "alice";
        invite.r_name = "bob";
        invite.addr_port = 4321;
        const std::optional<Answer> first = ask(invite);
        invite.addr_port = 9999; // a repeat keeps the first address
        const std::optional<Answer> second = ask(invite);
        // Both answers are checked before either is dereferenced below.
        QVERIFY(first && second);
        QCOMPARE(first->id_num(), 1u);
        QCOMPARE(second->id_num(), 1u);
        // The repeated request was answered with the same id and must not have added a second
        // entry.
        QCOMPARE(daemon->table().size(), size_t{1});

        RequestFields look_up = caller->request_fields(VARIANT_NTALK, LOOK_UP);
        // A look-up is made by the invited side, so the two names change places compared with the
        // invitation.
        look_up.l_name = "bob";
        look_up.r_name = "alice";
        const std::optional<Answer> found = ask(look_up);
        QVERIFY(found.has_value());
        QCOMPARE(found->answer(), SUCCESS);
        QCOMPARE(found->id_num(), 1u);
        QCOMPARE(read_family(found->addr()), std::uint16_t{AF_INET}); // big-endian again
        QCOMPARE(ntohs(wire_port(found->addr())), std::uint16_t{4321});
        QCOMPARE(wire_ipv4(found->addr()), loopback);

        // Look-ups cross the variants, but a delete must come over the variant that left the
        // invitation. The same id is therefore tried twice: over ntalk it is NOT_HERE and the
        // entry stays, and over old talk it succeeds.
        RequestFields remove = caller->request_fields(VARIANT_NTALK, DELETE);
        remove.id_num = 1;
        QCOMPARE(answer_code(remove), int(NOT_HERE)); // left over old talk
        QCOMPARE(daemon->table().size(), size_t{1});
        remove.variant = VARIANT_OTALK;
        QCOMPARE(answer_code(remove), int(SUCCESS));
        QCOMPARE(answer_code(look_up), int(NOT_HERE));
    }

    void answers_leave_from_the_address_the_request_came_to() {
        // 127.0.0.2 is this machine too, but not the address the system
        // would pick to answer 127.0.0.1 from.
        for (int variant : {VARIANT_NTALK, VARIANT_OTALK}) {
            // Only the destination of the datagram changes. The control address is still the
            // caller's own, so the answer arrives on the same socket and its sender address can be
            // compared.
            const std::optional<Answer> direct = ask(caller->request_fields(variant, IDENTIFY), second_loopback);
            QVERIFY(direct.has_value());
            QCOMPARE(direct->from.sin_addr.s_addr, second_loopback);
            QCOMPARE(ntohs(direct->from.sin_port), port(variant));
            const std::optional<Answer> plain = ask(caller->request_fields(variant, IDENTIFY), loopback);
            QVERIFY(plain.has_value());
            QCOMPARE(plain->from.sin_addr.s_addr, loopback);

            // A real client's connected socket drops answers from anywhere else.
            Caller connected;
            QVERIFY(connected.connect_to(second_loopback, port(variant)));
            connected.send(request_image(connected.request_fields(variant, LOOK_UP)), port(variant),
                           second_loopback);
            const std::optional<Answer> answer = connected.receive(variant);
            QVERIFY(answer.has_value());
            QCOMPARE(answer->answer(), NOT_HERE);
        }
    }

    void other_socket_events_are_reported_in_a_box() {
        // The notices are handed straight to the host window, since the sockets are not made to
        // produce them here. The texts show the event's number: FD_WRITE is 2 and FD_CLOSE is 32.
        // The messages are sent one after the other, so the boxes appear in that order.
        send_message(host.get(), WM_NTALKD_EVENT, static_cast<WPARAM>(daemon->ntalkd_sock),
                     make_select_lparam(FD_WRITE, 0));
        send_message(host.get(), WM_OTALKD_EVENT, static_cast<WPARAM>(daemon->otalkd_sock),
                     make_select_lparam(FD_CLOSE, 0));
        QCOMPARE(boxes->boxes.size(), size_t{2});
        QCOMPARE(boxes->boxes[0].text, QStringLiteral("Unknown message 2"));
        QCOMPARE(boxes->boxes[0].caption, QStringLiteral("Talkd Socket Error"));
        QCOMPARE(boxes->boxes[1].text, QStringLiteral("Unknown message 32"));
        QCOMPARE(boxes->boxes[1].caption, QStringLiteral("OTalkd Socket Error"));
    }

    void random_and_cut_datagrams_never_stop_the_service() {
        std::mt19937 random(20240518); // fixed: the same table every run
        auto byte = [&] { return static_cast<char>(random() & 0xFF); };
        for (int variant : {VARIANT_NTALK, VARIANT_OTALK}) {
            const int size = variant == VARIANT_NTALK ? 84 : 76;
            // The valid request is a LEAVE_INVITE, so copies with changed bytes can get as far as
            // adding entries to the table, not only fail its first checks.
            const QByteArray valid = request_image(caller->request_fields(variant, LEAVE_INVITE));
            for (int round = 0; round < 12; ++round) {
                std::vector<QByteArray> datagrams;
                for (int i = 0; i < 40; ++i) {
                    QByteArray d;
                    switch (random() % 4) {
                    case 0: // noise of any length around the image's
                        // The length runs from 0 to size + 11, which for ntalk is 0 to 95.
                        // Datagrams shorter than the image, of its exact size and longer than it
                        // can all occur.
                        d.resize(static_cast<qsizetype>(random() % static_cast<unsigned>(size + 12)));
                        for (char& c : d)
                            c = byte();
                        break;
                    case 1: // a request cut short
                        // The remainder is at most size - 1, so this datagram is always at least
                        // one byte short.
                        d = valid.left(static_cast<qsizetype>(random() % static_cast<unsigned>(size)));
                        break;
                    case 2: // a whole request with bytes changed anywhere
                        d = valid;
                        // The six positions are drawn independently, so the same byte may be hit
                        // twice and fewer than six may change.
                        for (int n = 0; n < 6; ++n)
                            d[static_cast<qsizetype>(random() % static_cast<unsigned>(size))] = byte();
                        break;
                    default: // a whole image of noise
                        d.resize(size);
                        for (char& c : d)
                            c = byte();
                        break;
                    }
                    // Only a datagram of the exact size can get an answer; the rows for one byte
                    // short and one byte long show the silence for the others. So only these need
                    // their control address fixed.
                    if (d.size() == size) {
                        // Answers may only ever go to this test's loopback socket.
                        const int ctl_at = ctl_port_offset(variant) - 2;
                        // The IPv4 address lies four bytes into the control address, after family
                        // and port: bytes 28 to 31 for ntalk and 64 to 67 for old talk. The family
                        // is left as drawn, so the check of it is still exercised.
                        d[ctl_at + 4] = 127;
                        d[ctl_at + 5] = 0;
                        d[ctl_at + 6] = 0;
                        d[ctl_at + 7] = 1;
                        aim(d, variant, caller->port());
                    }
                    datagrams.push_back(d);
                }
                for (const QByteArray& d : datagrams)
                    caller->send(d, port(variant));
                // A probe after the batch is answered: the service goes on.
                RequestFields probe = caller->request_fields(variant, IDENTIFY);
                probe.pid = 0x5EED;
                caller->send(request_image(probe), port(variant));
                bool probe_answered = false;
                // Answers to the batch are read and passed over until the probe's is found. A
                // round sends 41 datagrams, 40 and the probe, so 60 tries are enough to get past
                // them and still end the loop if the probe's answer never shows.
                for (int tries = 0; tries < 60 && !probe_answered; ++tries) {
                    const std::optional<Answer> got = caller->receive(variant);
                    // An answer that does not come ends the test at once, since waiting for the
                    // remaining tries could not bring the probe's.
                    QVERIFY(got.has_value());
                    QCOMPARE(got->image.size(), 24);
                    probe_answered = got->type() == IDENTIFY && got->answer() == SUCCESS;
                }
                QVERIFY(probe_answered);
                clock->advance(1000); // look-ups, ring ticks and expiry get their turn
            }
            // By now the caller's own share may be full of entries left by the noise, so the
            // closing check uses another host to leave its invitation.
            verify_still_serving(variant);
            QVERIFY(daemon->live_entries() <= TABLE_ENTRIES);
        }
    }

    // Every datagram of 85 bytes or more writes "TALKD receive error : Error
    // #10040" whatever the level; a flood of them once added tens of MB.
    // Repeats collapse now, and a flood that does not repeat (each one
    // between two answered requests) is held under the size limit by
    // rotation: the log and its one old file never pass twice the limit.
    void a_flood_of_malformed_datagrams_leaves_the_log_under_its_bound_data() {
        QTest::addColumn<bool>("with_requests");
        QTest::newRow("oversized datagrams only") << false;
        QTest::newRow("oversized datagrams between requests") << true;
    }
    void a_flood_of_malformed_datagrams_leaves_the_log_under_its_bound() {
        QFETCH(bool, with_requests);
        const QString flood_log = dir.filePath(QStringLiteral("flood.log"));
        const QString old_log = flood_log + QStringLiteral(".1");
        // The two rows share one directory and one pair of file names. Without this, the second
        // row would judge files that the first one wrote.
        QFile::remove(flood_log);
        QFile::remove(old_log);
        // The log is one for the process, so the run's own log has to be closed before the flood
        // log can take its place with a limit of 64 KiB.
        close_log();
        QVERIFY(open_log(flood_log, true, 64 * 1024));
        // 100 bytes is longer than the 84 of an ntalk image, so the daemon reports each of these
        // as a receive error.
        const QByteArray oversized(100, 'x');
        // 60 batches of 60 make 3600 oversized datagrams. The error text alone has 34 characters,
        // which gives 122400 bytes when every one is written, well above the 65536 of the limit;
        // so the bound is really put to the test.
        constexpr int batches = 60;
        constexpr int per_batch = 60;
        for (int batch = 0; batch < batches; ++batch) {
            for (int i = 0; i < per_batch; ++i) {
                caller->send(oversized, port(VARIANT_NTALK));
                // An answered request between two oversized datagrams writes lines of its own, so
                // the same error line never follows itself directly and cannot be collapsed.
                if (with_requests) {
                    RequestFields request = caller->request_fields(VARIANT_NTALK, IDENTIFY);
                    request.pid = static_cast<std::uint32_t>(i);
                    caller->send(request_image(request), port(VARIANT_NTALK));
                }
            }
            // A probe at the end of the batch: once every answer is in, the
            // daemon has read every datagram before it.
            RequestFields probe = caller->request_fields(VARIANT_NTALK, IDENTIFY);
            probe.pid = 0x5EED;
            caller->send(request_image(probe), port(VARIANT_NTALK));
            // Oversized datagrams get no answer. That leaves 61 answers in a batch with requests,
            // 60 and the probe's, and the probe's alone otherwise.
            const int expected = with_requests ? per_batch + 1 : 1;
            for (int answered = 0; answered < expected; ++answered) {
                const std::optional<Answer> got = caller->receive(VARIANT_NTALK);
                QVERIFY(got.has_value());
                QCOMPARE(got->type(), static_cast<std::uint8_t>(IDENTIFY));
            }
            while (!caller->nothing_waiting())
                caller->receive(VARIANT_NTALK, 1);
        }
        // The count of the last run of repeats is written when this time has passed. The clock
        // must be moved while the flood log is still open, or that line would not get into it.
        clock->advance(REPEAT_SUMMARY_MS);
        close_log();
        // Later tests read the run's log through the log object, so it is opened again before the
        // checks below, any of which may end the test early.
        QVERIFY(open_log(log->path(), false));
        // What was written around the reopening is skipped, so the next reader starts from here.
        log->fresh();

        QFile current(flood_log);
        QVERIFY(current.open(QIODevice::ReadOnly));
        const QByteArray text = current.readAll();
        // The limit is checked for the current file and for the old one separately, so together
        // they hold at most 128 KiB.
        QVERIFY(text.size() <= 64 * 1024);
        QVERIFY(QFileInfo(old_log).size() <= 64 * 1024);
        QVERIFY(!QFileInfo::exists(flood_log + QStringLiteral(".2")));
        if (!with_requests) {
            // Nothing moved: the collapse alone kept it small, and the first
            // line of the kind is there, with the count of its repeats.
            QVERIFY(!QFileInfo::exists(old_log));
            QVERIFY(text.contains(": TALKD receive error : Error #10040\n"));
            QVERIFY(text.contains(": last message repeated "));
            // Each batch ends with a probe whose lines break the run of repeats, so the error line
            // can be written in full once per batch at the most: 60 times instead of 3600.
            QVERIFY(text.count("TALKD receive error") <= batches);
        } else {
            // Too varied to collapse: the limit held it, and the latest lines are kept.
            QVERIFY(QFileInfo::exists(old_log));
            QVERIFY(text.contains("TALKD receive error : Error #10040"));
        }
    }

    void the_table_refuses_entries_beyond_its_cap_and_keeps_the_others() {
        leave_invitations(static_cast<int>(TABLE_ENTRIES), 1);
        QCOMPARE(daemon->table().size(), TABLE_ENTRIES);
        log->fresh();

        RequestFields one_more = caller->request_fields(VARIANT_NTALK, LEAVE_INVITE);
        one_more.l_name = "inviter";
        one_more.r_name = "invitee";
        // The pids in the table run from 1 to 1024, so 5000 cannot be taken for a repeat of one of
        // them.
        one_more.pid = 5000;
        const std::optional<Answer> refused = ask(one_more);
        QVERIFY(refused.has_value());
        QCOMPARE(refused->answer(), FAILED);
        // A refusal carries id 0, which no accepted invitation in this test has, as ids start at
        // 1.
        QCOMPARE(refused->id_num(), 0u);
        QVERIFY(log->fresh().contains(
            QStringLiteral("Invitation table full, refusing request from 127.0.0.1")));
        QCOMPARE(daemon->table().size(), TABLE_ENTRIES);

        RequestFields repeat = one_more;
        repeat.pid = 1; // the first one, repeated by its host: still its own id
        Caller first_host(inet_addr("127.0.1.1"));
        const std::optional<Answer> again = ask_from(first_host, inet_addr("127.0.1.1"), repeat);
        QVERIFY(again.has_value());
        QCOMPARE(again->answer(), SUCCESS);
        // The first invitation of the test got id 1 because init reset the ids. Getting it again
        // shows that the full table still refreshes an existing entry instead of refusing it.
        QCOMPARE(again->id_num(), 1u);
        // The same request from another host is no repeat: the table has no room for it.
        QCOMPARE(answer_code(repeat), int(FAILED));

        RequestFields look_up = caller->request_fields(VARIANT_OTALK, LOOK_UP);
        look_up.l_name = "invitee";
        look_up.r_name = "inviter";
        QCOMPARE(answer_code(look_up), int(SUCCESS));

        clock->advance(61'000); // all expire; the next search makes room
        // The request that was refused above is now accepted, and the size of 1 shows that all
        // 1024 old entries were removed and not just one to make room.
        QCOMPARE(answer_code(one_more), int(SUCCESS));
        QCOMPARE(daemon->table().size(), size_t{1});
    }

    void one_source_beyond_its_share_alone_is_refused_and_logged_once_per_burst() {
        // The pid alone makes these different invitations: a new pid asks for a new entry, and a
        // pid already in the table refreshes its entry.
        auto invitation = [&](std::uint32_t pid) {
            RequestFields fields = caller->request_fields(VARIANT_NTALK, LEAVE_INVITE);
            fields.l_name = "flooder";
            fields.r_name = "kim";
            fields.pid = pid;
            return fields;
        };
        const QString share_line =
            QStringLiteral("Invitation table share of 127.0.0.1 full (32 entries), refusing its "
                           "new requests");
        const auto share = static_cast<std::uint32_t>(ENTRIES_PER_HOST);
        // These 32 fill the caller's share exactly, so every pid above 32 is over it from now on.
        for (std::uint32_t pid = 1; pid <= share; ++pid)
            QCOMPARE(answer_code(invitation(pid)), int(SUCCESS));
        log->fresh();
        // A burst well past the share, refreshed as a flooder would.
        for (int round = 0; round < 3; ++round) {
            for (std::uint32_t pid = 1; pid <= share; ++pid)
                QCOMPARE(answer_code(invitation(pid)), int(SUCCESS)); // its own stay theirs
            // 40 refusals in each of three rounds make 120, and only one log line may come of
            // them.
            for (std::uint32_t pid = share + 1; pid <= share + 40; ++pid) {
                const std::optional<Answer> refused = ask(invitation(pid));
                QVERIFY(refused.has_value());
                QCOMPARE(refused->answer(), FAILED);
                QCOMPARE(refused->id_num(), 0u);
            }
            // 30 seconds is short enough on both counts: the entries are refreshed before they
            // expire, and the refusals of the next round still belong to the same burst.
            clock->advance(30'000);
        }
        QCOMPARE(log->fresh().count(share_line), 1);
        // Refused requests leave nothing behind, and the refreshed ones add nothing.
        QCOMPARE(daemon->table().size(), ENTRIES_PER_HOST);
        // Its new calls too, before any look-up starts.
        const int look_ups = dns->requests();
        // An announcement starts a resolver look-up when it is accepted. The number of requests to
        // the resolver is taken before and compared after, so the refusal must come before that
        // work begins.
        RequestFields announcement = caller->request_fields(VARIANT_NTALK, ANNOUNCE);
        announcement.l_name = "flooder";
        announcement.r_name = "kim";
        QCOMPARE(answer_code(announcement), int(FAILED));
        QCOMPARE(dns->requests(), look_ups);

        // Another host is served as ever, and finds what it looks up.
        Caller other(second_loopback);
        // The second host has a share of its own, and the table as a whole is far from full, so
        // the flooder's refusals must not touch it.
        RequestFields invite = other.request_fields(VARIANT_NTALK, LEAVE_INVITE);
        invite.l_name = "genuine";
        invite.r_name = "kim";
        const std::optional<Answer> left = ask_from(other, second_loopback, invite);
        QVERIFY(left.has_value());
        QCOMPARE(left->answer(), SUCCESS);
        RequestFields look_up = caller->request_fields(VARIANT_NTALK, LOOK_UP);
        // Both hosts have invited kim. Naming genuine as the remote side makes the look-up depend
        // on the second host's entry and not on one of the flooder's.
        look_up.l_name = "kim";
        look_up.r_name = "genuine";
        QCOMPARE(answer_code(look_up), int(SUCCESS));

        // Once its entries expire the flooder is let in again; its next
        // burst is a new one and logged again.
        clock->advance(61'000);
        QCOMPARE(answer_code(invitation(1000)), int(SUCCESS));
        // Pids 1001 to 1031 are 31 more, which together with 1000 fill the share of 32 again
        // without any refusal.
        for (std::uint32_t pid = 1001; pid < 1000 + share; ++pid)
            QCOMPARE(answer_code(invitation(pid)), int(SUCCESS));
        log->fresh();
        // Two refusals follow each other so that the count below checks both rules: the new burst
        // is logged, and its second refusal is not.
        QCOMPARE(answer_code(invitation(2000)), int(FAILED));
        QCOMPARE(answer_code(invitation(2001)), int(FAILED));
        QCOMPARE(log->fresh().count(share_line), 1);
    }

    // The README: refusals of a host form one burst until 60 s pass without
    // one; the host keeps its own entries alive all the while.
    void a_host_refused_again_after_61_seconds_is_logged_again_data() {
        // pause_s is the time from the first refusal to the second, and lines is how often the
        // second one may be logged.
        QTest::addColumn<int>("pause_s");
        QTest::addColumn<int>("lines");
        QTest::newRow("60 s: the same burst") << 60 << 0;
        QTest::newRow("61 s: a new burst") << 61 << 1;
    }
    void a_host_refused_again_after_61_seconds_is_logged_again() {
        QFETCH(int, pause_s);
        QFETCH(int, lines);
        auto invitation = [&](std::uint32_t pid) {
            RequestFields fields = caller->request_fields(VARIANT_NTALK, LEAVE_INVITE);
            fields.l_name = "busy";
            fields.pid = pid;
            return fields;
        };
        const auto share = static_cast<std::uint32_t>(ENTRIES_PER_HOST);
        // The first call fills the share and every later one only refreshes it, because the pids
        // are the same. A failed comparison in here returns from the lambda, not from the test.
        auto refresh_share = [&] {
            for (std::uint32_t pid = 1; pid <= share; ++pid)
                QCOMPARE(answer_code(invitation(pid)), int(SUCCESS));
        };
        refresh_share();
        const QString share_line =
            QStringLiteral("Invitation table share of 127.0.0.1 full (32 entries), refusing its "
                           "new requests");
        log->fresh();
        // This refusal opens the burst, and the pause is counted from it.
        QCOMPARE(answer_code(invitation(share + 1)), int(FAILED));
        QCOMPARE(log->fresh().count(share_line), 1);
        // Repeats are no refusals: they keep the entries from expiring.
        clock->advance(30'000);
        // The pause is split for the entries' sake. In one step of 61 seconds they would expire,
        // the share would be free, and the next request would be accepted instead of refused.
        refresh_share();
        // 30 seconds have gone by already, so the rest is 30 for the first row and 31 for the
        // second, which makes 60 and 61 in all. The multiplication is done in 64 bits.
        clock->advance(std::int64_t{pause_s - 30} * 1000);
        refresh_share();
        // Another pid than the first refused one; it is just as new to the table, so it needs an
        // entry that the share does not have.
        QCOMPARE(answer_code(invitation(share + 2)), int(FAILED));
        QCOMPARE(log->fresh().count(share_line), lines);
    }

    void a_thousand_invitations_leave_the_daemon_responsive() {
        // The invitations come over old talk and the look-up below over ntalk, so the search runs
        // through a table that the other variant has filled.
        leave_invitations(1000, 1, VARIANT_OTALK);
        QCOMPARE(daemon->table().size(), size_t{1000});
        RequestFields look_up = caller->request_fields(VARIANT_NTALK, LOOK_UP);
        // No invitation is meant for this name, so no entry can end the search with a match.
        look_up.l_name = "nobody";
        caller->send(request_image(look_up), port(VARIANT_NTALK));
        const std::optional<Answer> answer = caller->receive(VARIANT_NTALK, 20);
        QVERIFY(answer.has_value());
        QCOMPARE(answer->answer(), NOT_HERE);
        // With 1000 entries in the table there is still room below the cap of 1024, so the
        // newcomer's invitation has to be accepted.
        verify_still_serving(VARIANT_NTALK);
    }

};

// The tests need an event loop and the application's path but no windows, so the main function
// made here sets up a QCoreApplication. The moc include after it is needed because the class with
// Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDaemonService)
#include "test_daemon_service.moc"

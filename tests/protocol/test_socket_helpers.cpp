// The socket helpers on real loopback sockets: closing, the two kinds of
// talk socket, their failures, and what a socket error report shows and logs.
#include "platform/log.h"
#include "platform/window_messages.h"
#include "protocol/socket_helpers.h"
#include "support/socket_event_recorder.h"
#include "support/test_support.h"
#include "testing/message_box_recorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <vector>

using namespace zk;

namespace {

using zk::test::SocketEventRecorder;

const std::uint32_t loopback = inet_addr("127.0.0.1");
// A documentation address no interface has: binding to it must fail.
const std::uint32_t foreign = inet_addr("192.0.2.1");

} // namespace

class TestSocketHelpers : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    MessageBoxRecorder recorder; // installed while the test object lives
    qsizetype log_read = 0;

    QString log_path() const { return dir.filePath(QStringLiteral("zandrik.log")); }

    // The texts of the log lines written since the last call, without time stamps.
    QStringList new_log_lines() {
        QFile file(log_path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = file.readAll();
        const QByteArray fresh = all.mid(log_read);
        log_read = all.size();
        QStringList lines;
        for (const QByteArray& line : fresh.split('\n')) {
            if (line.isEmpty())
                continue;
            const qsizetype cut = line.indexOf(": ");
            lines << QString::fromUtf8(cut < 0 ? line : line.mid(cut + 2));
        }
        return lines;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QVERIFY(open_log(log_path(), true));
        log_level = LOG_TRACE;
    }
    void cleanupTestCase() {
        close_log();
        log_level = 0;
    }
    void init() {
        own_address = loopback;
        recorder.clear();
        // A fresh log per case: a line repeating the last case's would be
        // counted, not written.
        close_log();
        QVERIFY(open_log(log_path(), true));
        log_read = 0;
    }

    void killsocket_on_an_invalid_handle_only_logs() {
        SOCKET s = INVALID_SOCKET;
        QCOMPARE(Killsocket(s), 0);
        QCOMPARE(s, INVALID_SOCKET);
        QCOMPARE(new_log_lines(), QStringList{QStringLiteral("Killsocket(-1): already invalid")});
    }

    void killsocket_twice_closes_once() {
        SOCKET s = ws_socket(AF_INET, SOCK_DGRAM, 0);
        QVERIFY(s != INVALID_SOCKET);
        const SOCKET number = s;
        QCOMPARE(Killsocket(s), 0);
        QCOMPARE(s, INVALID_SOCKET);
        sockaddr_in address{};
        QCOMPARE(ws_getsockname(number, &address), SOCKET_ERROR); // really closed
        QCOMPARE(Killsocket(s), 0);
        QCOMPARE(new_log_lines(),
                 (QStringList{QStringLiteral("Killsocket(%1): closesocket returns 0").arg(number),
                              QStringLiteral("Killsocket(-1): already invalid")}));
    }

    // The system has let go of the descriptor even when close fails, so the
    // handle must not be kept for a second close.
    void killsocket_of_a_stale_handle_fails_and_forgets_it() {
        SOCKET s = ws_socket(AF_INET, SOCK_DGRAM, 0);
        QVERIFY(s != INVALID_SOCKET);
        const SOCKET number = s;
        QCOMPARE(ws_closesocket(number), 0);
        QCOMPARE(Killsocket(s), SOCKET_ERROR);
        QCOMPARE(s, INVALID_SOCKET);
        QCOMPARE(new_log_lines(),
                 QStringList{QStringLiteral("Killsocket(%1): closesocket returns -1").arg(number)});
    }

    void init_dgram_binds_to_own_address_and_posts_reads() {
        SocketEventRecorder window;
        sockaddr_in address{};
        SOCKET s = init_dgram(address, &window, WM_NTALK_EVENT);
        QVERIFY(s != INVALID_SOCKET);
        QCOMPARE(address.sin_family, sa_family_t{AF_INET});
        QCOMPARE(address.sin_addr.s_addr, loopback);
        QVERIFY(address.sin_port != 0);
        sockaddr_in bound{};
        QCOMPARE(ws_getsockname(s, &bound), 0);
        QCOMPARE(bound.sin_port, address.sin_port);
        QVERIFY(recorder.boxes.empty());

        SOCKET sender = ws_socket(AF_INET, SOCK_DGRAM, 0);
        QVERIFY(sender != INVALID_SOCKET);
        QCOMPARE(ws_sendto(sender, "ping", 4, address), 4);
        QVERIFY(test::pump_until([&] { return !window.events.empty(); }));
        QCOMPARE(window.events.front().message, unsigned{WM_NTALK_EVENT});
        QCOMPARE(window.events.front().socket, s);
        QCOMPARE(window.events.front().event, static_cast<unsigned>(FD_READ));
        Killsocket(sender);
        Killsocket(s);
    }

    void open_socket_binds_to_own_address() {
        SOCKET talk_socket = INVALID_SOCKET;
        sockaddr_in talk_addr{};
        QVERIFY(open_socket(talk_socket, talk_addr));
        QVERIFY(talk_socket != INVALID_SOCKET);
        QCOMPARE(talk_addr.sin_family, sa_family_t{AF_INET});
        QCOMPARE(talk_addr.sin_addr.s_addr, loopback);
        QVERIFY(talk_addr.sin_port != 0);
        sockaddr_in bound{};
        QCOMPARE(ws_getsockname(talk_socket, &bound), 0);
        QCOMPARE(bound.sin_port, talk_addr.sin_port);
        QCOMPARE(new_log_lines(), QStringList{QStringLiteral("Got talk socket (%1)").arg(talk_socket)});
        QVERIFY(recorder.boxes.empty());
        Killsocket(talk_socket);
    }

    // Keys go out as they are typed: the talk socket, and the connection it
    // accepts, do not hold a small write back for the peer's acknowledgement.
    void talk_sockets_send_keys_at_once() {
        const auto no_delay = [](int fd) {
            int on = 0;
            socklen_t size = sizeof on;
            return ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &size) == 0 && on != 0;
        };
        SOCKET listener = INVALID_SOCKET;
        sockaddr_in address{};
        QVERIFY(open_socket(listener, address));
        QVERIFY(no_delay(listener));
        QCOMPARE(ws_listen(listener, 1), 0);
        const int caller = ::socket(AF_INET, SOCK_STREAM, 0);
        QCOMPARE(::connect(caller, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        SOCKET accepted = ws_accept(listener, nullptr); // a loopback connect is through
        QVERIFY(accepted != INVALID_SOCKET);
        QVERIFY(no_delay(accepted));
        ::close(caller);
        Killsocket(accepted);
        Killsocket(listener);
        new_log_lines();
    }

    // Binding to an address this machine does not have fails in both helpers,
    // and the report carries the bind's error, not that of a later close.
    void bind_failures_are_reported_data() {
        QTest::addColumn<bool>("control");
        QTest::addColumn<QString>("step");
        QTest::newRow("open_socket") << false << QStringLiteral("Binding local socket");
        QTest::newRow("init_dgram") << true << QStringLiteral("Couldn't bind control socket");
    }
    void bind_failures_are_reported() {
        QFETCH(bool, control);
        QFETCH(QString, step);
        own_address = foreign;
        SOCKET s = INVALID_SOCKET;
        sockaddr_in address{};
        SocketEventRecorder window;
        if (control) {
            s = init_dgram(address, &window, WM_OTALK_EVENT);
            QCOMPARE(s, INVALID_SOCKET);
        } else {
            QVERIFY(!open_socket(s, address));
            QVERIFY(s != INVALID_SOCKET); // left for the window to close
        }
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QVERIFY(recorder.boxes[0].text.startsWith(
            QStringLiteral("Error #%1 (EADDRNOTAVAIL").arg(WSAEADDRNOTAVAIL)));
        QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Zandrik : ") + step);
        QCOMPARE(recorder.boxes[0].style, MB_OK | MB_ICONWARNING);
        const QStringList lines = new_log_lines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last(), QStringLiteral("%1 : Error #%2").arg(step).arg(WSAEADDRNOTAVAIL));
        Killsocket(s);
    }

    // The box: the number with its Linux name, what happened, then the
    // caller's advice or else the number's own; the log keeps the number only.
    void reports_data() {
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QString>("box");
        const QString happened =
            QStringLiteral("Error #10048 (EADDRINUSE, address already in use)\n\n"
                           "Another program already uses this address and port.\n\n");
        QTest::newRow("shown") << true << QString()
                               << happened + QStringLiteral("Close the other talk program or daemon");
        QTest::newRow("shown with advice") << true << QStringLiteral("Stop talkd.")
                                           << happened + QStringLiteral("Stop talkd.");
        QTest::newRow("log only") << false << QString() << QString();
    }
    void reports() {
        QFETCH(bool, show);
        QFETCH(QString, advice);
        QFETCH(QString, box);
        set_last_socket_error(WSAEADDRINUSE);
        report_socket_error(QStringLiteral("NTALK Control socket bind"), show, advice);
        QCOMPARE(recorder.boxes.size(), std::size_t{show ? 1u : 0u});
        if (show) {
            QVERIFY2(recorder.boxes[0].text.startsWith(box), qPrintable(recorder.boxes[0].text));
            if (!advice.isEmpty())
                QCOMPARE(recorder.boxes[0].text, box);
            QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Zandrik : NTALK Control socket bind"));
            QCOMPARE(recorder.boxes[0].style, MB_OK | MB_ICONWARNING);
        }
        QCOMPARE(new_log_lines(),
                 QStringList{QStringLiteral("NTALK Control socket bind : Error #10048")});
    }

    // The step text is the caller's and may hold anything; the log keeps it on one line.
    void report_text_is_not_a_format() {
        set_last_socket_error(WSAECONNREFUSED);
        report_socket_error(QStringLiteral("step %s %d 100%"), false);
        QCOMPARE(new_log_lines(), QStringList{QStringLiteral("step %s %d 100% : Error #10061")});
    }
};

QTEST_GUILESS_MAIN(TestSocketHelpers)
#include "test_socket_helpers.moc"

// The WinSock-shaped socket layer on real loopback sockets: error numbers,
// datagrams (including cut ones), and async_select's event rules for UDP and
// TCP: read, accept, connect, write and close events and when they come back.
#include "platform/message_target.h"
#include "platform/winsock.h"
#include "support/socket_event_recorder.h"
#include "support/test_support.h"

#include <QTest>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <vector>

using namespace zk;
using zk::test::pump_until;

namespace {

// Drives the ws_ calls and async_select on loopback sockets from one thread, with Qt's event loop
// carrying events to a recorder. The helpers make bound sockets or a connected pair; a test then
// asks for events, makes its socket calls, pumps with wait_until until the expected event is
// recorded, and often runs settle to see that no more come. A failing call returns SOCKET_ERROR or
// INVALID_SOCKET, and its reason is read from last_socket_error straight afterwards. The sockets
// do not block, so WSAEWOULDBLOCK means not yet rather than a failure.
constexpr unsigned event_message = 0x405;
// Kept in network byte order, so it can be compared with sin_addr.s_addr as it stands.
const std::uint32_t loopback = htonl(INADDR_LOOPBACK);

using zk::test::SocketEventRecorder;

// pump_until with a short real pause between rounds, since sockets and the
// kernel's loopback take their own time.
bool wait_until(const std::function<bool()>& done, int max_rounds = 1000) {
    // With the default 1000 rounds and a 2 ms pause after each, a condition that never holds costs
    // at least about two seconds.
    for (int round = 0; round < max_rounds; ++round) {
        if (pump_until(done, 1))
            return true;
        QTest::qWait(2);
    }
    // One more look, for what arrived during the last pause.
    return pump_until(done, 1);
}

// Lets the event loop run a while, for checks that nothing more comes.
void settle() {
    for (int round = 0; round < 10; ++round)
        QTest::qWait(2);
}

// A socket of the given type bound to 127.0.0.1 with a port the system chose.
SOCKET bound_socket(int type, sockaddr_in& address) {
    const SOCKET s = ws_socket(AF_INET, type, 0);
    if (s == INVALID_SOCKET)
        return s;
    // Port 0 lets the system choose, so the real port is known only after the bind, and
    // getsockname has to come second.
    if (ws_bind(s, make_address(loopback, 0)) != 0 || ws_getsockname(s, &address) != 0) {
        // The caller gets either a bound socket to close or INVALID_SOCKET with nothing left open.
        ws_closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// Receives one datagram or stream chunk, waiting on the event loop until one is there.
int receive_when_ready(SOCKET s, char* buffer, int length, sockaddr_in* from = nullptr) {
    int result = SOCKET_ERROR;
    // The receive happens inside the condition, and its result is kept outside it. The wait ends
    // with data or with any error but WSAEWOULDBLOCK, so a real failure is returned without using
    // up all the rounds; a wait that runs out returns SOCKET_ERROR too.
    wait_until([&] {
        result = ws_recvfrom(s, buffer, length, from);
        return result != SOCKET_ERROR || last_socket_error() != WSAEWOULDBLOCK;
    });
    return result;
}

// A connected TCP pair on loopback: client made by connect, server by accept.
struct TcpPair {
    // INVALID_SOCKET marks a member with nothing to close. A test that closes one of these sockets
    // itself must set the member back to it, or the destructor would close the same number again.
    SOCKET listener = INVALID_SOCKET;
    SOCKET client = INVALID_SOCKET;
    SOCKET server = INVALID_SOCKET;

    bool open() {
        sockaddr_in address{};
        listener = bound_socket(SOCK_STREAM, address);
        if (listener == INVALID_SOCKET || ws_listen(listener, 5) != 0)
            return false;
        client = ws_socket(AF_INET, SOCK_STREAM, 0);
        const int connected = ws_connect(client, address);
        // A connect under way reports WSAEWOULDBLOCK, which is as good as success here: the accept
        // below shows that the connection was made.
        if (connected != 0 && last_socket_error() != WSAEWOULDBLOCK)
            return false;
        return wait_until([&] {
            // The connection may not have reached the listener yet, so the accept is tried again
            // each round until it gives a socket.
            server = ws_accept(listener, nullptr);
            return server != INVALID_SOCKET;
        });
    }
    // Runs also when a failed QVERIFY leaves the test early, so the sockets do not stay open for
    // the tests that follow.
    ~TcpPair() {
        for (SOCKET s : {listener, client, server})
            if (s != INVALID_SOCKET)
                ws_closesocket(s);
    }
};

} // namespace

class TestWinsock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errno_values_map_to_winsock_numbers_data() {
        QTest::addColumn<int>("errno_value");
        QTest::addColumn<int>("winsock");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("EINTR") << EINTR << 10004;
        QTest::newRow("EACCES") << EACCES << 10013;
        QTest::newRow("EPERM") << EPERM << 10013;
        QTest::newRow("EINVAL") << EINVAL << 10022;
        QTest::newRow("EAGAIN") << EAGAIN << 10035;
        // A connect under way shares its number with a read that finds nothing, which is why the
        // tests below expect WSAEWOULDBLOCK from ws_connect.
        QTest::newRow("EINPROGRESS") << EINPROGRESS << 10035;
        QTest::newRow("EBADF") << EBADF << 10038;
        QTest::newRow("ENOTSOCK") << ENOTSOCK << 10038;
        QTest::newRow("EMSGSIZE") << EMSGSIZE << 10040;
        QTest::newRow("EADDRINUSE") << EADDRINUSE << 10048;
        QTest::newRow("EADDRNOTAVAIL") << EADDRNOTAVAIL << 10049;
        QTest::newRow("ENETUNREACH") << ENETUNREACH << 10051;
        QTest::newRow("ECONNRESET") << ECONNRESET << 10054;
        QTest::newRow("EPIPE: the peer has gone") << EPIPE << 10054;
        QTest::newRow("ENOTCONN") << ENOTCONN << 10057;
        QTest::newRow("ETIMEDOUT") << ETIMEDOUT << 10060;
        QTest::newRow("ECONNREFUSED") << ECONNREFUSED << 10061;
        QTest::newRow("EHOSTUNREACH") << EHOSTUNREACH << 10065;
        // An errno without a number of its own becomes 10022, the same as EINVAL.
        QTest::newRow("no counterpart") << EIO << 10022;
    }
    void errno_values_map_to_winsock_numbers() {
        QFETCH(int, errno_value);
        QFETCH(int, winsock);
        QCOMPARE(winsock_error_from_errno(errno_value), winsock);
    }

    void dotted_quads_read_and_print_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("loopback") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("broadcast") << QStringLiteral("255.255.255.255") << true;
        QTest::newRow("three parts") << QStringLiteral("127.0.1") << false;
        QTest::newRow("part too big") << QStringLiteral("256.1.1.1") << false;
        QTest::newRow("a name") << QStringLiteral("localhost") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void dotted_quads_read_and_print() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        std::uint32_t address = 0;
        QCOMPARE(parse_dotted(text.toStdString(), address), valid);
        // A text that was refused gives no address to print, so only the valid ones make the way
        // back.
        if (valid)
            QCOMPARE(QString::fromStdString(dotted(address)), text);
    }

    void calls_on_a_non_socket_fail_with_wsaenotsock() {
        const SOCKET s = ws_socket(AF_INET, SOCK_DGRAM, 0);
        QVERIFY(s != INVALID_SOCKET);
        // The number is kept after the close and used as a socket that is no more. No new socket
        // may be made before the checks end, since the system could give it the same number.
        QCOMPARE(ws_closesocket(s), 0);
        SocketEventRecorder r;
        QCOMPARE(async_select(s, &r, event_message, FD_READ), SOCKET_ERROR);
        QCOMPARE(last_socket_error(), WSAENOTSOCK);
        QCOMPARE(ws_send(s, "x", 1), SOCKET_ERROR);
        QCOMPARE(last_socket_error(), WSAENOTSOCK);
        QCOMPARE(ws_closesocket(s), SOCKET_ERROR);
        QCOMPARE(last_socket_error(), WSAENOTSOCK);
    }

    void udp_round_trip_reports_sender_and_chosen_port() {
        sockaddr_in a_addr{}, b_addr{};
        const SOCKET a = bound_socket(SOCK_DGRAM, a_addr);
        const SOCKET b = bound_socket(SOCK_DGRAM, b_addr);
        QVERIFY(a != INVALID_SOCKET && b != INVALID_SOCKET);
        QVERIFY(a_addr.sin_port != 0);
        QCOMPARE(a_addr.sin_family, sa_family_t{AF_INET});
        QCOMPARE(a_addr.sin_addr.s_addr, loopback);

        char buffer[32] = {};
        // Nothing has been sent yet, so the receive must come back at once instead of waiting.
        QCOMPARE(ws_recvfrom(b, buffer, sizeof buffer, nullptr), SOCKET_ERROR);
        QCOMPARE(last_socket_error(), WSAEWOULDBLOCK);

        QCOMPARE(ws_sendto(a, "hello", 5, b_addr), 5);
        sockaddr_in from{};
        QCOMPARE(receive_when_ready(b, buffer, sizeof buffer, &from), 5);
        QCOMPARE(QByteArray(buffer, 5), QByteArray("hello"));
        // The sender was bound before it sent, so the datagram carries the port that bound_socket
        // reported.
        QCOMPARE(from.sin_port, a_addr.sin_port);
        QCOMPARE(from.sin_addr.s_addr, loopback);
        ws_closesocket(a);
        ws_closesocket(b);
    }

    void a_datagram_too_long_fails_and_is_consumed_data() {
        QTest::addColumn<bool>("with_recvfrom");
        // Both receive calls have to turn a cut datagram into an error, as plain Linux calls would
        // return 10 bytes and no failure.
        QTest::newRow("recvfrom") << true;
        QTest::newRow("recv") << false;
    }
    void a_datagram_too_long_fails_and_is_consumed() {
        QFETCH(bool, with_recvfrom);
        sockaddr_in a_addr{}, b_addr{};
        const SOCKET a = bound_socket(SOCK_DGRAM, a_addr);
        const SOCKET b = bound_socket(SOCK_DGRAM, b_addr);
        QVERIFY(a != INVALID_SOCKET && b != INVALID_SOCKET);
        const QByteArray long_one(100, 'L');
        QCOMPARE(ws_sendto(a, long_one.constData(), 100, b_addr), 100);
        // Sent behind the long one to show where the next receive starts: it must find these 5
        // bytes, not the 90 that did not fit.
        QCOMPARE(ws_sendto(a, "short", 5, b_addr), 5);

        char buffer[10] = {};
        int result = SOCKET_ERROR;
        QVERIFY(wait_until([&] {
            result = with_recvfrom ? ws_recvfrom(b, buffer, sizeof buffer, nullptr)
                                   : ws_recv(b, buffer, sizeof buffer);
            return result != SOCKET_ERROR || last_socket_error() != WSAEWOULDBLOCK;
        }));
        QCOMPARE(result, SOCKET_ERROR);
        QCOMPARE(last_socket_error(), WSAEMSGSIZE);
        QCOMPARE(QByteArray(buffer, 10), long_one.left(10)); // its head still arrives

        QCOMPARE(receive_when_ready(b, buffer, sizeof buffer), 5); // the next one is whole
        QCOMPARE(QByteArray(buffer, 5), QByteArray("short"));
        ws_closesocket(a);
        ws_closesocket(b);
    }

    void read_events_come_again_only_after_a_recv() {
        sockaddr_in a_addr{}, b_addr{};
        const SOCKET a = bound_socket(SOCK_DGRAM, a_addr);
        const SOCKET b = bound_socket(SOCK_DGRAM, b_addr);
        QVERIFY(a != INVALID_SOCKET && b != INVALID_SOCKET);
        SocketEventRecorder r;
        QCOMPARE(async_select(b, &r, event_message, FD_READ), 0);
        // Both datagrams are sent before the event loop runs, yet they must give a single read
        // event until something is received.
        QCOMPARE(ws_sendto(a, "one", 3, b_addr), 3);
        QCOMPARE(ws_sendto(a, "two", 3, b_addr), 3);

        QVERIFY(wait_until([&] { return r.count(b, FD_READ) == 1; }));
        settle(); // not reading: no flood
        QCOMPARE(r.events.size(), size_t{1});
        QCOMPARE(r.events[0].error, 0);

        char buffer[8] = {};
        QCOMPARE(ws_recvfrom(b, buffer, sizeof buffer, nullptr), 3);
        // The first receive arms the event again, and as "two" is still unread, it comes without
        // any new datagram.
        QVERIFY(wait_until([&] { return r.count(b, FD_READ) == 2; })); // the second is waiting
        QCOMPARE(ws_recvfrom(b, buffer, sizeof buffer, nullptr), 3);
        settle(); // nothing left, nothing more
        QCOMPARE(r.events.size(), size_t{2});
        ws_closesocket(a);
        ws_closesocket(b);
    }

    void binding_a_port_in_use_fails_with_wsaeaddrinuse() {
        sockaddr_in taken{};
        const SOCKET first = bound_socket(SOCK_DGRAM, taken);
        QVERIFY(first != INVALID_SOCKET);
        const SOCKET second = ws_socket(AF_INET, SOCK_DGRAM, 0);
        // The address filled in for the first socket includes its chosen port, so this bind asks
        // for exactly the same one.
        QCOMPARE(ws_bind(second, taken), SOCKET_ERROR);
        QCOMPARE(last_socket_error(), WSAEADDRINUSE);
        ws_closesocket(first);
        ws_closesocket(second);
    }

    void stopped_events_never_arrive_data() {
        QTest::addColumn<bool>("close");
        QTest::newRow("socket closed") << true;
        QTest::newRow("events 0") << false;
    }
    void stopped_events_never_arrive() {
        QFETCH(bool, close);
        sockaddr_in a_addr{}, b_addr{};
        const SOCKET a = bound_socket(SOCK_DGRAM, a_addr);
        const SOCKET b = bound_socket(SOCK_DGRAM, b_addr);
        QVERIFY(a != INVALID_SOCKET && b != INVALID_SOCKET);
        SocketEventRecorder r;
        QCOMPARE(async_select(b, &r, event_message, FD_READ | FD_WRITE), 0);
        QCOMPARE(ws_sendto(a, "late", 4, b_addr), 4);
        // One round lets the notifiers fire, so events may already be queued.
        QCoreApplication::processEvents();
        // Forgets what has already been delivered, so that whatever is recorded from here on came
        // after the stop.
        r.events.clear();
        if (close)
            QCOMPARE(ws_closesocket(b), 0);
        else
            QCOMPARE(async_select(b, &r, event_message, 0), 0);
        settle();
        if (close) {
            // Closing also drops the events still queued for the socket, whereas asking for events
            // 0 may let those through, as the other branch allows.
            QVERIFY(r.events.empty());
        } else {
            for (const SocketEventRecorder::Event& e : r.events) // only what was queued before
                QVERIFY(e.event == FD_READ || e.event == FD_WRITE);
            const size_t seen = r.events.size();
            // A fresh datagram would bring a read event if the socket were still watched; the
            // count must stay as it was.
            QCOMPARE(ws_sendto(a, "more", 4, b_addr), 4);
            settle();
            QCOMPARE(r.events.size(), seen);
            // The other branch has closed this socket already.
            ws_closesocket(b);
        }
        ws_closesocket(a);
    }

    void events_for_a_deleted_target_are_dropped() {
        sockaddr_in a_addr{}, b_addr{};
        const SOCKET a = bound_socket(SOCK_DGRAM, a_addr);
        const SOCKET b = bound_socket(SOCK_DGRAM, b_addr);
        QVERIFY(a != INVALID_SOCKET && b != INVALID_SOCKET);
        auto r = std::make_unique<SocketEventRecorder>();
        QCOMPARE(async_select(b, r.get(), event_message, FD_READ | FD_WRITE), 0);
        QCOMPARE(ws_sendto(a, "x", 1, b_addr), 1);
        QCoreApplication::processEvents();
        r.reset(); // events may be queued for it: they must go nowhere
        settle();
        SocketEventRecorder other;
        // The datagram was never received, so a new target is told of it at once. This also shows
        // that the socket still works after its first target has gone.
        QCOMPARE(async_select(b, &other, event_message, FD_READ), 0);
        QVERIFY(wait_until([&] { return other.count(b, FD_READ) == 1; }));
        ws_closesocket(a);
        ws_closesocket(b);
    }

    void tcp_accept_and_connect_events() {
        // The count is compared with this starting value and not with zero, so sockets left open
        // elsewhere do not matter.
        const std::size_t open_before = open_socket_count();
        sockaddr_in listen_addr{};
        const SOCKET listener = bound_socket(SOCK_STREAM, listen_addr);
        QVERIFY(listener != INVALID_SOCKET);
        QCOMPARE(ws_listen(listener, 5), 0);
        SocketEventRecorder server_side, client_side;
        // Reading and closing are asked for on the listener for the sake of the sockets it
        // accepts, which take over its events.
        QCOMPARE(
            async_select(listener, &server_side, event_message, FD_ACCEPT | FD_READ | FD_CLOSE), 0);

        const SOCKET one = ws_socket(AF_INET, SOCK_STREAM, 0);
        const SOCKET two = ws_socket(AF_INET, SOCK_STREAM, 0);
        const long wanted = FD_CONNECT | FD_WRITE | FD_READ | FD_CLOSE;
        // The events are asked for before the connect, so that its outcome can be reported however
        // soon it comes.
        QCOMPARE(async_select(one, &client_side, event_message, wanted), 0);
        QCOMPARE(async_select(two, &client_side, event_message, wanted), 0);
        for (SOCKET s : {one, two}) {
            QCOMPARE(ws_connect(s, listen_addr), SOCKET_ERROR);
            QCOMPARE(last_socket_error(), WSAEWOULDBLOCK);
        }

        // The write event is the last one a client gets on connecting, so once it is there the
        // connect event can be checked without more waiting.
        QVERIFY(wait_until([&] {
            return client_side.count(one, FD_WRITE) == 1 && client_side.count(two, FD_WRITE) == 1 &&
                   server_side.count(listener, FD_ACCEPT) == 1;
        }));
        for (SOCKET s : {one, two}) {
            QCOMPARE(client_side.count(s, FD_CONNECT), 1);
            QCOMPARE(client_side.first(s, FD_CONNECT)->error, 0);
            // first gives a place in the recorder's list, where a lower place means an earlier
            // arrival: connect must come before write.
            QVERIFY(client_side.first(s, FD_CONNECT) < client_side.first(s, FD_WRITE));
        }
        settle(); // two waiting connections, still one accept event
        QCOMPARE(server_side.count(listener, FD_ACCEPT), 1);

        sockaddr_in peer{}, one_addr{};
        const SOCKET accepted = ws_accept(listener, &peer);
        QVERIFY(accepted != INVALID_SOCKET);
        QCOMPARE(ws_getsockname(one, &one_addr), 0);
        // Connections are accepted in the order they were made, so the first one belongs to the
        // client that connected first.
        QCOMPARE(peer.sin_port, one_addr.sin_port);
        // The accept arms the event again, and the second connection is still waiting, so another
        // event follows.
        QVERIFY(wait_until([&] { return server_side.count(listener, FD_ACCEPT) == 2; }));
        const SOCKET accepted_two = ws_accept(listener, nullptr);
        QVERIFY(accepted_two != INVALID_SOCKET);
        // Both connections are taken, so a third accept finds none and reports that it would
        // block.
        QCOMPARE(ws_accept(listener, nullptr), INVALID_SOCKET);
        QCOMPARE(last_socket_error(), WSAEWOULDBLOCK);

        // An accepted socket has the listener's events without asking.
        QCOMPARE(ws_send(one, "hi", 2), 2);
        QVERIFY(wait_until([&] { return server_side.count(accepted, FD_READ) == 1; }));
        char buffer[4] = {};
        QCOMPARE(ws_recv(accepted, buffer, sizeof buffer), 2);
        settle();
        // The send went through whole, so no second write event follows it.
        QCOMPARE(client_side.count(one, FD_WRITE), 1);
        QCOMPARE(server_side.count(accepted_two, FD_READ), 0);
        // Made and accepted sockets are counted until they are closed.
        QCOMPARE(open_socket_count(), open_before + 5);
        for (SOCKET s : {listener, one, two, accepted, accepted_two})
            ws_closesocket(s);
        QCOMPARE(open_socket_count(), open_before);
    }

    void a_refused_connect_reports_wsaeconnrefused() {
        // A bound socket that does not listen: connections to its port are refused.
        sockaddr_in closed_addr{};
        // It stays open until the end of the test, so that no other program can take the port and
        // answer.
        const SOCKET placeholder = bound_socket(SOCK_STREAM, closed_addr);
        QVERIFY(placeholder != INVALID_SOCKET);
        SocketEventRecorder r;
        const SOCKET s = ws_socket(AF_INET, SOCK_STREAM, 0);
        QCOMPARE(async_select(s, &r, event_message, FD_CONNECT | FD_WRITE | FD_READ | FD_CLOSE), 0);
        const int result = ws_connect(s, closed_addr);
        // A refusal given by the call itself leaves no connect event to check, so the test is
        // skipped.
        if (result == SOCKET_ERROR && last_socket_error() == WSAECONNREFUSED)
            QSKIP("this system refuses the connect at once");
        QCOMPARE(result, SOCKET_ERROR);
        QCOMPARE(last_socket_error(), WSAEWOULDBLOCK);
        QVERIFY(wait_until([&] { return r.count(s, FD_CONNECT) == 1; }));
        // The call itself only said that it would block; the real outcome comes with the event.
        QCOMPARE(r.first(s, FD_CONNECT)->error, WSAECONNREFUSED);
        settle(); // nothing else for a connect that failed
        QCOMPARE(r.events.size(), size_t{1});
        ws_closesocket(s);
        ws_closesocket(placeholder);
    }

    void the_peer_closing_comes_after_its_data() {
        TcpPair pair;
        QVERIFY(pair.open());
        SocketEventRecorder r;
        QCOMPARE(async_select(pair.server, &r, event_message, FD_READ | FD_CLOSE), 0);
        QCOMPARE(ws_send(pair.client, "bye", 3), 3);
        // The close follows the send at once, so the data and the end of the stream may both be
        // there before the server side looks.
        QCOMPARE(ws_closesocket(pair.client), 0);
        pair.client = INVALID_SOCKET;

        QVERIFY(wait_until([&] { return r.count(pair.server, FD_READ) == 1; }));
        settle(); // the data is still unread: no close yet
        QCOMPARE(r.count(pair.server, FD_CLOSE), 0);
        char buffer[8] = {};
        QCOMPARE(ws_recv(pair.server, buffer, sizeof buffer), 3);
        QCOMPARE(QByteArray(buffer, 3), QByteArray("bye"));
        // With the 3 bytes read, only the end of the stream is left, and now the close is
        // reported, without an error because the peer closed in the normal way.
        QVERIFY(wait_until([&] { return r.count(pair.server, FD_CLOSE) == 1; }));
        QCOMPARE(r.first(pair.server, FD_CLOSE)->error, 0);
        settle();
        QCOMPARE(r.count(pair.server, FD_CLOSE), 1);
        // The end of the stream makes a socket readable for the system too, but it must not show
        // up as a second read event.
        QCOMPARE(r.count(pair.server, FD_READ), 1);
    }

    void a_reset_connection_closes_with_wsaeconnreset() {
        TcpPair pair;
        QVERIFY(pair.open());
        SocketEventRecorder r;
        QCOMPARE(async_select(pair.server, &r, event_message, FD_READ | FD_CLOSE), 0);
        // Lingering switched on with a time of 0 makes the close drop the connection at once
        // instead of ending it in order.
        const linger abort_on_close{1, 0};
        QCOMPARE(::setsockopt(pair.client, SOL_SOCKET, SO_LINGER, &abort_on_close,
                              sizeof abort_on_close),
                 0);
        QCOMPARE(ws_closesocket(pair.client), 0); // sends a reset
        pair.client = INVALID_SOCKET;
        QVERIFY(wait_until([&] { return r.count(pair.server, FD_CLOSE) == 1; }));
        // The error carried by the close event is what tells a reset from an orderly close, which
        // gives 0.
        QCOMPARE(r.first(pair.server, FD_CLOSE)->error, WSAECONNRESET);
    }

    void write_events_come_again_only_after_a_send_would_block() {
        TcpPair pair;
        QVERIFY(pair.open());
        SocketEventRecorder r;
        QCOMPARE(async_select(pair.client, &r, event_message, FD_WRITE), 0);
        // The pair is already connected, so the first write event comes just from asking for it.
        QVERIFY(wait_until([&] { return r.count(pair.client, FD_WRITE) == 1; }));
        QCOMPARE(ws_send(pair.client, "x", 1), 1);
        settle(); // a send that went through re-arms nothing
        QCOMPARE(r.count(pair.client, FD_WRITE), 1);

        const QByteArray chunk(64 * 1024, 'w');
        bool blocked = false;
        // The loop ends at the first send that would block. Its limit of 10000 chunks of 64 KiB,
        // 625 MiB in all, only keeps it from running for ever.
        for (int i = 0; i < 10000 && !blocked; ++i)
            blocked = ws_send(pair.client, chunk.constData(), static_cast<int>(chunk.size())) ==
                          SOCKET_ERROR &&
                      last_socket_error() == WSAEWOULDBLOCK;
        QVERIFY(blocked);
        // Nobody has read on the other side, so there is no room yet and no new event.
        QCOMPARE(r.count(pair.client, FD_WRITE), 1);

        std::vector<char> sink(256 * 1024);
        QVERIFY(wait_until(
            [&] {
                // Empties the server side in every round, since more data moves over from the
                // client's buffer as room appears. Only this makes the client writable again.
                while (ws_recv(pair.server, sink.data(), static_cast<int>(sink.size())) > 0) {
                }
                return r.count(pair.client, FD_WRITE) == 2;
            },
            2000));
        settle();
        // One blocked send earns one event, however much room the reading has made.
        QCOMPARE(r.count(pair.client, FD_WRITE), 2);
    }
};

QTEST_GUILESS_MAIN(TestWinsock)
#include "test_winsock.moc"

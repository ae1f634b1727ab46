// The request engine on virtual time against a fake daemon: seventeen
// transmissions and the give-up at 85 s, a late reply, a stranger's
// datagram, a reply of another type, cut short or too long, a duplicate
// reply, the port rule.
#include "session/request_client.h"

#include "platform/window_messages.h"
#include "protocol/ntalk_ctl_msg.h"
#include "session/session_ids.h"
#include "session_test_support.h"

#include <QTest>
#include <sys/socket.h>
#include <unistd.h>

using namespace zk;
using namespace zk::test;

namespace {

// A window with nothing but the engine: its timer and its control socket.
class EngineWindow : public MessageTarget {
public:
    // The member initialisers run before the body, so client is handed ctl_socket while it still
    // holds INVALID_SOCKET; the real socket is opened just after. No request may be sent until the
    // constructor has finished.
    explicit EngineWindow(int variant) : client(*this, view, ctl_socket) {
        // The variant picks the message that announces a datagram on this socket; handle_message
        // accepts either one, so the same class serves both protocols.
        ctl_socket =
            init_dgram(ctl_addr, this, variant == VARIANT_NTALK ? WM_NTALK_EVENT : WM_OTALK_EVENT);
        // The request's address field is filled in last, once init_dgram has had ctl_addr and the
        // records for the variant have been made.
        client.create_records(variant);
        sockaddr_to_wire(ctl_addr, client.request().ctl_addr());
    }
    ~EngineWindow() override { Killsocket(ctl_socket); }

    // Neither parameter is looked at: a socket event only means that something can be read, and
    // read_reply decides whether it answers the outstanding request.
    LRESULT handle_message(unsigned message, WPARAM, LPARAM) override {
        if (message == WM_NTALK_EVENT || message == WM_OTALK_EVENT)
            client.read_reply();
        return 0;
    }
    void handle_timer(unsigned id) override {
        if (id == session::REQUEST_TIMER)
            client.request_timed_out();
    }
    // Sends a request whose results are collected in results.
    void send(std::uint32_t to, std::uint8_t type) {
        // The completion captures this, so the window must outlive the request. It adds one entry
        // to each of the three vectors, so an index names the same request in all of them. On a
        // failure the answer is recorded as -1, because the reply record then holds no answer to
        // this request.
        client.send_request(to, type, [this, type](int result) {
            results.push_back(result);
            answers.push_back(result == 0 ? client.reply().answer : -1);
            types_done.push_back(type);
        });
    }

    // Declared before client, as is ctl_socket, because members are built in this order and
    // client's constructor is given both.
    RecordingTalkView view;
    SOCKET ctl_socket = INVALID_SOCKET;
    sockaddr_in ctl_addr{};
    RequestClient client;
    std::vector<int> results;
    std::vector<int> answers;
    std::vector<int> types_done;
};

// A new-talk reply: version, type, answer, then zeros to its 24 bytes.
std::string reply_image(std::uint8_t type, std::uint8_t answer) {
    // All 24 bytes start as zeros, so whatever is not set below, the invitation id included, reads
    // as 0.
    std::string image(24, '\0');
    image[0] = 1;
    image[1] = static_cast<char>(type);
    image[2] = static_cast<char>(answer);
    return image;
}

// The same reply in the variant's layout (an old-talk one has no version byte).
std::string reply_image(int variant, std::uint8_t type, std::uint8_t answer) {
    if (variant == VARIANT_NTALK)
        return reply_image(type, answer);
    // The braces build a string of two characters, type at 0 and answer at 1; with 22 zeros it
    // comes to the same 24 bytes as the new-talk reply, so the length checks hold for both
    // variants.
    return std::string{static_cast<char>(type), static_cast<char>(answer)} + std::string(22, '\0');
}

} // namespace

// Each test builds its own SessionLab first and its windows after it, so the windows are destroyed
// before the lab they use. Time passes for the engine only when a test advances the lab's clock,
// while datagrams travel over real sockets and have to be waited for with settle or settle_until.
class TestRequestClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gives_up_after_seventeen_transmissions();
    void late_reply_after_give_up_calls_nothing();
    void stranger_datagram_is_dropped();
    void reply_of_another_type_is_dropped();
    // Qt Test does not run a slot ending in _data as a test of its own; it fills the table, and
    // the slot of the same name without the ending runs once for each row.
    void reply_shorter_than_a_response_is_dropped_data();
    void reply_shorter_than_a_response_is_dropped();
    void reply_longer_than_a_response_is_read_as_its_head_data();
    void reply_longer_than_a_response_is_read_as_its_head();
    void any_answer_ends_identify();
    void duplicate_reply_is_not_taken_for_the_next_request();
    void port_follows_the_variant();
    void second_request_while_one_is_outstanding_is_dropped();
};

void TestRequestClient::gives_up_after_seventeen_transmissions() {
    SessionLab lab;
    QVERIFY(lab.ok());
    EngineWindow window(VARIANT_NTALK);
    window.send(remote_host_ip, LOOK_UP);
    lab.settle();
    // One millisecond short of the give-up. Transmissions at 0, 5000 and so on up to 80 000 ms
    // make 17, and the last of them still has its full 5 s to be answered.
    lab.clock.advance(85'000 - 1);
    lab.settle();
    QCOMPARE(lab.ntalk.remote->count(LOOK_UP), 17);
    QVERIFY(window.results.empty());
    QVERIFY(window.client.outstanding());
    // Transmissions 5 s apart from time 0.
    const auto sent = lab.ntalk.remote->of_type(LOOK_UP);
    for (int i = 0; i < 17; ++i)
        QCOMPARE(sent[static_cast<std::size_t>(i)].at_ms, std::int64_t{5000} * i);
    // One fewer than the transmissions, since the first is not a resend.
    QCOMPARE(window.view.statuses.count(QStringLiteral("Resending request...")), 16);

    lab.clock.advance(1);
    QCOMPARE(window.results, std::vector<int>{-1});
    QCOMPARE(window.view.status, QStringLiteral("Timed out connecting to talk daemon!"));
    QVERIFY(!window.client.outstanding());
    // Twelve more intervals of 5 s: a timer left running after the give-up would raise the count
    // above 17.
    lab.clock.advance(60'000);
    lab.settle();
    QCOMPARE(lab.ntalk.remote->count(LOOK_UP), 17);
}

void TestRequestClient::late_reply_after_give_up_calls_nothing() {
    SessionLab lab;
    QVERIFY(lab.ok());
    EngineWindow window(VARIANT_NTALK);
    window.send(remote_host_ip, LOOK_UP);
    lab.clock.advance(85'000);
    QCOMPARE(window.results, std::vector<int>{-1});
    // Called only to use up the lines logged so far, so that the wait below can be met only by a
    // new one.
    lab.log.fresh();
    // The sender's address of the request is the engine's control socket, which is where a reply
    // has to go.
    const auto first = lab.ntalk.remote->of_type(LOOK_UP).front();
    lab.ntalk.remote->send_to(reply_image(LOOK_UP, SUCCESS), first.from);
    QVERIFY(lab.settle_until([&] {
        return lab.log.fresh().contains(QStringLiteral("Got reply (type 1, ans 0) from 127.0.0.2"));
    }));
    // The log line shows that the reply was read, so the unchanged vector means it reached no
    // completion, not that it was still on its way.
    QCOMPARE(window.results, std::vector<int>{-1});
}

void TestRequestClient::stranger_datagram_is_dropped() {
    SessionLab lab;
    QVERIFY(lab.ok());
    EngineWindow window(VARIANT_NTALK);
    window.send(remote_host_ip, LOOK_UP);
    lab.settle();
    const sockaddr_in to = lab.ntalk.remote->of_type(LOOK_UP).front().from;
    // The right address from another port, and the right port from another address.
    DatagramTap other_port(remote_host_ip, 0);
    // Only the address differs here, as the port is the daemon's own. The other tap has the
    // daemon's address and port 0, for which the system picks a free port. Each datagram is thus
    // wrong in one respect only.
    DatagramTap other_address(inet_addr("127.0.0.3"), lab.ntalk.port);
    QVERIFY(other_port.ok() && other_address.ok());
    other_port.send_to(reply_image(LOOK_UP, SUCCESS), to);
    other_address.send_to(reply_image(LOOK_UP, SUCCESS), to);
    // The two drops may be logged in different rounds of the wait, and a line is seen only once,
    // so the count is summed over the rounds.
    qsizetype dropped = 0;
    QVERIFY(lab.settle_until([&] {
        dropped +=
            lab.log.fresh().filter(QStringLiteral("Dropped a datagram from 127.0.0.")).size();
        return dropped >= 2;
    }));
    QVERIFY(window.results.empty());
    QVERIFY(window.client.outstanding());
    lab.clock.advance(5000);
    QCOMPARE(lab.ntalk.remote->count(LOOK_UP), 2); // still retransmitting
    lab.ntalk.remote->send_to(reply_image(LOOK_UP, NOT_HERE), to);
    QVERIFY(lab.settle_until([&] { return !window.results.empty(); }));
    // A result of 0 says that an answer came, not that it was favourable; NOT_HERE is found in the
    // answer.
    QCOMPARE(window.results, std::vector<int>{0});
    QCOMPARE(window.answers, std::vector<int>{NOT_HERE});
}

void TestRequestClient::reply_of_another_type_is_dropped() {
    SessionLab lab;
    QVERIFY(lab.ok());
    lab.ntalk.remote->on(LOOK_UP, [](const DatagramTap::Received&) {
        DatagramTap::Reply r;
        r.type = ANNOUNCE;
        return std::vector<DatagramTap::Reply>{r};
    });
    EngineWindow window(VARIANT_NTALK);
    lab.log.fresh();
    window.send(remote_host_ip, LOOK_UP);
    QVERIFY(lab.settle_until([&] {
        return lab.log.fresh().contains(
            QStringLiteral("Dropped a reply of type 3 from 127.0.0.2 (waiting for type 1)"));
    }));
    QVERIFY(window.results.empty());
    QVERIFY(window.client.outstanding());
    // The daemon's new answer is given only to a request that arrives after this, so the clock
    // moves on 5 s to bring the next transmission.
    lab.ntalk.remote->answer(LOOK_UP, NOT_HERE);
    lab.clock.advance(5000);
    QVERIFY(lab.settle_until([&] { return !window.results.empty(); }));
    QCOMPARE(window.answers, std::vector<int>{NOT_HERE});
}

void TestRequestClient::reply_shorter_than_a_response_is_dropped_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("length");
    // An empty datagram is legal in UDP, and a read of 0 bytes does not mean a closed connection
    // as it would in TCP.
    QTest::newRow("ntalk, empty") << VARIANT_NTALK << 0;
    QTest::newRow("ntalk, 10 bytes") << VARIANT_NTALK << 10;
    // One byte short of the 24 that a response has, the edge of the check.
    QTest::newRow("ntalk, 23 bytes") << VARIANT_NTALK << 23;
    QTest::newRow("otalk, 10 bytes") << VARIANT_OTALK << 10;
    QTest::newRow("otalk, 23 bytes") << VARIANT_OTALK << 23;
}

void TestRequestClient::reply_shorter_than_a_response_is_dropped() {
    QFETCH(int, variant);
    QFETCH(int, length);
    SessionLab lab;
    QVERIFY(lab.ok());
    EngineWindow window(variant);
    window.send(remote_host_ip, LOOK_UP);
    DatagramTap& daemon = variant == VARIANT_NTALK ? *lab.ntalk.remote : *lab.otalk.remote;
    QVERIFY(lab.settle_until([&] { return daemon.count(LOOK_UP) == 1; }));
    const sockaddr_in to = daemon.of_type(LOOK_UP).front().from;
    // A LOOK_UP SUCCESS cut before its address.
    const std::string image = reply_image(variant, LOOK_UP, SUCCESS);
    lab.log.fresh();
    // Even the 10-byte cut still holds the type and the answer, so it would pass for a SUCCESS if
    // the length were not checked.
    daemon.send_to(image.substr(0, static_cast<std::size_t>(length)), to);
    const QString line = QStringLiteral("Dropped a reply of %1 bytes from 127.0.0.2 (a response is 24)")
                             .arg(length);
    QStringList seen;
    // Ends on a result as well, so a short reply wrongly accepted fails the next check at once
    // instead of after the whole wait.
    QVERIFY(lab.settle_until([&] {
        seen += lab.log.fresh();
        return seen.contains(line) || !window.results.empty();
    }));
    QVERIFY(window.results.empty()); // not taken for the answer
    QVERIFY(window.client.outstanding());
    QVERIFY(seen.contains(line));
    // The same image uncut is accepted, which shows that the length alone caused the drop and that
    // the request survived it.
    daemon.send_to(image, to);
    QVERIFY(lab.settle_until([&] { return !window.results.empty(); }));
    QCOMPARE(window.answers, std::vector<int>{SUCCESS});
}

void TestRequestClient::reply_longer_than_a_response_is_read_as_its_head_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("length");
    QTest::newRow("ntalk, a request's 84 bytes") << VARIANT_NTALK << 84;
    QTest::newRow("ntalk, 1000 bytes") << VARIANT_NTALK << 1000;
    QTest::newRow("otalk, 84 bytes") << VARIANT_OTALK << 84;
    QTest::newRow("otalk, 1000 bytes") << VARIANT_OTALK << 1000;
}

void TestRequestClient::reply_longer_than_a_response_is_read_as_its_head() {
    QFETCH(int, variant);
    QFETCH(int, length);
    SessionLab lab;
    QVERIFY(lab.ok());
    EngineWindow window(variant);
    window.send(remote_host_ip, LOOK_UP);
    DatagramTap& daemon = variant == VARIANT_NTALK ? *lab.ntalk.remote : *lab.otalk.remote;
    QVERIFY(lab.settle_until([&] { return daemon.count(LOOK_UP) == 1; }));
    const sockaddr_in to = daemon.of_type(LOOK_UP).front().from;
    // A NOT_HERE answer with the invitation id 77, then bytes past the response's 24.
    std::string image = reply_image(variant, LOOK_UP, NOT_HERE);
    image[7] = 77; // id_num, in network order at 4 in both variants
    // Every length in the table is above 24, so resize only adds bytes and leaves the response as
    // built.
    image.resize(static_cast<std::size_t>(length), '\x5a');
    lab.log.fresh();
    daemon.send_to(image, to);
    QVERIFY(lab.settle_until([&] { return !window.results.empty(); }));
    QCOMPARE(window.results, std::vector<int>{0});
    QCOMPARE(window.answers, std::vector<int>{NOT_HERE});
    QCOMPARE(window.client.reply().id_num, 77u);
    QVERIFY(!window.client.outstanding());
    // 10040 is Winsock's WSAEMSGSIZE, the error for a datagram larger than the buffer it is read
    // into.
    QVERIFY(lab.log.fresh().filter(QStringLiteral("Error 10040")).isEmpty());
    // Taken at once: nothing is sent again.
    lab.advance(10'000);
    // The 10 s cover two intervals, so a request still waiting would have been counted three
    // times.
    QCOMPARE(daemon.count(LOOK_UP), 1);
}

// IDENTIFY is the exception to the type check that reply_of_another_type_is_dropped tests: a
// LOOK_UP reply completes it with result 0.
void TestRequestClient::any_answer_ends_identify() {
    SessionLab lab;
    QVERIFY(lab.ok());
    // As netkit's old-talk daemon does: an answer with another type byte.
    lab.otalk.remote->on(IDENTIFY, [](const DatagramTap::Received&) {
        DatagramTap::Reply r;
        r.type = LOOK_UP;
        r.answer = 0x6b;
        return std::vector<DatagramTap::Reply>{r};
    });
    EngineWindow window(VARIANT_OTALK);
    window.send(remote_host_ip, IDENTIFY);
    QVERIFY(lab.settle_until([&] { return !window.results.empty(); }));
    QCOMPARE(window.results, std::vector<int>{0});
    QCOMPARE(window.client.reply().type, LOOK_UP);
    QCOMPARE(lab.otalk.remote->count(IDENTIFY), 1);
}

void TestRequestClient::duplicate_reply_is_not_taken_for_the_next_request() {
    SessionLab lab;
    QVERIFY(lab.ok());
    // IDENTIFY answered twice (as when a retransmission is answered too);
    // the LOOK_UP that the first answer's completion sends gets no answer yet.
    lab.ntalk.remote->answer(IDENTIFY, SUCCESS, 0, 2);
    EngineWindow window(VARIANT_NTALK);
    // Sent through the client directly because this completion must send the next request itself.
    // That works only if the engine no longer counts IDENTIFY as outstanding when it calls the
    // completion; otherwise the LOOK_UP would be dropped as a second request.
    window.client.send_request(remote_host_ip, IDENTIFY, [&](int result) {
        window.results.push_back(result);
        window.send(remote_host_ip, LOOK_UP);
    });
    QVERIFY(lab.settle_until([&] { return lab.ntalk.remote->count(LOOK_UP) == 1; }));
    lab.settle();
    // The condition never holds, so this waits its full time, giving the duplicate every chance to
    // arrive; the result is of no interest.
    lab.settle_until([] { return false; });
    // The duplicate SUCCESS was not taken as LOOK_UP's answer.
    QCOMPARE(window.results, std::vector<int>{0});
    QVERIFY(window.client.outstanding());
    lab.ntalk.remote->answer(LOOK_UP, NOT_HERE);
    lab.clock.advance(5000);
    QVERIFY(lab.settle_until([&] { return window.results.size() == 2; }));
    // One answer against two results, because the IDENTIFY completion above adds to results only.
    QCOMPARE(window.answers, std::vector<int>{NOT_HERE});
}

void TestRequestClient::port_follows_the_variant() {
    SessionLab lab;
    QVERIFY(lab.ok());
    EngineWindow ntalk(VARIANT_NTALK);
    EngineWindow otalk(VARIANT_OTALK);
    ntalk.send(local_ip, LEAVE_INVITE);
    otalk.send(local_ip, LEAVE_INVITE);
    QVERIFY(lab.settle_until([&] {
        return lab.ntalk.local->count(LEAVE_INVITE) == 1 &&
               lab.otalk.local->count(LEAVE_INVITE) == 1;
    }));
    // The size of the request follows the variant along with the port: 84 bytes for new talk, 76
    // for old.
    QCOMPARE(lab.ntalk.local->received.front().bytes.size(), std::size_t{84});
    QCOMPARE(lab.otalk.local->received.front().bytes.size(), std::size_t{76});
}

void TestRequestClient::second_request_while_one_is_outstanding_is_dropped() {
    SessionLab lab;
    QVERIFY(lab.ok());
    EngineWindow window(VARIANT_NTALK);
    window.send(remote_host_ip, LOOK_UP);
    lab.log.fresh();
    window.send(remote_host_ip, ANNOUNCE);
    QVERIFY(lab.log.fresh().contains(QStringLiteral("Multiple reqs pending!")));
    lab.ntalk.remote->answer(LOOK_UP, NOT_HERE);
    lab.clock.advance(5000);
    QVERIFY(lab.settle_until([&] { return !window.results.empty(); }));
    // The dropped ANNOUNCE is neither queued nor reported as failed: its completion is not called,
    // so a caller must not wait for one.
    QCOMPARE(window.types_done, std::vector<int>{LOOK_UP});
    QCOMPARE(lab.ntalk.remote->count(ANNOUNCE), 0);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRequestClient)
#include "test_request_client.moc"

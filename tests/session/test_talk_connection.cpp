// The conversation stream on real loopback sockets: an answering window
// connects to a caller (a plain TCP peer) whose invitation a fake daemon
// hands out. Edit characters first, keys in and bytes out, raw bytes in,
// INIT_TIMER on virtual time, the send queue behind a full socket, and
// both ways of closing.
#include "session/talk_session.h"

#include "session_test_support.h"
#include "support/inviting_caller.h"
#include "support/stream_peer.h"

#include <QTest>
#include <sys/socket.h>

using namespace zk;
using namespace zk::test;

namespace {

// An answering window whose caller (peer) listens on 127.0.0.2.
struct Conversation : InvitingCaller {
    explicit Conversation(SessionLab& the_lab)
        : InvitingCaller(*the_lab.ntalk.remote, remote_host_ip), lab(the_lab) {
        session = std::make_unique<TalkSession>(view, answered_call(remote_host_ip));
    }
    // Starts and waits for the TCP connection and our edit characters.
    bool open() {
        session->Start_Talk();
        return ok && peer.accept_one() && peer.read(3) == std::string("\x08\x15\x17", 3);
    }
    // The peer sends its edit characters (a Unix terminal's 7f 15 17).
    bool start() {
        return open() && peer.write("\x7f\x15\x17") &&
               lab.settle_until([&] { return session->connected(); });
    }

    SessionLab& lab;
    RecordingTalkView view;
    std::unique_ptr<TalkSession> session;
};

} // namespace

class TestTalkConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void edit_characters_open_the_conversation();
    void keys_in_bytes_out_data();
    void keys_in_bytes_out();
    void received_bytes_reach_the_view_raw();
    void text_waits_in_the_socket_while_the_view_takes_none();
    void init_timer_gives_up_after_ten_seconds();
    void window_gone_while_the_box_is_open();
    void edit_characters_are_collected_across_segments_data();
    void edit_characters_are_collected_across_segments();
    void edit_characters_incomplete_when_init_timer_runs_out();
    void a_dead_socket_before_the_edit_characters_ends_the_attempt_data();
    void a_dead_socket_before_the_edit_characters_ends_the_attempt();
    void send_queue_keeps_order_behind_a_full_socket();
    void a_peer_that_stops_reading_is_shown();
    void peer_close_ends_the_conversation();
    void close_connection_closes_the_stream();
    void try_again_reaches_a_new_conversation();
};

void TestTalkConnection::edit_characters_open_the_conversation() {
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.open());
    QVERIFY(c.view.statuses.contains(QStringLiteral("Waiting to connect with caller")));
    // Nothing typed before the peer's edit characters goes out or shows.
    QVERIFY(!c.session->send_char(U'x'));
    QVERIFY(!c.session->connected());
    lab.log.fresh();
    QVERIFY(c.peer.write("\x7f\x15\x17"));
    QVERIFY(lab.settle_until([&] { return c.session->connected(); }));
    QCOMPARE(c.view.status, QStringLiteral("Connected!!"));
    QVERIFY(c.view.connected);
    QCOMPARE(c.view.erase, 0x7f);
    QCOMPARE(c.view.kill, 0x15);
    QCOMPARE(c.view.word_erase, 0x17);
    QVERIFY(lab.log.fresh().contains(QStringLiteral("Connected to alice@127.0.0.2 [127.0.0.2]")));
    QCOMPARE(c.peer.read_available(), std::string());
    QCOMPARE(c.session->control_socket(), INVALID_SOCKET);
    // The 10-second wait is over.
    lab.advance(20'000);
    QVERIFY(lab.boxes.boxes.empty());
}

void TestTalkConnection::keys_in_bytes_out_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("hi there") << QByteArray("hi there");
    QTest::newRow("enter becomes line feed") << QStringLiteral("a\rb\n") << QByteArray("a\nb\n");
    QTest::newRow("edit characters")
        << QStringLiteral("ab\x08\x15\x17") << QByteArray("ab\x08\x15\x17");
    QTest::newRow("latin-1 letter as utf-8")
        << QStringLiteral("caf\u00e9") << QByteArray("caf\xc3\xa9");
    QTest::newRow("euro sign") << QStringLiteral("\u20ac") << QByteArray("\xe2\x82\xac");
    QTest::newRow("outside the basic plane")
        << QString::fromUcs4(U"\U0001F600", 1) << QByteArray("\xf0\x9f\x98\x80");
}

void TestTalkConnection::keys_in_bytes_out() {
    QFETCH(QString, keys);
    QFETCH(QByteArray, bytes);
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.start());
    for (char32_t key : keys.toUcs4())
        QVERIFY(c.session->send_char(key));
    const std::string got = c.peer.read(static_cast<std::size_t>(bytes.size()));
    QCOMPARE(QByteArray::fromStdString(got), bytes);
}

void TestTalkConnection::received_bytes_reach_the_view_raw() {
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.open());
    // Edit characters and text in one segment, then a character split
    // across two writes: the window's decoder gets every byte, in order.
    QVERIFY(c.peer.write("\x7f\x15\x17hi \xc3"));
    QVERIFY(lab.settle_until([&] { return c.view.received.size() == 4; }));
    QVERIFY(c.peer.write("\xa9\x7f\x01"));
    QVERIFY(lab.settle_until([&] { return c.view.received.size() == 7; }));
    QCOMPARE(c.view.received, std::string("hi \xc3\xa9\x7f\x01"));
    QCOMPARE(c.view.erase, 0x7f);
}

// While the window takes no text (the user types beside a flood it is
// behind with) the peer's text stays in the socket; once the window takes
// text again it comes, in order, and so does the peer's close behind it.
void TestTalkConnection::text_waits_in_the_socket_while_the_view_takes_none() {
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.start());
    QVERIFY(c.peer.write("one "));
    QVERIFY(lab.settle_until([&] { return c.view.received == "one "; }));
    c.view.takes = false;
    QVERIFY(c.peer.write("two "));
    QVERIFY(c.peer.write("three"));
    lab.settle(); // the read event came and went
    QCOMPARE(c.view.received, std::string("one "));
    c.peer.close();
    lab.settle();
    QVERIFY(c.session->connected()); // the close waits behind the text
    c.view.takes = true;
    c.session->resume_reading();
    QVERIFY(lab.settle_until([&] { return !c.session->connected(); }));
    QCOMPARE(c.view.received, std::string("one two three"));
}

void TestTalkConnection::init_timer_gives_up_after_ten_seconds() {
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.open());
    lab.advance(10'000 - 1);
    QVERIFY(lab.boxes.boxes.empty());
    QCOMPARE(c.view.close_requests, 0);
    lab.advance(1);
    QCOMPARE(lab.boxes.boxes.size(), std::size_t{1});
    QCOMPARE(lab.boxes.boxes[0].text, QStringLiteral("Timeout waiting for talk initialization"));
    QCOMPARE(lab.boxes.boxes[0].caption, QStringLiteral("Aborting talk..."));
    QCOMPARE(c.view.close_requests, 1);
    QVERIFY(!c.session->connected());
}

void TestTalkConnection::window_gone_while_the_box_is_open() {
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.open());
    // The box's nested loop runs the window's close: the session goes
    // while its own timer handler waits for the box.
    lab.boxes.while_open = [&](const RecordedBox&) { c.session.reset(); };
    lab.advance(10'000);
    QCOMPARE(lab.boxes.boxes.size(), std::size_t{1});
    QVERIFY(!c.session);
    QCOMPARE(c.view.close_requests, 0);
    QVERIFY(c.peer.wait_closed());
}

void TestTalkConnection::edit_characters_are_collected_across_segments_data() {
    QTest::addColumn<QStringList>("segments"); // Latin-1 bytes, one segment each
    QTest::addColumn<QByteArray>("text");      // what reaches the window as text
    QTest::newRow("one byte a segment")
        << QStringList{QStringLiteral("\x7f"), QStringLiteral("\x15"), QStringLiteral("\x17")}
        << QByteArray();
    QTest::newRow("two, then one")
        << QStringList{QStringLiteral("\x7f\x15"), QStringLiteral("\x17")} << QByteArray();
    QTest::newRow("one, then the rest with text")
        << QStringList{QStringLiteral("\x7f"), QStringLiteral("\x15\x17hi")} << QByteArray("hi");
}

void TestTalkConnection::edit_characters_are_collected_across_segments() {
    QFETCH(QStringList, segments);
    QFETCH(QByteArray, text);
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.open());
    lab.log.fresh();
    std::vector<std::string> pieces;
    for (const QString& segment : segments)
        pieces.push_back(segment.toLatin1().toStdString());
    // 200 ms apart, as over a slow link.
    QVERIFY(c.peer.write_segments(pieces, 200, [&](std::int64_t ms) {
        lab.advance(ms);
        lab.settle();
    }));
    QVERIFY(lab.settle_until([&] { return c.session->connected(); }));
    QCOMPARE(c.view.status, QStringLiteral("Connected!!"));
    QCOMPARE(c.view.erase, 0x7f);
    QCOMPARE(c.view.kill, 0x15);
    QCOMPARE(c.view.word_erase, 0x17);
    QVERIFY(lab.settle_until([&] { return c.view.received.size() == std::size_t(text.size()); }));
    QCOMPARE(QByteArray::fromStdString(c.view.received), text);
    QVERIFY(lab.log.fresh().filter(QStringLiteral("Error #")).isEmpty());
    // The wait for them is over.
    lab.advance(20'000);
    QVERIFY(lab.boxes.boxes.empty());
}

void TestTalkConnection::edit_characters_incomplete_when_init_timer_runs_out() {
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.open());
    // Two of the three, the second late: the 10 s from sending ours still hold.
    QVERIFY(c.peer.write("\x7f"));
    lab.advance(9'000);
    QVERIFY(c.peer.write("\x15"));
    lab.advance(1'000 - 1);
    QVERIFY(lab.boxes.boxes.empty());
    QVERIFY(c.peer.is_open());
    lab.advance(1);
    QCOMPARE(lab.boxes.boxes.size(), std::size_t{1});
    QCOMPARE(lab.boxes.boxes[0].text, QStringLiteral("Timeout waiting for talk initialization"));
    QCOMPARE(c.view.close_requests, 1);
    QVERIFY(!c.session->connected());
}

void TestTalkConnection::a_dead_socket_before_the_edit_characters_ends_the_attempt_data() {
    QTest::addColumn<QByteArray>("sent"); // what the peer sends before it goes
    QTest::addColumn<bool>("reset");      // it goes with a reset, not a close
    QTest::newRow("closed before any") << QByteArray() << false;
    QTest::newRow("closed after one") << QByteArray("\x7f") << false;
    QTest::newRow("closed after two") << QByteArray("\x7f\x15") << false;
    QTest::newRow("reset after two") << QByteArray("\x7f\x15") << true;
}

void TestTalkConnection::a_dead_socket_before_the_edit_characters_ends_the_attempt() {
    QFETCH(QByteArray, sent);
    QFETCH(bool, reset);
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.open());
    lab.log.fresh();
    if (!sent.isEmpty()) {
        QVERIFY(c.peer.write(sent.toStdString()));
        lab.settle();
    }
    if (reset) {
        const linger abort{1, 0};
        QVERIFY(::setsockopt(c.peer.fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort) == 0);
    }
    c.peer.close();
    QVERIFY(lab.settle_until([&] { return c.session->can_retry(); }));
    QCOMPARE(c.view.status, QStringLiteral("Connection closed..."));
    QVERIFY(!c.session->connected());
    QCOMPARE(c.session->talk_socket(), INVALID_SOCKET);
    // No stale "would block" from an earlier call is reported.
    QVERIFY(lab.log.fresh().filter(QStringLiteral("Error #10035")).isEmpty());
    // The wait for the edit characters ended with the connection.
    lab.advance(20'000);
    QVERIFY(lab.boxes.boxes.empty());
    QCOMPARE(c.view.close_requests, 0);
}

void TestTalkConnection::send_queue_keeps_order_behind_a_full_socket() {
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.start());
    // A paste far larger than both socket buffers (the peer reads nothing
    // yet), then typing behind it.
    std::string block;
    for (int i = 0; block.size() < 16u * 1024 * 1024; ++i)
        block += "line " + std::to_string(i) + "\n";
    c.session->send_block(block);
    QVERIFY(c.session->connection().send_queue().chunk_count() > 0);
    QVERIFY(c.session->send_char(U'\u00e9'));
    QVERIFY(c.session->send_char(U'!'));
    QCOMPARE(c.session->connection().send_queue().chunk_count(), std::size_t{2});
    const std::string expected = block + "\xc3\xa9!";
    const std::string got = c.peer.read(expected.size(), 3000);
    QCOMPARE(got.size(), expected.size());
    QVERIFY(got == expected);
    QVERIFY(c.session->connection().send_queue().empty());
    // Once drained, typing goes straight out again.
    QVERIFY(c.session->send_char(U'z'));
    QVERIFY(c.session->connection().send_queue().empty());
    QCOMPARE(c.peer.read(1), std::string("z"));
}

// More than 64 KiB waiting unsent (the peer has stopped reading): the
// status line says how much waits, and says it no more once it has drained.
void TestTalkConnection::a_peer_that_stops_reading_is_shown() {
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.start());
    const auto waiting = [&] { return c.session->connection().send_queue().waiting_bytes(); };
    // Pastes of 10 KiB, the most a paste takes, until the sockets are full
    // and the queue holds 64 KiB; nothing is said up to there.
    const std::string paste(10 * 1024, 'p');
    std::size_t pasted = 0;
    while (waiting() + paste.size() <= 64 * 1024 && pasted < (64u << 20)) {
        c.session->send_block(paste);
        pasted += paste.size();
    }
    QVERIFY(waiting() > 0 && waiting() <= 64 * 1024);
    QCOMPARE(c.view.status, QStringLiteral("Connected!!"));
    c.session->send_block(paste);
    pasted += paste.size();
    QVERIFY(waiting() > 64 * 1024);
    const QString shown = QStringLiteral("%1 KiB waiting to be sent: your party is not reading")
                              .arg((waiting() + 1023) / 1024);
    QCOMPARE(c.view.status, shown);
    // Typing behind it keeps the count up to date.
    for (int i = 0; i < 2048; ++i)
        QVERIFY(c.session->send_char(U'k'));
    QCOMPARE(c.view.status, QStringLiteral("%1 KiB waiting to be sent: your party is not reading")
                                .arg((waiting() + 1023) / 1024));
    // The peer reads it all: the notice goes.
    QCOMPARE(c.peer.read(pasted + 2048, 3000).size(), pasted + 2048);
    QVERIFY(lab.settle_until([&] { return waiting() == 0; }));
    QCOMPARE(c.view.status, QStringLiteral("Connected!!"));
    const qsizetype notices = c.view.statuses.filter(QStringLiteral("waiting to be sent")).size();
    QVERIFY(c.session->send_char(U'z'));
    QCOMPARE(c.peer.read(1), std::string("z"));
    QCOMPARE(c.view.statuses.filter(QStringLiteral("waiting to be sent")).size(), notices);
}

void TestTalkConnection::peer_close_ends_the_conversation() {
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.start());
    lab.log.fresh();
    c.peer.close();
    QVERIFY(lab.settle_until([&] { return !c.session->connected(); }));
    QCOMPARE(c.view.status, QStringLiteral("Connection closed..."));
    QVERIFY(!c.view.connected);
    QVERIFY(c.session->can_retry());
    QVERIFY(lab.log.fresh().contains(QStringLiteral("Connection to alice@127.0.0.2 closed.")));
    QVERIFY(!c.session->send_char(U'x'));
}

void TestTalkConnection::close_connection_closes_the_stream() {
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.start());
    c.session->close_connection();
    QVERIFY(c.peer.wait_closed());
    QCOMPARE(c.view.status, QStringLiteral("Connection closed..."));
    QVERIFY(c.session->can_retry());
    QCOMPARE(c.session->talk_socket(), INVALID_SOCKET);
}

void TestTalkConnection::try_again_reaches_a_new_conversation() {
    SessionLab lab;
    QVERIFY(lab.ok());
    Conversation c(lab);
    QVERIFY(c.start());
    c.peer.close();
    QVERIFY(lab.settle_until([&] { return c.session->can_retry(); }));
    // The same window tries again: the address and the protocol are known,
    // the party is already user@host.
    c.session->Start_Talk();
    QVERIFY(!c.session->can_retry());
    QVERIFY(c.peer.accept_one());
    QCOMPARE(c.peer.read(3), std::string("\x08\x15\x17"));
    QVERIFY(c.peer.write("\x7f\x15\x17"));
    QVERIFY(lab.settle_until([&] { return c.session->connected(); }));
    QCOMPARE(c.session->remote_party(), QStringLiteral("alice@127.0.0.2"));
    QCOMPARE(lab.resolver.requests(), 0);
    QVERIFY(c.session->send_char(U'y'));
    QCOMPARE(c.peer.read(1), std::string("y"));
    QCOMPARE(lab.ntalk.remote->count(LOOK_UP), 2);
}

QTEST_GUILESS_MAIN(TestTalkConnection)
#include "test_talk_connection.moc"

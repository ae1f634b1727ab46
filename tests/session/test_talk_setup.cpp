// The call set-up on virtual time against fake daemons (the remote host's
// on 127.0.0.2, our own on 127.0.0.1): the scan, IDENTIFY, the ring and
// its give-up, the status texts, the stale invitation and the inviting
// side's check of who connects.
#include "session/talk_session.h"

#include "support/described_interfaces.h"
#include "session_test_support.h"
#include "support/inviting_caller.h"
#include "support/stream_peer.h"

#include <QTest>
#include <sys/socket.h>
#include <unistd.h>

using namespace zk;
using namespace zk::test;

namespace {

using Tap = DatagramTap;

// With its default address the call is already resolved, so the attempt begins with the daemon
// scan. Tests that pass 0 as the address make the session go through lab.resolver first.
TalkCall calling(const QString& host = QStringLiteral("127.0.0.2"),
                 std::uint32_t address = remote_host_ip) {
    TalkCall call;
    call.remote_user = QStringLiteral("kim");
    call.local_user = QStringLiteral("alice");
    call.host = host;
    call.remote_address = address;
    call.initiator = true;
    return call;
}

// The roles are swapped against calling(): here the remote party is alice, who called, and the
// local user is kim. The name checks in the answering tests depend on that.
TalkCall answering(int variant = VARIANT_NTALK) {
    return InvitingCaller::answered_call(remote_host_ip, variant);
}

// A remote daemon that knows no invitation and rings: ANNOUNCE ids count
// up from first_id; our own daemon files invitations as local_id.
void script_ringing(SessionLab& lab, std::uint32_t first_id = 100, std::uint32_t local_id = 7) {
    // This one answer serves two different requests: the scan's probe and the later look for an
    // invitation are both LOOK_UPs. A calling attempt that rings has therefore sent two of them,
    // which is the base the crossing-call tests count from.
    lab.ntalk.remote->answer(LOOK_UP, NOT_HERE);
    // A test that needs another answer sets it after calling script_ringing, because the later
    // script for a request type replaces the earlier one.
    lab.ntalk.remote->answer(IDENTIFY, UNKNOWN_REQUEST);
    // The handler is called long after this function has returned, so the counter is held by
    // shared ownership. A captured reference to a local would dangle.
    auto next = std::make_shared<std::uint32_t>(first_id);
    lab.ntalk.remote->on(ANNOUNCE, [next](const Tap::Received&) {
        Tap::Reply r;
        r.id_num = (*next)++;
        return std::vector<Tap::Reply>{r};
    });
    lab.ntalk.remote->answer(DELETE, SUCCESS);
    // The local id is the same for each LEAVE_INVITE, unlike the ANNOUNCE ids. Tests wait for
    // session.local_invite_id() to reach this value to know that our own daemon's answer has been
    // taken in.
    lab.ntalk.local->answer(LEAVE_INVITE, SUCCESS, local_id);
    lab.ntalk.local->answer(DELETE, SUCCESS);
}

// An address on 127.0.0.2 where nobody listens.
sockaddr_in closed_port() {
    // Binding with port 0 makes the kernel pick a free port and getsockname reads it back. As the
    // socket never listens and is closed again, a connection to the returned address is refused at
    // once instead of hanging.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = remote_host_ip;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return a;
}

// The local port of a connected socket.
int local_port(int fd) {
    // The port is returned in host byte order, ready to be put into the address texts the tests
    // compare.
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin_port);
}

} // namespace

// Each test builds its own SessionLab, view and session, so no daemon script, log line or clock
// position passes from one to the next. The usual pattern is to script the daemons, start the
// session, let the datagrams settle and then advance the clock. Limits are checked from both
// sides: one millisecond before, nothing has happened yet; one more, and it has.
class TestTalkSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scan_probes_every_eight_seconds_and_gives_up_at_128_s();
    void scan_answer_from_a_stranger_does_not_decide();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs the test once
    // for each row. The two names must stay identical apart from the suffix.
    void an_overlong_scan_answer_decides_data();
    void an_overlong_scan_answer_decides();
    void new_talk_wins_when_both_daemons_answer_data();
    void new_talk_wins_when_both_daemons_answer();
    void zandrik_daemon_turns_remote_wrap_off();
    void calling_side_texts_in_order();
    void ring_reannounces_and_gives_up_at_180_s();
    void failed_attempts_show_their_text_data();
    void failed_attempts_show_their_text();
    void stale_invitation_is_deleted_and_we_invite();
    void an_invitation_of_another_address_family_ends_the_attempt();
    void inviting_side_accepts_only_the_party_called();
    void an_invitation_is_followed_only_to_the_called_host_data();
    void an_invitation_is_followed_only_to_the_called_host();
    void dotted_host_is_looked_up_in_reverse();
    void a_crossing_call_is_taken_only_from_the_set_up_waits_data();
    void a_crossing_call_is_taken_only_from_the_set_up_waits();
    void a_crossing_call_connects_to_the_callers_invitation();
    void a_crossing_call_that_cut_a_ring_short_rings_again();
    void answering_over_old_talk_skips_the_scan();
    void close_window_cancels_the_look_up_and_every_timer();
    void close_window_while_ringing_withdraws_both_invitations();
};

// Sixteen probes go to each daemon at 0, 8, 16 ... 120 s. The last one gets its full eight seconds
// too, which makes 16 * 8 s = 128 s before the scan fails.
void TestTalkSetup::scan_probes_every_eight_seconds_and_gives_up_at_128_s() {
    SessionLab lab;
    QVERIFY(lab.ok());
    RecordingTalkView view;
    TalkSession session(view, calling());
    session.Start_Talk();
    lab.settle();
    QCOMPARE(view.status, QStringLiteral("Scanning for remote talk daemon..."));
    session.Start_Talk(); // while the attempt runs: nothing happens
    lab.settle();
    QCOMPARE(lab.ntalk.remote->count(LOOK_UP), 1);
    // One millisecond short of the limit, so the checks that follow see the complete set of probes
    // while the attempt is still running.
    lab.advance(128'000 - 1);
    lab.settle();
    for (Tap* tap : {lab.ntalk.remote.get(), lab.otalk.remote.get()}) {
        // The new-talk and old-talk daemons are probed side by side, so both taps must show the
        // same count and the same times.
        const auto probes = tap->of_type(LOOK_UP);
        QCOMPARE(probes.size(), std::size_t{16});
        for (std::size_t i = 0; i < probes.size(); ++i)
            QCOMPARE(probes[i].at_ms, std::int64_t{8000} * static_cast<std::int64_t>(i));
        // A probe refers to no invitation. The id field is all ones, as it also is in a first
        // ANNOUNCE.
        QCOMPARE(probes.front().id_num(), 0xFFFFFFFFu);
        // The probe carries a fixed name on both sides, not kim and alice, so the scan itself asks
        // for no real user's invitation.
        QCOMPARE(probes.front().l_name(), std::string("zandrik"));
        QCOMPARE(probes.front().r_name(), std::string("zandrik"));
        // The probe says where to answer: the socket it came from.
        QCOMPARE(probes.front().ctl_addr().sin_port, probes.front().from.sin_port);
    }
    const std::string nprobe = lab.ntalk.remote->received.front().bytes;
    // The explicit length keeps the two zero bytes. Built from the bare literal, the string would
    // stop after two characters and could never equal the four bytes cut out of the datagram.
    QCOMPARE(nprobe.substr(40, 4), std::string("\x32\x54\x00\x00", 4));
    QVERIFY(!session.can_retry());
    QCOMPARE(view.status, QStringLiteral("Scanning for remote talk daemon..."));

    // This is the 128,000th millisecond. The failure text and can_retry() must change together
    // here.
    lab.advance(1);
    QCOMPARE(view.status, QStringLiteral("No remote talk daemon!"));
    QVERIFY(session.can_retry());
    // A minute after giving up the count is still 16, so the probe timer was stopped along with
    // the attempt.
    lab.advance(60'000);
    lab.settle();
    QCOMPARE(lab.ntalk.remote->count(LOOK_UP), 16);
}

// An answer counts only if it comes from the daemon's own address and port. If the stranger's
// datagram were accepted, new talk would be chosen for a host that speaks only old talk.
void TestTalkSetup::scan_answer_from_a_stranger_does_not_decide() {
    SessionLab lab;
    QVERIFY(lab.ok());
    // Only the old-talk daemon answers; a stranger on another port of the
    // remote host answers the new-talk probe first.
    lab.otalk.remote->answer(LOOK_UP, NOT_HERE);
    lab.otalk.remote->answer(IDENTIFY, UNKNOWN_REQUEST);
    // It shares the remote host's address and differs only in its port, so a check of the address
    // alone would not be enough to pass this test.
    Tap stranger(remote_host_ip, 0);
    QVERIFY(stranger.ok());
    RecordingTalkView view;
    TalkSession session(view, calling());
    std::string answer(24, '\0');
    answer[0] = 1;
    answer[1] = LOOK_UP;
    // The empty reply list keeps the real new-talk daemon silent; the only datagram the session
    // gets for this probe is the stranger's, sent to the socket the probe came from.
    lab.ntalk.remote->on(LOOK_UP, [&](const Tap::Received& r) {
        stranger.send_to(answer, r.from);
        return std::vector<Tap::Reply>{};
    });
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return lab.otalk.remote->count(LOOK_UP) == 1; }));
    lab.settle();
    // Old talk has answered by now, but the choice is still open: the session waits to see whether
    // new talk answers as well.
    QVERIFY(!session.use_otalk());
    lab.advance(500); // old talk has answered: new talk may still answer for half a second
    // IDENTIFY goes to the daemon that was chosen, so its arrival at the old-talk tap shows that
    // the decision has been made.
    QVERIFY(lab.settle_until([&] { return lab.otalk.remote->count(IDENTIFY) == 1; }));
    QVERIFY(session.use_otalk());
    QVERIFY(!session.use_ntalk());
    // Old-talk requests are 76 bytes long, against the 84 of a new-talk request, so the size
    // confirms which message format was used.
    QCOMPARE(lab.otalk.remote->of_type(IDENTIFY).front().bytes.size(), std::size_t{76});
}

// Both lengths exceed the 24-byte answers used elsewhere in these tests: one moderately, one by
// far.
void TestTalkSetup::an_overlong_scan_answer_decides_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("a request's 84 bytes") << 84;
    QTest::newRow("1000 bytes") << 1000;
}

// An answer longer than expected must still decide the scan. Only its first three bytes are set on
// purpose; the rest is filler, so the outcome may not depend on the tail.
void TestTalkSetup::an_overlong_scan_answer_decides() {
    QFETCH(int, length);
    SessionLab lab;
    QVERIFY(lab.ok());
    lab.ntalk.remote->answer(IDENTIFY, UNKNOWN_REQUEST);
    sockaddr_in prober{};
    // The handler notes where the probe came from and sends nothing. A non-zero port in prober
    // then doubles as the signal that the probe has arrived.
    lab.ntalk.remote->on(LOOK_UP, [&](const Tap::Received& r) {
        prober = r.from;
        return std::vector<Tap::Reply>{};
    });
    RecordingTalkView view;
    TalkSession session(view, calling());
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return prober.sin_port != 0; }));
    std::string answer(static_cast<std::size_t>(length), '\x5a');
    answer[0] = 1;
    answer[1] = LOOK_UP;
    answer[2] = NOT_HERE;
    // Each call to fresh() hands out the lines logged since the last one. Calling it here discards
    // those from the start of the scan, so the check at the end covers only what the long answer
    // caused.
    lab.log.fresh();
    lab.ntalk.remote->send_to(answer, prober);
    QVERIFY(lab.settle_until([&] { return lab.ntalk.remote->count(IDENTIFY) == 1; }));
    QVERIFY(session.use_ntalk());
    QVERIFY(lab.log.fresh().filter(QStringLiteral("while finding daemon")).isEmpty());
}

// The rows bracket the half-second wait that starts with the old-talk answer: 499 ms is still in
// time, 600 ms is too late. The value -1 means the new-talk daemon never answers.
void TestTalkSetup::new_talk_wins_when_both_daemons_answer_data() {
    QTest::addColumn<int>("ntalk_after_ms"); // after the old-talk answer; -1: no answer
    QTest::addColumn<bool>("ntalk_wins");
    QTest::newRow("both answers are in at once") << 0 << true;
    QTest::newRow("new talk answers a moment later") << 40 << true;
    QTest::newRow("new talk answers just within half a second") << 499 << true;
    QTest::newRow("new talk answers after half a second") << 600 << false;
    QTest::newRow("only old talk answers") << -1 << false;
}

// New talk is preferred even when it answers second, provided it does so within the wait. Old talk
// answers as soon as it is probed, and the clock stands still until the first advance(), so
// ntalk_after_ms is measured from that answer.
void TestTalkSetup::new_talk_wins_when_both_daemons_answer() {
    QFETCH(int, ntalk_after_ms);
    QFETCH(bool, ntalk_wins);
    SessionLab lab;
    QVERIFY(lab.ok());
    lab.otalk.remote->answer(LOOK_UP, NOT_HERE);
    for (Tap* tap : {lab.ntalk.remote.get(), lab.otalk.remote.get()})
        tap->answer(IDENTIFY, UNKNOWN_REQUEST);
    // The new-talk daemon's answer is held back, then sent from its port.
    sockaddr_in prober{};
    lab.ntalk.remote->on(LOOK_UP, [&](const Tap::Received& r) {
        prober = r.from;
        return std::vector<Tap::Reply>{};
    });
    RecordingTalkView view;
    TalkSession session(view, calling());
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return prober.sin_port != 0; }));
    std::string answer(24, '\0');
    answer[0] = 1;
    answer[1] = LOOK_UP;
    answer[2] = NOT_HERE;
    // In the 600 ms row the wait has already ended at 500 ms and old talk is chosen, so the answer
    // sent here must change nothing.
    if (ntalk_after_ms >= 0) {
        lab.advance(ntalk_after_ms);
        lab.ntalk.remote->send_to(answer, prober);
        lab.settle();
    }
    // Another second takes each row beyond the wait. Without it the row with no new-talk answer
    // would be checked before any choice was made.
    lab.advance(1000);
    QCOMPARE(session.use_ntalk(), ntalk_wins);
    QCOMPARE(session.use_otalk(), !ntalk_wins);
    // The loser gets no IDENTIFY at all, so a late answer cannot start a second set-up next to the
    // first.
    QCOMPARE(lab.ntalk.remote->count(IDENTIFY), ntalk_wins ? 1 : 0);
    QCOMPARE(lab.otalk.remote->count(IDENTIFY), ntalk_wins ? 0 : 1);
}

// Only a SUCCESS to IDENTIFY, carrying IDENTIFY's own type, marks the remote daemon as Zandrik and
// sets the remote wrap column to 0. Three labs cover that case, an ordinary daemon, and a SUCCESS
// of the wrong type.
void TestTalkSetup::zandrik_daemon_turns_remote_wrap_off() {
    SessionLab lab;
    QVERIFY(lab.ok());
    script_ringing(lab);
    // This must follow script_ringing, which has just scripted UNKNOWN_REQUEST for the same
    // request.
    lab.ntalk.remote->answer(IDENTIFY, SUCCESS);
    RecordingTalkView view;
    TalkSession session(view, calling());
    session.Start_Talk();
    // The ANNOUNCE is sent after IDENTIFY has been dealt with, so waiting for it ensures that the
    // view has had its update, or has been left alone for good.
    QVERIFY(lab.settle_until([&] { return lab.ntalk.remote->count(ANNOUNCE) == 1; }));
    QCOMPARE(view.remote_wrap_col, 0);
    QCOMPARE(view.wrap_pane, QStringLiteral("Remote Auto-Wrap: OFF (Zandrik detected)"));

    // Any other daemon leaves the wrap alone.
    SessionLab lab2;
    QVERIFY(lab2.ok());
    script_ringing(lab2);
    RecordingTalkView view2;
    TalkSession session2(view2, calling());
    session2.Start_Talk();
    QVERIFY(lab2.settle_until([&] { return lab2.ntalk.remote->count(ANNOUNCE) == 1; }));
    // The column is 75 when no Zandrik daemon was found, and the empty pane text shows that the
    // user was told nothing either.
    QCOMPARE(view2.remote_wrap_col, 75);
    QVERIFY(view2.wrap_pane.isEmpty());

    // A SUCCESS of another type (a late answer to the scan's probe taken
    // for IDENTIFY's) is not our daemon either.
    SessionLab lab3;
    QVERIFY(lab3.ok());
    script_ringing(lab3);
    lab3.ntalk.remote->on(IDENTIFY, [](const Tap::Received&) {
        Tap::Reply r;
        // Only the type is changed; the answer keeps the default SUCCESS of a Reply. A session
        // that looked at the answer code alone would take this for a Zandrik daemon.
        r.type = LOOK_UP;
        return std::vector<Tap::Reply>{r};
    });
    RecordingTalkView view3;
    TalkSession session3(view3, calling());
    session3.Start_Talk();
    QVERIFY(lab3.settle_until([&] { return lab3.ntalk.remote->count(ANNOUNCE) == 1; }));
    QCOMPARE(view3.remote_wrap_col, 75);
    // The mismatched answer ends the IDENTIFY step: the session goes on to ring and does not ask
    // again.
    QCOMPARE(lab3.ntalk.remote->count(IDENTIFY), 1);
}

// Follows one complete outgoing call from the host name to the ring, checking the texts shown, the
// requests sent and the address both daemons are given.
void TestTalkSetup::calling_side_texts_in_order() {
    SessionLab lab;
    QVERIFY(lab.ok());
    script_ringing(lab);
    RecordingTalkView view;
    // Address 0 makes the session resolve the name, which is what brings up the first status text.
    TalkSession session(view, calling(QStringLiteral("unixhost"), 0));
    HostEntry entry;
    entry.name = "unixhost.lab";
    entry.addresses = {remote_host_ip};
    lab.resolver.answer("unixhost", entry);
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return lab.ntalk.local->count(LEAVE_INVITE) == 1; }));
    // The LEAVE_INVITE goes out before the ANNOUNCE, so the last text may still be missing at this
    // point. The result is ignored on purpose: if the wait fails, the comparison below prints the
    // texts that did come.
    lab.settle_until(
        [&] { return view.status == QStringLiteral("Waiting for your party to respond..."); });
    QCOMPARE(view.statuses, QStringList({
                                QStringLiteral("Resolving hostname..."),
                                QStringLiteral("Scanning for remote talk daemon..."),
                                QStringLiteral("Checking for invitation on caller's machine"),
                                QStringLiteral("Trying to connect to your party's talk daemon"),
                                QStringLiteral("Waiting for your party to respond..."),
                            }));
    // The window may show once the ANNOUNCE had its answer, not before.
    QCOMPARE(view.set_up_waits_after, std::vector<qsizetype>{4});
    // The host part is the name from the resolver's entry, unixhost.lab, and no longer the shorter
    // name that was dialled.
    QCOMPARE(view.title, QStringLiteral("Talk with kim@unixhost.lab"));
    QCOMPARE(session.remote_party(), QStringLiteral("kim@unixhost.lab"));
    QVERIFY(session.inviting());
    // The order of requests: probes, IDENTIFY, LOOK_UP, ANNOUNCE at the
    // remote host; LEAVE_INVITE at our own daemon (before the ANNOUNCE),
    // naming our listener.
    QStringList order;
    for (const auto& r : lab.ntalk.remote->received)
        order << QString::number(r.type());
    // LOOK_UP is 1 and appears twice: first as the scan's probe, then to see whether the party has
    // already invited us. Only when that finds nothing does the ANNOUNCE, 3, follow.
    QCOMPARE(order, QStringList({QStringLiteral("1"), QStringLiteral("69"), QStringLiteral("1"),
                                 QStringLiteral("3")}));
    const auto announce = lab.ntalk.remote->of_type(ANNOUNCE).front();
    QCOMPARE(announce.id_num(), 0xFFFFFFFFu);
    QCOMPARE(announce.l_name(), std::string("alice"));
    QCOMPARE(announce.r_name(), std::string("kim"));
    // The remote daemon passes this address on to the party, so it has to be the socket the
    // session listens on, at our own address rather than the remote host's.
    QCOMPARE(announce.addr().sin_port, session.talk_addr().sin_port);
    QCOMPARE(announce.addr().sin_addr.s_addr, local_ip);
    QCOMPARE(lab.ntalk.local->of_type(LEAVE_INVITE).front().addr().sin_port,
             session.talk_addr().sin_port);
}

// The ring is repeated every 30 s: six ANNOUNCEs at 0, 30, 60, 90, 120 and 150 s. At 180 s the
// attempt ends where a seventh would have been due.
void TestTalkSetup::ring_reannounces_and_gives_up_at_180_s() {
    SessionLab lab;
    QVERIFY(lab.ok());
    script_ringing(lab, 100, 7);
    // Each ring finds the invitation already left at our own daemon, so the
    // party's answer finds it however soon it comes.
    std::vector<int> left_before;
    auto next = std::make_shared<std::uint32_t>(100);
    // Replaces the ANNOUNCE script from script_ringing with one that also records how many
    // LEAVE_INVITEs our own daemon had received when each ring arrived. The ids still start at
    // 100.
    lab.ntalk.remote->on(ANNOUNCE, [&, next](const Tap::Received&) {
        left_before.push_back(lab.ntalk.local->count(LEAVE_INVITE));
        Tap::Reply r;
        r.id_num = (*next)++;
        return std::vector<Tap::Reply>{r};
    });
    RecordingTalkView view;
    TalkSession session(view, calling());
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return session.local_invite_id() == 7; }));
    lab.advance(180'000 - 1);
    lab.settle();
    const auto announces = lab.ntalk.remote->of_type(ANNOUNCE);
    QCOMPARE(announces.size(), std::size_t{6});
    // The n-th ring finds n invitations left, so the LEAVE_INVITE is renewed before every ring and
    // not only before the first.
    QCOMPARE(left_before, std::vector<int>({1, 2, 3, 4, 5, 6}));
    // The first ANNOUNCE has no id yet. Each later one carries the id from the previous answer
    // plus one: the first is answered with 100, so the second asks with 101, is answered with 101,
    // and the third asks with 102.
    const std::uint32_t ids[] = {0xFFFFFFFFu, 101, 102, 103, 104, 105};
    for (std::size_t i = 0; i < announces.size(); ++i) {
        QCOMPARE(announces[i].id_num(), ids[i]);
        QCOMPARE(announces[i].at_ms, std::int64_t{30'000} * static_cast<std::int64_t>(i));
    }
    QCOMPARE(lab.ntalk.local->count(LEAVE_INVITE), 6);
    // Six rings give five of these texts, since the first ring is not a repeat.
    QCOMPARE(view.statuses.count(QStringLiteral("Ringing your party again...")), 5);
    QVERIFY(lab.boxes.boxes.empty());
    QVERIFY(session.inviting());

    lab.advance(1);
    lab.settle();
    QCOMPARE(lab.boxes.boxes.size(), std::size_t{1});
    QCOMPARE(lab.boxes.boxes[0].text, QStringLiteral("Timeout calling 'kim'.  No answer."));
    QCOMPARE(lab.boxes.boxes[0].caption, QStringLiteral("Zandrik"));
    QCOMPARE(view.status, QStringLiteral("No answer."));
    QVERIFY(session.can_retry());
    // The remote invitation is withdrawn under the id of the last answer: six answers counting
    // from 100 end at 105. The local one has kept id 7 throughout.
    QVERIFY(both_withdrawn_once(lab, session, {.remote_id = 105, .local_id = 7}));
    // Four more ring intervals pass without an ANNOUNCE, so the re-ring timer ended with the
    // attempt.
    lab.advance(120'000);
    lab.settle();
    QCOMPARE(lab.ntalk.remote->count(ANNOUNCE), 6);
}

// Each row makes the attempt fail at one point, either in the host look-up or at the ANNOUNCE. An
// announce_answer of 0 belongs to rows that fail before any ANNOUNCE, a positive one is the code
// the daemon returns, and -1 means it stays silent. advance_ms is the exact time limit, or 0 where
// the failure comes without waiting.
void TestTalkSetup::failed_attempts_show_their_text_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("resolve_error"); // 0 resolves, -1 never answers
    QTest::addColumn<int>("announce_answer");
    QTest::addColumn<int>("advance_ms");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("can_retry");
    QTest::newRow("host not found") << "nohost" << WSAHOST_NOT_FOUND << 0 << 0
                                    << "Couldn't resolve hostname!  (Host not found)" << true;
    QTest::newRow("no address")
        << "nohost" << WSANO_DATA << 0 << 0
        << "Couldn't resolve hostname!  (No IP address associated with name)" << true;
    // An error without a text of its own is shown by its number, here 11002 for WSATRY_AGAIN,
    // followed by advice to the user.
    QTest::newRow("other error") << "nohost" << WSATRY_AGAIN << 0 << 0
                                 << "Couldn't resolve hostname!  (Error code 11002)  The host name is "
                                    "not known: no name server gave an answer for it (they may be out "
                                    "of reach). Check the spelling of the host name, or call the host "
                                    "by its IP address (user@192.0.2.5); \"getent hosts NAME\" in a "
                                    "terminal shows what this machine knows of a name."
                                 << true;
    // The resolver gets 20 s. The failure is the session's own timeout, as the resolver never
    // reports anything in this row.
    QTest::newRow("look-up silent")
        << "slowhost" << -1 << 0 << 20'000 << "DNS timed out resolving hostname..." << true;
    // Indexed by answer code. Entry 0 is only a placeholder that keeps the index equal to the
    // code, and the loop below starts at 1.
    const char* refusals[] = {nullptr,
                              "Your party is not logged on",
                              "Target machine is too confused to talk to us",
                              "Target machine does not recognize us",
                              "Your party is refusing messages",
                              "Target machine can not handle remote talk",
                              "Target machine indicates protocol mismatch",
                              "Target machine indicates protocol botch (addr)",
                              "Target machine indicates protocol botch (ctl_addr)"};
    for (int code = 1; code <= 8; ++code)
        QTest::newRow(qPrintable(QStringLiteral("announce answer %1").arg(code)))
            << "unixhost" << 0 << code << 0 << refusals[code] << true;
    // A code without a text leaves the previous status on show, yet the attempt still ends and can
    // be retried.
    QTest::newRow("announce answer 9 has no text")
        << "unixhost" << 0 << 9 << 0 << "Trying to connect to your party's talk daemon" << true;
    // The only row in which can_retry() stays false after the failure. The limit for an unanswered
    // ANNOUNCE is 85 s.
    QTest::newRow("announce unanswered")
        << "unixhost" << 0 << -1 << 85'000 << "Timed out connecting to talk daemon!" << false;
}

void TestTalkSetup::failed_attempts_show_their_text() {
    QFETCH(QString, host);
    QFETCH(int, resolve_error);
    QFETCH(int, announce_answer);
    QFETCH(int, advance_ms);
    QFETCH(QString, text);
    QFETCH(bool, can_retry);
    SessionLab lab;
    QVERIFY(lab.ok());
    script_ringing(lab);
    // Runs after script_ringing so that it replaces the ringing answer. With 0 the script stays as
    // it is, but the look-up has failed before it could be used.
    if (announce_answer > 0)
        lab.ntalk.remote->answer(ANNOUNCE, static_cast<std::uint8_t>(announce_answer));
    else if (announce_answer < 0)
        lab.ntalk.remote->ignore(ANNOUNCE);
    if (resolve_error > 0) {
        lab.resolver.fail(host.toStdString(), resolve_error);
    } else if (resolve_error < 0) {
        lab.resolver.stay_silent(host.toStdString());
    } else {
        HostEntry entry;
        entry.name = host.toStdString();
        entry.addresses = {remote_host_ip};
        lab.resolver.answer(host.toStdString(), entry);
    }
    RecordingTalkView view;
    TalkSession session(view, calling(host, 0));
    session.Start_Talk();
    // Rows without a time limit reach their text here. The timed rows cannot show theirs until the
    // clock moves, so the result is not checked; for them this only lets the first requests go
    // out.
    lab.settle_until([&] { return view.status == text; });
    // The text must be absent one millisecond before the limit and present exactly at it. For the
    // silent look-up that means 19,999 ms and 20,000 ms.
    if (advance_ms > 0) {
        lab.advance(advance_ms - 1);
        lab.settle();
        QVERIFY(view.status != text);
        lab.advance(1);
        lab.settle();
    }
    QCOMPARE(view.status, text);
    QCOMPARE(session.can_retry(), can_retry);
    // When the host look-up fails, no invitation has been left anywhere, so there is nothing to
    // withdraw.
    if (announce_answer != 0) {
        // A refused or unanswered ANNOUNCE withdraws both invitations.
        QVERIFY(both_withdrawn_once(lab, session));
    }
}

// The answering side finds an invitation, fails to connect to it, deletes it at the caller's
// daemon and then changes roles: it leaves its own invitation and rings the caller back.
void TestTalkSetup::stale_invitation_is_deleted_and_we_invite() {
    SessionLab lab;
    QVERIFY(lab.ok());
    script_ringing(lab, 300, 8);
    // The caller's daemon still holds an invitation whose caller has gone.
    const sockaddr_in gone = closed_port();
    // The daemon answers as if the invitation were good, with id 42. Only the refused connection
    // tells the session that it is stale.
    lab.ntalk.remote->on(LOOK_UP, [gone](const Tap::Received&) {
        Tap::Reply r;
        r.id_num = 42;
        r.addr = gone;
        return std::vector<Tap::Reply>{r};
    });
    RecordingTalkView view;
    TalkSession session(view, answering());
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return lab.ntalk.remote->count(ANNOUNCE) == 1; }));
    QVERIFY(view.statuses.contains(QStringLiteral("Waiting to connect with caller")));
    // The DELETE must name the id from the LOOK_UP answer. One request is enough, because
    // script_ringing has the daemon confirm it.
    const auto deletes = lab.ntalk.remote->of_type(DELETE);
    QCOMPARE(deletes.size(), std::size_t{1});
    QCOMPARE(deletes.front().id_num(), 42u);
    // Then this side invites the caller, from a fresh listening socket.
    const auto announce = lab.ntalk.remote->of_type(ANNOUNCE).front();
    QCOMPARE(announce.id_num(), 0xFFFFFFFFu);
    // The party rung is now alice, the original caller, since answering() makes her the remote
    // user.
    QCOMPARE(announce.r_name(), std::string("alice"));
    QCOMPARE(announce.addr().sin_port, session.talk_addr().sin_port);
    QVERIFY(lab.settle_until([&] { return session.local_invite_id() == 8; }));
    QVERIFY(session.inviting());
    StreamPeer caller;
    // The peer connects from the remote host's address, because the inviting side turns away
    // connections from elsewhere.
    QVERIFY(caller.connect_to(session.talk_addr(), remote_host_ip));
    // A caller that sends nothing first gets ours after a second.
    lab.settle();
    lab.advance(1'000);
    QCOMPARE(caller.read(3), std::string("\x08\x15\x17"));
}

// An invitation whose address family is not IPv4 ends the attempt outright. This differs from a
// stale invitation, after which the session goes on to invite.
void TestTalkSetup::an_invitation_of_another_address_family_ends_the_attempt() {
    SessionLab lab;
    QVERIFY(lab.ok());
    lab.ntalk.remote->answer(IDENTIFY, UNKNOWN_REQUEST);
    lab.ntalk.remote->on(LOOK_UP, [](const Tap::Received&) {
        Tap::Reply r;
        r.id_num = 9;
        // The port and address are otherwise usable, so the family field alone must cause the
        // refusal.
        r.addr.sin_family = AF_INET6;
        r.addr.sin_port = htons(4000);
        r.addr.sin_addr.s_addr = remote_host_ip;
        return std::vector<Tap::Reply>{r};
    });
    RecordingTalkView view;
    TalkSession session(view, answering());
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return session.can_retry(); }));
    QCOMPARE(view.status, QStringLiteral("The caller's invitation has an address we cannot use"));
    // Both sockets are already closed when can_retry() turns true, so a new attempt starts from a
    // clean state.
    QCOMPARE(session.control_socket(), INVALID_SOCKET);
    QCOMPARE(session.talk_socket(), INVALID_SOCKET);
    QVERIFY(lab.log.fresh().contains(
        QStringLiteral("Response uses invalid network address for talk socket")));
    QCOMPARE(lab.ntalk.remote->count(ANNOUNCE), 0);
    // "Try again" asks again.
    session.Start_Talk();
    // Each attempt by the answering side asks once, so a count of 2 shows that the second start
    // really ran a new look-up. The same unusable answer then ends it again.
    QVERIFY(lab.settle_until([&] { return lab.ntalk.remote->count(LOOK_UP) == 2; }));
    QVERIFY(lab.settle_until([&] { return session.can_retry(); }));
}

// Anyone can reach the listening port, so the session compares the connecting address with that of
// the party called. A stranger is dropped without ending the wait; the party is taken and the
// invitations are withdrawn.
void TestTalkSetup::inviting_side_accepts_only_the_party_called() {
    SessionLab lab;
    QVERIFY(lab.ok());
    // The lab's hosts are all on loopback: this machine is 127.0.0.1 alone.
    const DescribedInterfaces machine({QStringLiteral("lo 127.0.0.1/32 up,carrier,loopback")});
    script_ringing(lab, 100, 7);
    RecordingTalkView view;
    TalkSession session(view, calling());
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return session.local_invite_id() == 7; }));
    // Discards what was logged during set-up, so the search below covers only the stranger's
    // connection.
    lab.log.fresh();

    StreamPeer stranger;
    QVERIFY(stranger.connect_to(session.talk_addr(), inet_addr("127.0.0.3")));
    QVERIFY(stranger.wait_closed());
    QStringList warned;
    // The condition is polled many times and each fresh() returns only new lines, so the matches
    // are collected across calls. A warning seen in one poll would otherwise be gone in the next.
    QVERIFY(lab.settle_until([&] {
        warned +=
            lab.log.fresh().filter(QStringLiteral("Refused a talk connection from 127.0.0.3:"));
        return !warned.isEmpty();
    }));
    // Refusing the stranger leaves the session listening, with its invitation still at our own
    // daemon. If it were withdrawn here, the real party could no longer find us.
    QVERIFY(session.inviting());
    QCOMPARE(lab.ntalk.local->count(DELETE), 0);

    StreamPeer party;
    QVERIFY(party.connect_to(session.talk_addr(), remote_host_ip));
    lab.settle();
    // The party sends nothing first, so the session's opening bytes come only after it has waited
    // one second.
    lab.advance(1'000);
    QCOMPARE(party.read(3), std::string("\x08\x15\x17"));
    QVERIFY(lab.settle_until([&] { return !session.inviting(); }));
    // The connection taken is named, with the party's port.
    const QString party_address = QStringLiteral("127.0.0.2:%1").arg(local_port(party.fd()));
    QCOMPARE(view.peer_address, party_address);
    QVERIFY(lab.log.fresh().contains(QStringLiteral("Accepted the talk connection from ") +
                                     party_address));
    // Exactly one DELETE per invitation, our own first.
    QVERIFY(
        both_withdrawn_once(lab, session, {.remote_id = 100, .local_id = 7, .local_first = true}));
}

void TestTalkSetup::an_invitation_is_followed_only_to_the_called_host_data() {
    QTest::addColumn<QString>("invitation"); // where the LOOK_UP answer says the caller listens
    QTest::addColumn<bool>("connects");
    QTest::newRow("the called host") << QStringLiteral("127.0.0.2") << true;
    QTest::newRow("another address of its name") << QStringLiteral("127.0.0.4") << true;
    QTest::newRow("a local service on this machine") << QStringLiteral("127.0.0.1") << false;
    QTest::newRow("a third host") << QStringLiteral("127.0.0.3") << false;
}

// The address in a LOOK_UP answer is whatever the remote daemon says, so the session checks it
// against the called host before connecting. If it does not match, the session ignores the
// invitation and rings as if there had been none.
void TestTalkSetup::an_invitation_is_followed_only_to_the_called_host() {
    QFETCH(QString, invitation);
    QFETCH(bool, connects);
    SessionLab lab;
    QVERIFY(lab.ok());
    const DescribedInterfaces machine({QStringLiteral("lo 127.0.0.1/32 up,carrier,loopback")});
    HostEntry unixhost;
    unixhost.name = "unixhost.lab";
    unixhost.addresses = {remote_host_ip, inet_addr("127.0.0.4")};
    lab.resolver.answer("unixhost", unixhost);
    script_ringing(lab, 100, 7);
    StreamPeer service;
    // There is a real listener in the refused rows too. A wrong connection would therefore succeed
    // and be noticed, rather than fail by itself and look like a refusal.
    QVERIFY(service.listen_on(inet_addr(qPrintable(invitation))));
    const sockaddr_in where = service.listen_address();
    // Replaces the script's NOT_HERE for both LOOK_UPs. The scan's probe gets this answer as well,
    // and the scan accepts it as a sign that the daemon is there.
    lab.ntalk.remote->on(LOOK_UP, [where](const Tap::Received&) {
        Tap::Reply r;
        r.id_num = 42;
        r.addr = where;
        return std::vector<Tap::Reply>{r};
    });
    RecordingTalkView view;
    TalkSession session(view, calling(QStringLiteral("unixhost"), 0));
    session.Start_Talk();
    if (connects) {
        QVERIFY(service.accept_one());
        QCOMPARE(service.read(3), std::string("\x08\x15\x17"));
        // A usable invitation means that the party is already waiting, so nobody is rung.
        QCOMPARE(lab.ntalk.remote->count(ANNOUNCE), 0);
        const QString address = QStringLiteral("%1:%2").arg(invitation).arg(ntohs(where.sin_port));
        QCOMPARE(view.peer_address, address);
        QVERIFY(lab.log.fresh().contains(QStringLiteral("Made the talk connection to ") + address));
        // Closing the connection must also clear the peer address in the view, or it would go on
        // naming a party that has gone.
        session.close_connection();
        QCOMPARE(view.peer_address, QString());
        return;
    }
    QCOMPARE(view.peer_address, QString());
    // Not connected to: logged and shown with the address, then we invite and ring.
    QVERIFY(lab.settle_until([&] { return lab.ntalk.remote->count(ANNOUNCE) == 1; }));
    const QString text = QStringLiteral("Not connecting to %1:%2 (not the host called)")
                             .arg(invitation)
                             .arg(ntohs(where.sin_port));
    QVERIFY(view.statuses.contains(text));
    QVERIFY(lab.log.fresh().contains(text));
    QVERIFY(session.inviting());
    // A short wait is enough, as the ANNOUNCE has already been sent and the decision not to
    // connect lies behind us.
    QVERIFY(!service.accept_one(20));
    QCOMPARE(lab.ntalk.remote->of_type(ANNOUNCE).front().id_num(), 0xFFFFFFFFu);
}

// The first row matches in all respects, and each row after it changes a single thing: the caller,
// the host, the callee, the variant, or whose socket is announced. Each refusal can thus be traced
// to one check.
void TestTalkSetup::a_crossing_call_is_taken_only_from_the_set_up_waits_data() {
    QTest::addColumn<QString>("caller");    // user calling us
    QTest::addColumn<QString>("host");      // their address
    QTest::addColumn<QString>("callee");    // whom they call here
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("own"); // the announcement names this window's own socket
    QTest::addColumn<bool>("taken");
    const QString kim = QStringLiteral("kim"), alice = QStringLiteral("alice");
    const QString unixhost = QStringLiteral("127.0.0.2");
    QTest::newRow("the party rung, calling us")
        << kim << unixhost << alice << VARIANT_NTALK << false << true;
    QTest::newRow("another user of that host")
        << QStringLiteral("lee") << unixhost << alice << VARIANT_NTALK << false << false;
    QTest::newRow("the same name on another host")
        << kim << QStringLiteral("127.0.0.3") << alice << VARIANT_NTALK << false << false;
    QTest::newRow("calling another local user")
        << kim << unixhost << QStringLiteral("bob") << VARIANT_NTALK << false << false;
    QTest::newRow("over the other variant")
        << kim << unixhost << alice << VARIANT_OTALK << false << false;
    // When a user calls their own machine, the window's own ANNOUNCE comes back to it looking like
    // a call from the party. Only the socket address gives it away, and taking it would have the
    // window answer itself.
    QTest::newRow("the window's own announcement (it called this machine)")
        << kim << unixhost << alice << VARIANT_NTALK << true << false;
}

// A crossing call is one from the very party this window is ringing. It is taken only while the
// set-up is waiting and only if user, host, callee and variant all match.
void TestTalkSetup::a_crossing_call_is_taken_only_from_the_set_up_waits() {
    QFETCH(QString, caller);
    QFETCH(QString, host);
    QFETCH(QString, callee);
    QFETCH(int, variant);
    QFETCH(bool, own);
    QFETCH(bool, taken);
    SessionLab lab;
    QVERIFY(lab.ok());
    script_ringing(lab, 100, 7);
    RecordingTalkView view;
    TalkSession session(view, calling());
    // Where the caller listens: its own socket, not this window's.
    const sockaddr_in elsewhere = make_address(remote_host_ip, htons(4000));
    // This first call matches the session completely, so its refusal before Start_Talk can only
    // come from the state of the session.
    TalkCall crossing;
    crossing.variant = VARIANT_NTALK;
    crossing.remote_user = QStringLiteral("kim");
    crossing.local_user = QStringLiteral("alice");
    crossing.remote_address = remote_host_ip;
    QVERIFY(!session.take_crossing_call(crossing, elsewhere)); // not ringing yet
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return lab.ntalk.remote->count(ANNOUNCE) == 1; }));
    // The host text is left empty: the comparison rests on the numeric address, so the call must
    // be recognised without it.
    crossing = {.variant = variant,
                .remote_user = caller,
                .local_user = callee,
                .host = QString(),
                .tty = QString(),
                .remote_address = inet_addr(qPrintable(host)),
                .initiator = false};
    QCOMPARE(session.take_crossing_call(crossing, own ? session.talk_addr() : elsewhere), taken);
    lab.settle();
    // Taken, it looks up the caller's invitation at once.
    QCOMPARE(lab.ntalk.remote->count(LOOK_UP), taken ? 3 : 2);
}

// Covers both outcomes of a call that is taken. At first the caller's invitation cannot be found
// and the session returns to ringing; the second time it is found, and the session connects to it
// instead of waiting.
void TestTalkSetup::a_crossing_call_connects_to_the_callers_invitation() {
    SessionLab lab;
    QVERIFY(lab.ok());
    script_ringing(lab, 100, 7);
    RecordingTalkView view;
    TalkSession session(view, calling());
    // Where the caller listens: its own socket, not this window's.
    const sockaddr_in elsewhere = make_address(remote_host_ip, htons(4000));
    session.Start_Talk();
    // Both daemons must have answered before the call crosses. The case where the ring is still
    // incomplete behaves differently and has its own test.
    QVERIFY(lab.settle_until([&] { return session.local_invite_id() == 7; }));
    QVERIFY(lab.settle_until(
        [&] { return view.status == QStringLiteral("Waiting for your party to respond..."); }));
    const TalkCall crossing{.variant = VARIANT_NTALK,
                            .remote_user = QStringLiteral("kim"),
                            .local_user = QStringLiteral("alice"),
                            .host = QString(),
                            .tty = QString(),
                            .remote_address = remote_host_ip,
                            .initiator = false};
    {
        // Their invitation is not at their daemon: looked for at once and
        // twice more a second apart, then we ring on.
        QVERIFY(session.take_crossing_call(crossing, elsewhere));
        lab.settle();
        QCOMPARE(lab.ntalk.remote->count(LOOK_UP), 3);
        // Their call again meanwhile is still ours, and asks nothing more.
        QVERIFY(session.take_crossing_call(crossing, elsewhere));
        // The looks come at 0, 1000 and 2000 ms. With the two from the set-up the count goes 3, 4,
        // 5 and then stays at 5.
        lab.advance(999);
        QCOMPARE(lab.ntalk.remote->count(LOOK_UP), 3);
        lab.advance(1);
        QCOMPARE(lab.ntalk.remote->count(LOOK_UP), 4);
        lab.advance(1000);
        QCOMPARE(lab.ntalk.remote->count(LOOK_UP), 5);
        QVERIFY(lab.settle_until(
            [&] { return view.status == QStringLiteral("Waiting for your party to respond..."); }));
        QVERIFY(session.inviting());
        lab.advance(10'000);
        QCOMPARE(lab.ntalk.remote->count(LOOK_UP), 5);
        // The ring had its answer: nothing is sent again until the re-ring.
        QCOMPARE(lab.ntalk.local->count(LEAVE_INVITE), 1);
        QCOMPARE(lab.ntalk.remote->count(ANNOUNCE), 1);
        // Since the ring 2 + 10 + 20 = 32 s have passed, which is beyond the 30 s interval, so
        // exactly one more ANNOUNCE has gone out.
        lab.advance(20'000);
        QCOMPARE(lab.ntalk.remote->count(ANNOUNCE), 2);
    }
    // Now kim's invitation reaches their daemon a moment after their
    // ring (as netkit's client leaves it): the second look finds it.
    StreamPeer kim;
    QVERIFY(kim.listen_on(remote_host_ip));
    const sockaddr_in where = kim.listen_address();
    auto looks = std::make_shared<int>(0);
    lab.ntalk.remote->on(LOOK_UP, [where, looks](const Tap::Received&) {
        Tap::Reply r;
        // The first look comes too early and finds nothing; from the second on the daemon hands
        // out kim's listening address.
        if (++*looks == 1) {
            r.answer = NOT_HERE;
            return std::vector<Tap::Reply>{r};
        }
        r.id_num = 55;
        r.addr = where;
        return std::vector<Tap::Reply>{r};
    });
    QVERIFY(session.take_crossing_call(crossing, elsewhere));
    lab.settle();
    // The next look is due one second after the first. Without this step the second one would
    // never be sent and kim would wait in vain.
    lab.advance(1000);
    QVERIFY(kim.accept_one());
    QCOMPARE(*looks, 2);
    QCOMPARE(kim.read(3), std::string("\x08\x15\x17"));
    QVERIFY(!session.inviting());
    // Both our invitations are withdrawn, once each.
    QVERIFY(both_withdrawn_once(lab, session, {.remote_id = 101, .local_id = 7}));
    // No more rings.
    lab.advance(60'000);
    QCOMPARE(lab.ntalk.remote->count(ANNOUNCE), 2);
    // Once connected, the session refuses the very call it took before, since it is no longer
    // waiting for anybody.
    QVERIFY(!session.take_crossing_call(crossing, elsewhere));
}

// Here the call crosses while the ring is only half done: the LEAVE_INVITE is out but unanswered,
// so no ANNOUNCE has followed. Returning merely to waiting would leave the party unrung, so both
// requests must be sent once the looks have failed.
void TestTalkSetup::a_crossing_call_that_cut_a_ring_short_rings_again() {
    SessionLab lab;
    QVERIFY(lab.ok());
    script_ringing(lab, 100, 7);
    // Our own daemon's answer to the LEAVE_INVITE is lost.
    lab.ntalk.local->ignore(LEAVE_INVITE);
    RecordingTalkView view;
    TalkSession session(view, calling());
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return lab.ntalk.local->count(LEAVE_INVITE) == 1; }));
    // The ANNOUNCE waits for our own daemon's answer, which confirms that the ring really was
    // interrupted between its two steps.
    QCOMPARE(lab.ntalk.remote->count(ANNOUNCE), 0);
    const TalkCall crossing{.variant = VARIANT_NTALK,
                            .remote_user = QStringLiteral("kim"),
                            .local_user = QStringLiteral("alice"),
                            .host = QString(),
                            .tty = QString(),
                            .remote_address = remote_host_ip,
                            .initiator = false};
    QVERIFY(session.take_crossing_call(crossing, make_address(remote_host_ip, htons(4000))));
    lab.settle();
    // From here on our daemon would answer, so any LEAVE_INVITE sent during the looks would
    // succeed and show up as an early ANNOUNCE.
    lab.ntalk.local->answer(LEAVE_INVITE, SUCCESS, 7);
    // No retransmission of the LEAVE_INVITE cut short while we look...
    lab.advance(1999);
    QCOMPARE(lab.ntalk.local->count(LEAVE_INVITE), 1);
    QCOMPARE(lab.ntalk.remote->count(ANNOUNCE), 0);
    // ...and when their invitation is not found, the ring is made whole.
    lab.advance(1);
    QVERIFY(lab.settle_until([&] { return lab.ntalk.remote->count(ANNOUNCE) == 1; }));
    QCOMPARE(lab.ntalk.local->count(LEAVE_INVITE), 2);
    QVERIFY(lab.settle_until(
        [&] { return view.status == QStringLiteral("Waiting for your party to respond..."); }));
    QCOMPARE(session.local_invite_id(), 7u);
    // The re-ring comes 30 s later, as after any ring.
    lab.advance(29'999);
    QCOMPARE(lab.ntalk.remote->count(ANNOUNCE), 1);
    lab.advance(1);
    QVERIFY(lab.settle_until([&] { return lab.ntalk.remote->count(ANNOUNCE) == 2; }));
}

// A dotted address needs no forward look-up, so the session asks only for the name that belongs to
// it. The three blocks cover a failed, a successful and a missing answer; each has its own lab.
void TestTalkSetup::dotted_host_is_looked_up_in_reverse() {
    {
        // The reverse look-up fails: the attempt goes on with the address.
        SessionLab lab;
        QVERIFY(lab.ok());
        script_ringing(lab);
        lab.resolver.fail_address(remote_host_ip, WSAHOST_NOT_FOUND);
        RecordingTalkView view;
        TalkSession session(view, calling(QStringLiteral("127.0.0.2"), 0));
        session.Start_Talk();
        QVERIFY(lab.settle_until([&] { return lab.ntalk.remote->count(ANNOUNCE) == 1; }));
        // Exactly one reverse query is made, and the dotted text is never sent to the resolver as
        // a name.
        QCOMPARE(lab.resolver.addresses_asked(), std::vector<std::uint32_t>{remote_host_ip});
        QVERIFY(lab.resolver.names_asked().empty());
        QCOMPARE(session.remote_host(), QStringLiteral("127.0.0.2"));
        QCOMPARE(session.remote_party(), QStringLiteral("kim@127.0.0.2"));
    }
    {
        // It answers: the name replaces the dotted text.
        SessionLab lab;
        QVERIFY(lab.ok());
        script_ringing(lab);
        HostEntry entry;
        entry.name = "unixhost.lab";
        entry.addresses = {remote_host_ip};
        lab.resolver.answer_address(remote_host_ip, entry);
        RecordingTalkView view;
        TalkSession session(view, calling(QStringLiteral("127.0.0.2"), 0));
        session.Start_Talk();
        QVERIFY(lab.settle_until([&] { return lab.ntalk.remote->count(ANNOUNCE) == 1; }));
        QCOMPARE(session.remote_party(), QStringLiteral("kim@unixhost.lab"));
    }
    {
        // It never answers: the attempt ends at 20 s although the address is known.
        SessionLab lab;
        QVERIFY(lab.ok());
        lab.resolver.stay_silent_address(remote_host_ip);
        RecordingTalkView view;
        TalkSession session(view, calling(QStringLiteral("127.0.0.2"), 0));
        session.Start_Talk();
        lab.advance(20'000 - 1);
        QCOMPARE(view.status, QStringLiteral("Resolving hostname..."));
        lab.advance(1);
        QCOMPARE(view.status, QStringLiteral("DNS timed out resolving hostname..."));
        QVERIFY(session.can_retry());
        // The pending query is cancelled at the timeout, so a late answer cannot reach an attempt
        // that has ended.
        QCOMPARE(lab.resolver.cancels(), 1);
        QCOMPARE(lab.ntalk.remote->received.size(), std::size_t{0});
    }
}

// An incoming call already says which variant the caller's daemon speaks, so there is nothing to
// scan for and the new-talk daemon is never contacted.
void TestTalkSetup::answering_over_old_talk_skips_the_scan() {
    SessionLab lab;
    QVERIFY(lab.ok());
    lab.otalk.remote->answer(IDENTIFY, UNKNOWN_REQUEST);
    lab.otalk.remote->answer(LOOK_UP, NOT_HERE);
    lab.otalk.local->answer(LEAVE_INVITE, SUCCESS, 3);
    RecordingTalkView view;
    TalkSession session(view, answering(VARIANT_OTALK));
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return lab.otalk.remote->count(ANNOUNCE) == 1; }));
    QVERIFY(!view.statuses.contains(QStringLiteral("Scanning for remote talk daemon...")));
    QVERIFY(session.use_otalk());
    QCOMPARE(lab.ntalk.remote->received.size(), std::size_t{0});
    // Every request must have the old-talk size and name kim as the local and alice as the remote
    // user; a single one in the new-talk format would fail here.
    for (const auto& r : lab.otalk.remote->received) {
        QCOMPARE(r.bytes.size(), std::size_t{76});
        QCOMPARE(r.l_name(), std::string("kim"));
        QCOMPARE(r.r_name(), std::string("alice"));
    }
    // With a scan the first request would have been a LOOK_UP probe.
    QCOMPARE(lab.otalk.remote->received.front().type(), IDENTIFY);
}

// Closing the window during the host look-up must cancel the query and stop the 20 s timeout, or
// the timer would later report a failure to a closed window.
void TestTalkSetup::close_window_cancels_the_look_up_and_every_timer() {
    SessionLab lab;
    QVERIFY(lab.ok());
    lab.resolver.stay_silent("slowhost");
    RecordingTalkView view;
    TalkSession session(view, calling(QStringLiteral("slowhost"), 0));
    session.Start_Talk();
    lab.settle();
    QCOMPARE(lab.resolver.pending().size(), std::size_t{1});
    session.close_window();
    QCOMPARE(lab.resolver.cancels(), 1);
    QVERIFY(lab.resolver.pending().empty());
    // Three times the look-up's limit, so a timer left running would certainly have fired.
    lab.advance(60'000);
    QVERIFY(!view.statuses.contains(QStringLiteral("DNS timed out resolving hostname...")));
    QVERIFY(lab.boxes.boxes.empty());
}

void TestTalkSetup::close_window_while_ringing_withdraws_both_invitations() {
    SessionLab lab;
    QVERIFY(lab.ok());
    script_ringing(lab, 100, 7);
    RecordingTalkView view;
    TalkSession session(view, calling());
    session.Start_Talk();
    QVERIFY(lab.settle_until([&] { return session.local_invite_id() == 7; }));
    session.close_window();
    // Closing withdraws the invitations under the ids from the single ring: 100 at the remote
    // daemon and 7 at our own.
    QVERIFY(both_withdrawn_once(lab, session, {.remote_id = 100, .local_id = 7}));
    // 200 s is past every re-ring and past the 180 s give-up, so neither another ANNOUNCE nor the
    // no-answer box may appear.
    lab.advance(200'000);
    QCOMPARE(lab.ntalk.remote->count(ANNOUNCE), 1);
    QVERIFY(lab.boxes.boxes.empty());
}

// The guiless main creates only a QCoreApplication, so the tests run without a display. The moc
// include below is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestTalkSetup)
#include "test_talk_setup.moc"

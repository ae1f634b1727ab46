// Encrypted conversations between talk windows, on real loopback sockets
// and virtual time: the answering side opens TLS only after the IDENTIFY
// mark, the calling side tells a handshake from a clear peer's edit
// characters by the first bytes (and speaks first after a silent second),
// the typed text never crosses the wire readable, a relay with keys of its
// own is caught, and a peer that breaks the handshake ends the attempt
// within INIT_TIMER with a plain status.
#include "session/talk_session.h"

#include "config/settings.h"
#include "protocol/private_offers.h"
#include "session/hold_notice.h"
#include "session/own_identity.h"
#include "session/pin_decision.h"
#include "session/tls_channel.h"
#include "session/tls_identity.h"
#include "session/verification_code.h"
#include "session_test_support.h"
#include "support/inviting_caller.h"
#include "support/stream_peer.h"
#include "support/tls_end.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;
using namespace zk::test;

namespace {

// Runs whole TalkSession objects against the scripted daemons and the clock of a SessionLab.
// Calling rings and waits for a connection, while Answering follows an invitation and connects to
// a socket the test holds. A test joins the two through Relay, or plays the other side itself with
// raw bytes or a TlsEnd. settle_until() repeats a step until its condition holds, and advance()
// moves virtual time. Key, pins and the offer setting belong to the process, so a KeyFolder is
// made before the lab and the sessions, and two windows in one test share one key.
const std::string own_chars("\x08\x15\x17", 3);
// Differs from own_chars in the first byte, so a check for own_chars cannot pass on an echo of
// what the peer sent.
const std::string unix_chars("\x7f\x15\x17", 3);

// The key and pins of this process, in a folder of the test's own.
struct KeyFolder {
    // Drops the state of an earlier test before naming the new files, so no key or pin carries
    // over. The offer is switched on here, so a test that wants it off has to set that after
    // making the folder.
    KeyFolder() {
        own_identity_state.reset();
        own_identity.use_files(dir.filePath(QStringLiteral("identity_key")),
                               dir.filePath(QStringLiteral("pinned_parties")));
        settings.private_conversations = true;
    }
    // This body runs before dir is destroyed, so the identity state goes while its files still
    // exist. Setting the offer back keeps a test that turned it off from changing the next one.
    ~KeyFolder() {
        own_identity_state.reset();
        settings.private_conversations = true;
    }
    QTemporaryDir dir;
};

// The seed is one byte repeated, so different fill values give a test several distinct keys that
// it can build again at will.
std::unique_ptr<TlsIdentity> identity_of(std::uint8_t fill) {
    IdentitySeed seed;
    seed.bytes().fill(fill);
    return TlsIdentity::from_seed(seed);
}

// The address is entered as a name and as an address, so a lookup can match a pin by either.
PartyAddress party_at_remote(const QString& user) {
    return PartyAddress{user, {QStringLiteral("127.0.0.2")}, {QStringLiteral("127.0.0.2")}};
}

// The calling window: alice here calls kim on 127.0.0.2 over old talk
// (the lab's old-talk daemons), so an answering window on new talk can
// share the lab.
TalkCall calling_call() {
    TalkCall call;
    call.variant = VARIANT_OTALK;
    call.remote_user = QStringLiteral("kim");
    call.local_user = QStringLiteral("alice");
    call.host = QStringLiteral("127.0.0.2");
    call.remote_address = remote_host_ip;
    call.initiator = false;
    return call;
}

// Leads a session all the way to ringing. UNKNOWN_REQUEST to IDENTIFY gives no offer mark,
// NOT_HERE to LOOK_UP says no invitation waits, so the session has to announce itself, and that
// succeeds. DELETE is answered by both daemons, so the invitations can be taken back on closing.
void script_ringing_otalk(SessionLab& lab) {
    lab.otalk.remote->answer(IDENTIFY, UNKNOWN_REQUEST);
    lab.otalk.remote->answer(LOOK_UP, NOT_HERE);
    lab.otalk.remote->answer(ANNOUNCE, SUCCESS, 100);
    lab.otalk.remote->answer(DELETE, SUCCESS);
    lab.otalk.local->answer(LEAVE_INVITE, SUCCESS, 7);
    lab.otalk.local->answer(DELETE, SUCCESS);
}

// A window that rings and waits for its party's connection.
struct Calling {
    explicit Calling(SessionLab& the_lab) : lab(the_lab) {
        script_ringing_otalk(lab);
        session = std::make_unique<TalkSession>(view, calling_call());
    }
    // Starts the call and runs the lab until the session rings. Tests check the result before they
    // connect to talk_addr(), as a window that does not ring yet is not waiting for a caller.
    bool ringing() {
        session->Start_Talk();
        return lab.settle_until([&] {
            return session->state().is(SetUpState::Phase::ringing);
        });
    }
    SessionLab& lab;
    RecordingTalkView view;
    // Declared after view and so destroyed before it: the session reports to the view for as long
    // as it lives.
    std::unique_ptr<TalkSession> session;
};

// A window that answers alice's invitation, which the lab's new-talk
// daemon hands out at peer's address; mark: its IDENTIFY answer offers.
struct Answering : InvitingCaller {
    // The marked answer has to be in place before connects() starts the session, since IDENTIFY is
    // asked during set-up.
    Answering(SessionLab& the_lab, bool mark)
        : InvitingCaller(*the_lab.ntalk.remote, remote_host_ip), lab(the_lab) {
        if (mark)
            lab.ntalk.remote->answer(IDENTIFY, SUCCESS, PRIVACY_OFFER_MARK);
        session = std::make_unique<TalkSession>(view, answered_call(remote_host_ip));
    }
    // The session dials out and peer accepts, so success means it followed the invitation to the
    // test's socket. The handshake or the edit characters are still to come.
    bool connects() {
        session->Start_Talk();
        return ok && peer.accept_one();
    }
    SessionLab& lab;
    RecordingTalkView view;
    std::unique_ptr<TalkSession> session;
};

// Stops at the first character the session refuses, so after false the earlier ones may already
// have gone. The step through unsigned char matters where char is signed: byte 0xE9 would
// otherwise become 0xFFFFFFE9 instead of 0xE9.
bool type_text(TalkSession& session, const std::string& text) {
    for (char c : text)
        if (!session.send_char(static_cast<char32_t>(static_cast<unsigned char>(c))))
            return false;
    return true;
}

// Bytes passed on unchanged between two sockets, and kept.
struct Relay {
    Relay(StreamPeer& to_answering, StreamPeer& to_calling) : a(to_answering), b(to_calling) {}
    // Moves what has arrived, once each way, and leaves the waiting to the caller. Tests call it
    // inside settle_until(), so each round can carry the next part of the handshake across.
    void pump() {
        const std::string from_a = a.read_available();
        if (!from_a.empty()) {
            wire += from_a;
            b.write(from_a);
        }
        const std::string from_b = b.read_available();
        if (!from_b.empty()) {
            wire += from_b;
            a.write(from_b);
        }
    }
    StreamPeer& a;
    StreamPeer& b;
    // Holds both directions in the order they were read, so one search covers what either side
    // sent.
    std::string wire;
};

} // namespace

class TestPrivateConversation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void two_windows_talk_encrypted();
    void a_relay_with_its_own_keys_is_caught();
    void a_changed_key_holds_all_text_until_trusted();
    void the_peer_waits_while_a_changed_key_is_checked_data();
    void the_peer_waits_while_a_changed_key_is_checked();
    void clear_peers_get_todays_bytes_data();
    void clear_peers_get_todays_bytes();
    void a_silent_peer_gets_our_edit_characters_after_a_second();
    void a_pinned_party_in_clear_is_warned_before_any_text();
    void a_broken_handshake_ends_the_attempt_data();
    void a_broken_handshake_ends_the_attempt();
    void a_calling_window_lists_its_offer_while_it_rings();
    void a_bad_key_file_talks_in_clear_and_says_so_once();
};

void TestPrivateConversation::two_windows_talk_encrypted() {
    KeyFolder keys;
    SessionLab lab;
    QVERIFY(lab.ok());
    Calling calling(lab);
    QVERIFY(calling.ringing());
    Answering answering(lab, true);
    QVERIFY(answering.connects());
    // There are two connections: the answering window dialled its peer socket, and the test dials
    // the ringing window here. The windows reach each other only as long as the relay is pumped.
    StreamPeer to_calling;
    QVERIFY(to_calling.connect_to(calling.session->talk_addr(), remote_host_ip));
    Relay relay(answering.peer, to_calling);
    QVERIFY(lab.settle_until([&] {
        relay.pump();
        return answering.session->connected() && calling.session->connected();
    }));
    // The answering side spoke TLS first.
    QCOMPARE(relay.wire.substr(0, 2), std::string("\x16\x03", 2));
    QVERIFY(answering.session->connection().secure());
    QVERIFY(calling.session->connection().secure());
    QCOMPARE(answering.session->privacy().action, PinAction::Run);
    QCOMPARE(answering.session->privacy().standing, KeyStanding::New);
    QCOMPARE(calling.session->privacy().standing, KeyStanding::New);
    QVERIFY(!answering.session->verification_code().isEmpty());
    // Equal codes show that both windows ended the same TLS connection; with a relay that has its
    // own keys, in the next test, they differ.
    QCOMPARE(answering.session->verification_code(), calling.session->verification_code());
    // 0x08 is the first of own_chars, so the other window's edit characters arrived and were taken
    // as such, not shown as text.
    QCOMPARE(calling.view.erase, 0x08);

    QVERIFY(type_text(*answering.session, "the secret plan\r"));
    QVERIFY(type_text(*calling.session, "meet at noon"));
    // "the secret plan" is 15 characters and its \r arrives as one \n, which makes 16; "meet at
    // noon" is 12.
    QVERIFY(lab.settle_until([&] {
        relay.pump();
        return calling.view.received.size() == 16 && answering.view.received.size() == 12;
    }));
    QCOMPARE(calling.view.received, std::string("the secret plan\n"));
    QCOMPARE(answering.view.received, std::string("meet at noon"));
    QVERIFY(relay.wire.find("secret") == std::string::npos);
    QVERIFY(relay.wire.find("noon") == std::string::npos);
    // The edit characters travel inside TLS too; in a clear conversation they would be the first
    // bytes on the wire.
    QVERIFY(relay.wire.find(own_chars) == std::string::npos);

    // Both parties are pinned now; the codes matched, so one side marks it.
    PinnedParties& pins = own_identity.pins();
    // Both windows write to the same pins: the calling one pinned kim and the answering one alice,
    // two entries for one key.
    QVERIFY(pins.find(party_at_remote(QStringLiteral("kim"))) >= 0);
    const qsizetype alice = pins.find(party_at_remote(QStringLiteral("alice")));
    QVERIFY(alice >= 0);
    QVERIFY(!pins.list()[alice].verified);
    // Marks alice's entry and leaves kim's alone. That is why the second conversation below is
    // Verified on the answering side but just Known on the calling side.
    QVERIFY(answering.session->mark_verified());
    QVERIFY(pins.list()[alice].verified);
    QCOMPARE(answering.view.privacy.back().standing, KeyStanding::Verified);

    // The next conversation with the same party finds the key as verified.
    answering.session->close_connection();
    calling.session->close_connection();
    lab.settle();
    // The new pair runs under the same KeyFolder, so the pins of the first conversation are still
    // there to be found.
    Calling calling_again(lab);
    QVERIFY(calling_again.ringing());
    Answering answering_again(lab, true);
    QVERIFY(answering_again.connects());
    StreamPeer to_calling_again;
    QVERIFY(to_calling_again.connect_to(calling_again.session->talk_addr(), remote_host_ip));
    Relay relay_again(answering_again.peer, to_calling_again);
    QVERIFY(lab.settle_until([&] {
        relay_again.pump();
        return answering_again.session->connected() && calling_again.session->connected();
    }));
    QCOMPARE(answering_again.session->privacy().standing, KeyStanding::Verified);
    QCOMPARE(calling_again.session->privacy().standing, KeyStanding::Known);
    QCOMPARE(answering_again.view.title,
             QStringLiteral("Talk with alice@127.0.0.2 (key matches)"));
}

// Runs twice. Without pins both windows connect without complaint, and the differing codes are
// what gives the relay away; with pins each window notices the foreign key by itself.
void TestPrivateConversation::a_relay_with_its_own_keys_is_caught() {
    for (const bool pinned : {false, true}) {
        // Made anew in each round, so the keys pinned during the first contact do not turn up in
        // the second round.
        KeyFolder keys;
        SessionLab lab;
        QVERIFY(lab.ok());
        if (pinned) {
            // Both parties talked to us before with the one true key.
            const QByteArray true_key = own_identity.identity()->fingerprint();
            const QDateTime then = QDateTime::currentDateTimeUtc().addDays(-3);
            QVERIFY(own_identity.pins().pin_first_key(party_at_remote(QStringLiteral("alice")),
                                                      true_key, then));
            QVERIFY(own_identity.pins().pin_first_key(party_at_remote(QStringLiteral("kim")),
                                                      true_key, then));
        }
        Calling calling(lab);
        QVERIFY(calling.ringing());
        Answering answering(lab, true);
        QVERIFY(answering.connects());
        StreamPeer to_calling;
        QVERIFY(to_calling.connect_to(calling.session->talk_addr(), remote_host_ip));
        // The relay ends TLS on each side with a key of its own.
        const auto towards_answering = identity_of(0x21);
        const auto towards_calling = identity_of(0x42);
        // The answering window is the TLS client and the calling window the server, so the relay
        // takes the opposite role on each side. As a client, b has to start and flush its own
        // hello, while a waits for the session's.
        TlsEnd a(answering.peer, TlsRole::Server, *towards_answering);
        TlsEnd b(to_calling, TlsRole::Client, *towards_calling);
        b.channel.start();
        b.flush();
        const auto opened = [&](const TalkSession& s) {
            return s.connected() || s.privacy().action == PinAction::Ask;
        };
        QVERIFY(lab.settle_until([&] {
            a.pump();
            b.pump();
            a.collect();
            b.collect();
            // Passes the plain bytes on, as a relay that reads them would.
            if (!a.plain.empty())
                b.send(std::exchange(a.plain, std::string()));
            // exchange() hands the bytes over and leaves plain empty, so the next round cannot
            // pass them on a second time.
            if (!b.plain.empty())
                a.send(std::exchange(b.plain, std::string()));
            // Both rounds get as far as connected(): a window that asks about a changed key still
            // finishes the exchange of edit characters.
            return opened(*answering.session) && opened(*calling.session) &&
                   answering.session->connected() && calling.session->connected();
        }));
        if (!pinned) {
            // First contact: each side sees a new key, and the codes differ.
            QCOMPARE(answering.session->privacy().standing, KeyStanding::New);
            QCOMPARE(calling.session->privacy().standing, KeyStanding::New);
            // Each window shares its TLS connection with the relay, which shows a different key on
            // either side, so the codes cannot agree.
            QVERIFY(answering.session->verification_code() !=
                    calling.session->verification_code());
        } else {
            // Pinned: each side sees the relay's key as a change of its party's.
            QCOMPARE(answering.session->privacy().action, PinAction::Ask);
            QCOMPARE(answering.view.key_change_asks, 1);
            // Each window must name the key it met on its own side of the relay, so the two
            // reports are checked against two different identities.
            QCOMPARE(answering.view.key_change_new, towards_answering->fingerprint());
            QCOMPARE(calling.session->privacy().action, PinAction::Ask);
            QCOMPARE(calling.view.key_change_asks, 1);
            QCOMPARE(calling.view.key_change_new, towards_calling->fingerprint());
            QVERIFY(!answering.session->send_char(U'x'));
        }
    }
}

void TestPrivateConversation::a_changed_key_holds_all_text_until_trusted() {
    KeyFolder keys;
    SessionLab lab;
    QVERIFY(lab.ok());
    const auto old_key = identity_of(0x11);
    const auto new_key = identity_of(0x12);
    // Pins a key other than the one the peer will show, before the session starts, so the
    // handshake meets a pin that does not match.
    QVERIFY(own_identity.pins().pin_first_key(party_at_remote(QStringLiteral("alice")),
                                              old_key->fingerprint(),
                                              QDateTime::currentDateTimeUtc()));
    Answering answering(lab, true);
    QVERIFY(answering.connects());
    TlsEnd peer(answering.peer, TlsRole::Server, *new_key);
    QVERIFY(lab.settle_until([&] {
        peer.pump();
        return answering.session->privacy().action == PinAction::Ask;
    }));
    // The ring named alice; her key is not the one pinned for her.
    QCOMPARE(answering.view.title, QStringLiteral("Talk with alice@127.0.0.2 (key changed)"));
    QCOMPARE(answering.view.key_change_old, old_key->fingerprint());
    QCOMPARE(answering.view.key_change_new, new_key->fingerprint());
    // The edit characters still complete both ways, so neither side times out.
    peer.send(unix_chars + "are you there?");
    // Three edit characters and the whole hold notice have to be in. The wait accepts more than
    // that, and the exact comparison below then shows that nothing else was sent.
    QVERIFY(lab.settle_until([&] {
        peer.pump();
        peer.collect();
        return answering.session->connected() &&
               peer.plain.size() >= 3 + std::size_t(HoldNotice::HOLD.size());
    }));
    // The peer is told we hold, right behind our edit characters.
    QCOMPARE(peer.plain, own_chars + HoldNotice::HOLD.toByteArray().toStdString());
    // Gives the peer's text time to arrive, so the empty view below means the text is held back
    // and not merely late.
    lab.settle();
    QCOMPARE(answering.view.received, std::string());
    QVERIFY(!answering.session->send_char(U'x'));
    // Twenty seconds is twice what a handshake gets, so a set-up timer still running would have
    // ended the session by now.
    lab.advance(20'000);
    QVERIFY(lab.boxes.boxes.empty());
    QVERIFY(answering.session->connected());

    // The held text is in the view as soon as this returns, with no lab step in between, so
    // trusting the key must deliver it directly.
    answering.session->trust_new_key();
    QCOMPARE(answering.view.received, std::string("are you there?"));
    QCOMPARE(answering.view.title, QStringLiteral("Talk with alice@127.0.0.2 (new key)"));
    QVERIFY(answering.session->send_char(U'y'));
    // Waits for the notices, the three edit characters and one typed byte. The exact comparison
    // that follows shows that the refused x was dropped and not queued for later.
    QVERIFY(lab.settle_until([&] {
        peer.pump();
        peer.collect();
        return peer.plain.size() == 3 + std::size_t(HoldNotice::HOLD.size()) +
                                        std::size_t(HoldNotice::RELEASE.size()) + 1;
    }));
    QCOMPARE(peer.plain, own_chars + HoldNotice::HOLD.toByteArray().toStdString() +
                             HoldNotice::RELEASE.toByteArray().toStdString() + "y");
    // Trusting replaces the key under the same party; had the old pin stayed, her next call would
    // ask again.
    const qsizetype at = own_identity.pins().find(party_at_remote(QStringLiteral("alice")));
    QVERIFY(at >= 0);
    QCOMPARE(own_identity.pins().list()[at].fingerprint, new_key->fingerprint());
}

void TestPrivateConversation::the_peer_waits_while_a_changed_key_is_checked_data() {
    QTest::addColumn<bool>("trust");
    QTest::newRow("trusted") << true;
    QTest::newRow("hung up") << false;
}

void TestPrivateConversation::the_peer_waits_while_a_changed_key_is_checked() {
    QFETCH(bool, trust);
    KeyFolder keys;
    SessionLab lab;
    QVERIFY(lab.ok());
    // Both windows have this process's key; alice was pinned with another.
    QVERIFY(own_identity.pins().pin_first_key(party_at_remote(QStringLiteral("alice")),
                                              identity_of(0x21)->fingerprint(),
                                              QDateTime::currentDateTimeUtc()));
    Calling calling(lab);
    QVERIFY(calling.ringing());
    Answering answering(lab, true);
    QVERIFY(answering.connects());
    StreamPeer to_calling;
    QVERIFY(to_calling.connect_to(calling.session->talk_addr(), remote_host_ip));
    Relay relay(answering.peer, to_calling);
    const QString waiting = QStringLiteral("kim@127.0.0.2 is checking a changed key; waiting");
    // Waiting for the status as well matters, since the hold notice comes behind the edit
    // characters and the calling window may be connected before it has read it.
    QVERIFY(lab.settle_until([&] {
        relay.pump();
        return answering.session->connected() && calling.session->connected() &&
               calling.view.status == waiting;
    }));
    // Only alice has a pin that does not match, so the answering window asks. Kim has no pin, so
    // the calling window runs and learns of the wait from the notice alone.
    QCOMPARE(answering.session->privacy().action, PinAction::Ask);
    QCOMPARE(calling.session->privacy().action, PinAction::Run);
    QVERIFY(calling.session->connection().peer_holds());
    // Nothing typed goes either way meanwhile, and nobody times out.
    QVERIFY(!calling.session->send_char(U'x'));
    QVERIFY(!answering.session->send_char(U'y'));
    // Time passes well beyond the handshake limit; the pump and settle after it would then carry
    // any late text or close to the other window.
    lab.advance(20'000);
    relay.pump();
    lab.settle();
    QVERIFY(calling.session->connected());
    QVERIFY(answering.session->connected());
    QCOMPARE(calling.view.status, waiting);
    QCOMPARE(calling.view.received, std::string());
    QCOMPARE(answering.view.received, std::string());

    if (!trust) {
        // The relay's two sockets know nothing of each other, so the end is passed on by hand:
        // pump, wait until the answering side has closed, pump what came before the close, then
        // close the side towards the calling window.
        answering.session->close_connection();
        relay.pump();
        QVERIFY(answering.peer.wait_closed());
        relay.pump();
        to_calling.close();
        QVERIFY(lab.settle_until([&] { return !calling.session->connected(); }));
        return;
    }
    // Counted before the release, so the one report it adds can be told from those made during
    // set-up.
    const std::size_t shown = calling.view.privacy.size();
    answering.session->trust_new_key();
    QVERIFY(lab.settle_until([&] {
        relay.pump();
        return !calling.session->connection().peer_holds();
    }));
    // The encrypted standing is shown again over the wait.
    QCOMPARE(calling.view.privacy.size(), shown + 1);
    QCOMPARE(calling.view.privacy.back().action, PinAction::Run);
    QVERIFY(type_text(*calling.session, "hello"));
    QVERIFY(type_text(*answering.session, "hi"));
    QVERIFY(lab.settle_until([&] {
        relay.pump();
        return answering.view.received == "hello" && calling.view.received == "hi";
    }));
}

void TestPrivateConversation::clear_peers_get_todays_bytes_data() {
    QTest::addColumn<bool>("answering");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<bool>("offer_here");
    // A Unix talk calls us: it sends its edit characters at once.
    QTest::newRow("unix caller reaches our ringing window") << false << false << true;
    QTest::newRow("unix caller, our offer off") << false << false << false;
    // We answer a Unix talk, or an older Zandrik (SUCCESS, no mark).
    QTest::newRow("we answer without the mark") << true << false << true;
    // The peer's mark is not enough by itself: with our offer off the window must start with edit
    // characters, not TLS.
    QTest::newRow("we answer the mark with our offer off") << true << true << false;
}

void TestPrivateConversation::clear_peers_get_todays_bytes() {
    QFETCH(bool, answering);
    QFETCH(bool, mark);
    QFETCH(bool, offer_here);
    KeyFolder keys;
    settings.private_conversations = offer_here;
    SessionLab lab;
    QVERIFY(lab.ok());
    if (answering) {
        Answering a(lab, mark);
        QVERIFY(a.connects());
        // Read before the peer has written anything: without TLS to set up, the answering window
        // speaks first and does not wait.
        QCOMPARE(a.peer.read(3), own_chars);
        QVERIFY(a.peer.write(unix_chars + "hi"));
        QVERIFY(lab.settle_until([&] { return a.view.received == "hi"; }));
        QVERIFY(!a.session->connection().secure());
        QCOMPARE(a.session->privacy().action, PinAction::ClearQuiet);
        // A working key: no key-file reason to give.
        QVERIFY(a.session->privacy().text.isEmpty());
        return;
    }
    Calling c(lab);
    QVERIFY(c.ringing());
    StreamPeer unix_peer;
    QVERIFY(unix_peer.connect_to(c.session->talk_addr(), remote_host_ip));
    QVERIFY(unix_peer.write(unix_chars));
    // Nothing waits: ours come back without a moment of virtual time.
    QCOMPARE(unix_peer.read(3), own_chars);
    QVERIFY(lab.settle_until([&] { return c.session->connected(); }));
    QVERIFY(c.session->send_char(U'k'));
    // The typed letter is on the wire as it is, which shows that the conversation really runs in
    // clear.
    QCOMPARE(unix_peer.read(1), std::string("k"));
    QCOMPARE(c.session->privacy().action, PinAction::ClearQuiet);
}

void TestPrivateConversation::a_silent_peer_gets_our_edit_characters_after_a_second() {
    KeyFolder keys;
    SessionLab lab;
    QVERIFY(lab.ok());
    Calling c(lab);
    QVERIFY(c.ringing());
    StreamPeer quiet;
    QVERIFY(quiet.connect_to(c.session->talk_addr(), remote_host_ip));
    // Once the window no longer invites, it has taken the connection, and its second of waiting is
    // running. Moving time before that would make the 999 ms below meaningless.
    QVERIFY(lab.settle_until([&] { return !c.session->inviting(); }));
    lab.advance(999);
    // read_available() does not wait, so an empty result means nothing was sent up to 999 ms; the
    // next millisecond completes the second.
    QCOMPARE(quiet.read_available(), std::string());
    lab.advance(1);
    QCOMPARE(quiet.read(3), own_chars);
    QVERIFY(quiet.write(unix_chars));
    QVERIFY(lab.settle_until([&] { return c.session->connected(); }));
    QVERIFY(!c.session->connection().secure());
}

void TestPrivateConversation::a_pinned_party_in_clear_is_warned_before_any_text() {
    KeyFolder keys;
    SessionLab lab;
    QVERIFY(lab.ok());
    // The pin is what turns the quiet clear conversation of an unknown party into a warning.
    QVERIFY(own_identity.pins().pin_first_key(party_at_remote(QStringLiteral("kim")),
                                              identity_of(0x33)->fingerprint(),
                                              QDateTime::currentDateTimeUtc()));
    Calling c(lab);
    QVERIFY(c.ringing());
    StreamPeer stripped;
    QVERIFY(stripped.connect_to(c.session->talk_addr(), remote_host_ip));
    // Edit characters and text go in one write, so the text is already there when the window
    // decides that the peer talks in clear. That leaves no gap in which a late warning could still
    // come first.
    QVERIFY(stripped.write(unix_chars + "trust me"));
    QVERIFY(lab.settle_until([&] { return c.view.received == "trust me"; }));
    QCOMPARE(c.session->privacy().action, PinAction::Warn);
    QCOMPARE(c.view.privacy.size(), std::size_t(1));
    QCOMPARE(c.view.privacy_at_received, std::size_t(0));
    QCOMPARE(c.session->privacy().text,
             QStringLiteral("kim@127.0.0.2 used encryption before; this conversation is not "
                            "encrypted"));
}

void TestPrivateConversation::a_broken_handshake_ends_the_attempt_data() {
    QTest::addColumn<bool>("answering");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QString>("status");
    const QString not_tls = QStringLiteral("The other side sent bytes that are not TLS");
    const QString too_large = QStringLiteral("The other side sent a record larger than TLS allows");
    const QString too_slow = QStringLiteral("The secure connection was not made within 10 seconds");
    const QString ended =
        QStringLiteral("The connection ended before the secure handshake was done");
    QTest::newRow("answering: garbage") << true << QByteArray("this is no handshake\n") << false
                                        << QStringLiteral("The other side does not speak TLS");
    // Five bytes are a complete record header with length 0xffff, or 65535, more than TLS allows.
    // The window must give up on the header alone and not wait for the body.
    QTest::newRow("answering: oversized record")
        << true << QByteArray("\x16\x03\x03\xff\xff", 5) << false << too_large;
    // The header announces 0x40, or 64 bytes, and two follow. Nothing is wrong yet, so only the
    // timer can end the attempt.
    QTest::newRow("answering: half a record")
        << true << QByteArray("\x16\x03\x03\x00\x40\x02\x00", 7) << false << too_slow;
    QTest::newRow("answering: silence") << true << QByteArray() << false << too_slow;
    QTest::newRow("answering: closes mid-handshake")
        << true << QByteArray("\x16\x03\x03\x00\x40\x02", 6) << true << ended;
    // A whole alert record: type 0x15, two bytes long, level 2 for fatal and 0x28, or 40, for a
    // failed handshake. The reason must come from the alert, not from the close behind it.
    QTest::newRow("answering: an alert, then the end")
        << true << QByteArray("\x15\x03\x03\x00\x02\x02\x28", 7) << true
        << QStringLiteral("The other side broke off the secure connection");
    // The first record has a valid header with length 5, so the calling window takes the peer for
    // a TLS client. The eight bytes behind it then stand where a header should be; sent alone,
    // such bytes would pass for a clear peer's.
    QTest::newRow("calling: a record, then garbage")
        << false << QByteArray("\x16\x03\x01\x00\x05\x01\x00\x00\x01\x00junkjunk", 18) << false
        << not_tls;
    QTest::newRow("calling: oversized record")
        << false << QByteArray("\x16\x03\x01\xff\xff", 5) << false << too_large;
    // A header for 0x30, or 48 bytes, with two of them sent: enough to be taken for TLS, too
    // little to go on. The next row sends the same bytes and closes, so it must not run into the
    // timer.
    QTest::newRow("calling: stops mid-handshake")
        << false << QByteArray("\x16\x03\x01\x00\x30\x01\x00", 7) << false << too_slow;
    QTest::newRow("calling: closes mid-handshake")
        << false << QByteArray("\x16\x03\x01\x00\x30\x01\x00", 7) << true << ended;
}

void TestPrivateConversation::a_broken_handshake_ends_the_attempt() {
    QFETCH(bool, answering);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, close);
    QFETCH(QString, status);
    KeyFolder keys;
    SessionLab lab;
    QVERIFY(lab.ok());
    // One of the two is made, depending on the row, and the three pointers below let the checks at
    // the end work on either. Both come after lab and so are destroyed before it.
    std::unique_ptr<Answering> a;
    std::unique_ptr<Calling> c;
    StreamPeer caller;
    StreamPeer* peer = nullptr;
    TalkSession* session = nullptr;
    RecordingTalkView* view = nullptr;
    if (answering) {
        a = std::make_unique<Answering>(lab, true);
        QVERIFY(a->connects());
        // Our ClientHello comes first.
        QCOMPARE(a->peer.read(2).substr(0, 2), std::string("\x16\x03", 2));
        peer = &a->peer;
        session = a->session.get();
        view = &a->view;
    } else {
        c = std::make_unique<Calling>(lab);
        QVERIFY(c->ringing());
        QVERIFY(caller.connect_to(c->session->talk_addr(), remote_host_ip));
        peer = &caller;
        session = c->session.get();
        view = &c->view;
    }
    if (!bytes.isEmpty())
        QVERIFY(peer->write(bytes.toStdString()));
    if (close)
        peer->close();
    lab.settle();
    // At most 40 steps of 250 ms, 10 seconds in all. The slow rows need them to reach the timer,
    // and the others stop as soon as the session can retry.
    for (int ms = 0; ms < 10'000 && !session->can_retry(); ms += 250)
        lab.advance(250);
    QVERIFY(session->can_retry());
    // The reason, as the channel words it (an alert's name follows in brackets).
    QVERIFY2(view->status.startsWith(status), qPrintable(view->status));
    // The failure shows in the state and the status line: the window stays open for a retry, with
    // no box, no request to close, and none of the peer's bytes shown as text.
    QCOMPARE(session->privacy().action, PinAction::Fail);
    QVERIFY(!session->connected());
    QVERIFY(lab.boxes.boxes.empty());
    QCOMPARE(view->close_requests, 0);
    QVERIFY(view->received.empty());
}

void TestPrivateConversation::a_calling_window_lists_its_offer_while_it_rings() {
    for (const bool offer_here : {true, false}) {
        KeyFolder keys;
        settings.private_conversations = offer_here;
        SessionLab lab;
        QVERIFY(lab.ok());
        Calling c(lab);
        QVERIFY(c.ringing());
        // The window must be listed when the offer is on and absent when it is off, so one
        // comparison serves both rounds.
        QCOMPARE(private_offers().contains(c.session->talk_addr()), offer_here);
        // Copied before closing, so the check that the offer is gone asks for the address the
        // window listened on.
        const sockaddr_in listening = c.session->talk_addr();
        c.session->close_connection();
        QVERIFY(!private_offers().contains(listening));
    }
}

void TestPrivateConversation::a_bad_key_file_talks_in_clear_and_says_so_once() {
    KeyFolder keys;
    const QString path = keys.dir.filePath(QStringLiteral("identity_key"));
    const QByteArray junk("not a key at all\n");
    {
        // Written before a session needs the key, since KeyFolder just names the path. The block
        // closes the file, so its bytes are out before it is read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(junk);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    SessionLab lab;
    QVERIFY(lab.ok());
    int problems_shown = 0;
    for (int window = 0; window < 2; ++window) {
        // The party's daemon offers, but we cannot: clear, as with the offer off.
        Answering a(lab, true);
        QVERIFY(a.connects());
        // The daemon's answer carries the mark, yet edit characters come first: without a usable
        // key the window cannot offer TLS.
        QCOMPARE(a.peer.read(3), own_chars);
        QVERIFY(a.peer.write(unix_chars));
        QVERIFY(lab.settle_until([&] { return a.session->connected(); }));
        QCOMPARE(a.session->privacy().action, PinAction::ClearQuiet);
        // The conversation's note names the key file's problem, not our choice.
        QCOMPARE(a.session->privacy().text, own_identity.problem());
        // Adds up over both windows. The second one still gives the reason in its privacy text but
        // must not repeat it as a status, so the sum has to be 1.
        for (const QString& status : a.view.statuses)
            if (status.endsWith(QStringLiteral("(talking in clear)")))
                ++problems_shown;
        a.session->close_window();
        lab.settle();
    }
    QCOMPARE(problems_shown, 1);
    QVERIFY(!own_identity.problem().isEmpty());
    // The file must come back byte for byte: a key file that cannot be read is left alone, not
    // replaced by a new key.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), junk);
}

QTEST_MAIN(TestPrivateConversation)
#include "test_private_conversation.moc"

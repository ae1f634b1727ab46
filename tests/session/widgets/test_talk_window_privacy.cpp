// What a talk window says about a conversation's privacy: a clear peer
// keeps "Connected!!" in the line with the quiet note in its tip and
// accessible name; an encrypted one shows its standing and code and can be
// marked verified; a changed key opens the box, whose default hangs up.
#include "session/widgets/talk_window.h"

#include "config/load_settings.h"
#include "config/settings.h"
#include "protocol/private_offers.h"
#include "session/own_identity.h"
#include "session/pin_decision.h"
#include "session/session_test_support.h"
#include "session/widgets/key_change_dialog.h"
#include "session/widgets/verification_code_view.h"
#include "support/talk_conversation.h"
#include "support/tls_end.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;
using namespace zk::test;

namespace {

// The accessible name of the status line's message pane.
QString status_accessible_name(TalkWindow& window) {
    // The first label with a non-empty accessible name wins, so the helper counts on the message
    // pane coming before other named labels.
    for (QLabel* label : window.statusBar()->findChildren<QLabel*>())
        if (!label->accessibleName().isEmpty())
            return label->accessibleName();
    // With no named label the result is empty, so the comparisons and contains() checks below fail
    // instead of crashing.
    return QString();
}

} // namespace

// Each test makes its own SessionLab first and the Conversation on it second, so the conversation
// is destroyed before the lab it refers to.
class TestTalkWindowPrivacy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The settings are global: each test starts from a reset state, and the switch is set after
    // the reset so that the reset cannot overwrite it.
    void init() {
        reset_config_state();
        settings.auto_hotlist = false;
    }
    void cleanup() { reset_config_state(); }

    // The peer that start() brings up makes no offer of encryption. The same note must reach three
    // places, the privacy text, the tip and the accessible name, while the visible line stays as
    // it is.
    void a_clear_peer_keeps_connected_with_a_quiet_note() {
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        QCOMPARE(c.window->status_text(), QStringLiteral("Connected!!"));
        const QString note = QStringLiteral("Not encrypted (the other side's program cannot encrypt)");
        QCOMPARE(c.window->privacy_text(), note);
        QVERIFY(c.window->message_pane_tip().contains(note));
        QCOMPARE(status_accessible_name(*c.window), note);
    }

    // The decision and the code are handed straight to show_privacy(), so the display is tested
    // without a TLS handshake.
    void an_encrypted_conversation_shows_its_standing() {
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        PinDecision decision;
        decision.action = PinAction::Run;
        decision.standing = KeyStanding::New;
        c.window->show_privacy(decision, QStringLiteral("12345 67890 11111 22222 33333 44444"),
                               true);
        // The code in its own row, in groups; the line points to it, and what
        // a screen reader hears of the line still says it.
        QCOMPARE(c.window->status_text(), QStringLiteral("Encrypted (new key)"));
        QVERIFY(c.window->code_shown());
        QCOMPARE(c.window->code_view()->code(),
                 QStringLiteral("12345 67890 11111 22222 33333 44444"));
        // The accessible name spells the code digit by digit with a comma between groups: "12345
        // 67890" is heard as "1 2 3 4 5, 6 7 8 9 0".
        QVERIFY(status_accessible_name(*c.window).contains(QStringLiteral("1 2 3 4 5, 6 7 8 9 0")));
        // A conversation that is not encrypted has no code to show.
        decision.action = PinAction::ClearQuiet;
        // The same window goes from encrypted to clear, so this also checks that a code row
        // already on show is taken away again.
        decision.standing = KeyStanding::None;
        c.window->show_privacy(decision, QString(), false);
        QVERIFY(!c.window->code_shown());
    }

    // Here the whole path runs: an offer from the remote daemon, a real handshake, the code on
    // show, the click that marks it and the pin that is kept.
    void an_encrypted_window_can_mark_the_key_verified() {
        QTemporaryDir dir;
        // The identity is global as well. Dropping its state and pointing it at files in a new
        // folder gives an empty pin list, on which the count of one below depends.
        own_identity_state.reset();
        own_identity.use_files(dir.filePath(QStringLiteral("identity_key")),
                               dir.filePath(QStringLiteral("pinned_parties")));
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        // The daemon's answer carries the privacy mark and is scripted before the window exists,
        // so it is ready whenever the window asks.
        lab.ntalk.remote->answer(IDENTIFY, SUCCESS, PRIVACY_OFFER_MARK);
        c.window = new TalkWindow(InvitingCaller::answered_call(remote_host_ip));
        QVERIFY(c.peer.accept_one());
        IdentitySeed seed;
        // A fixed seed gives the peer a known identity, whose fingerprint is compared with the
        // stored pin at the end.
        seed.bytes().fill(0x5a);
        const auto theirs = TlsIdentity::from_seed(seed);
        // The peer takes the server role, which leaves the client role to the window.
        TlsEnd peer(c.peer, TlsRole::Server, *theirs);
        // The peer's end moves only when pumped, so the condition pumps it on each round; without
        // that the handshake would not finish.
        QVERIFY(lab.settle_until([&] {
            peer.pump();
            return c.window->session().connection().secure();
        }));
        // Talk peers begin by sending their three edit characters (erase, kill, word erase). They
        // go out once the link is secure, and the test then waits for the window to count as
        // connected.
        peer.send("\x7f\x15\x17");
        QVERIFY(lab.settle_until([&] {
            peer.pump();
            return c.window->connected_indicator();
        }));
        const QString code = c.window->session().verification_code();
        QCOMPARE(c.window->status_text(), QStringLiteral("Encrypted (new key)"));
        QVERIFY(c.window->code_shown());
        QCOMPARE(c.window->code_view()->code(), code);
        // isHidden() tells whether the button itself was hidden, whatever the state of its
        // parents.
        QPushButton* mark = c.window->code_view()->mark_button();
        QVERIFY(!mark->isHidden());
        mark->click();
        QVERIFY(mark->isHidden());
        QVERIFY(c.window->code_view()->verified());
        QCOMPARE(c.window->status_text(),
                 QStringLiteral("Encrypted and verified: alice@127.0.0.2"));
        // The conversation's end takes the code away.
        c.window->session().close_connection();
        QVERIFY(!c.window->code_shown());
        const PinnedParties& pins = own_identity.pins();
        // The pin outlives the connection: one entry, verified, with the fingerprint of the
        // identity the peer used.
        QCOMPARE(pins.list().size(), 1);
        QVERIFY(pins.list().front().verified);
        QCOMPARE(pins.list().front().fingerprint, theirs->fingerprint());
        // The windows close first, while the identity state and the temporary folder still exist.
        TalkWindowLab::close_all();
        own_identity_state.reset();
    }

    // The box is opened directly with an invented pin; the two fingerprints have the same length
    // and differ in their bytes, as a changed key would.
    void the_key_change_box_hangs_up_by_default() {
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        PinnedParty old_pin;
        old_pin.user = QStringLiteral("alice");
        old_pin.names = QStringList{QStringLiteral("127.0.0.2")};
        old_pin.fingerprint = QByteArray(32, '\x01');
        old_pin.first_seen = QDateTime::currentDateTimeUtc().addDays(-10);
        c.window->ask_key_change(old_pin, QByteArray(32, '\x02'));
        // ask_key_change() returns with the box still open, so the test can find it among the
        // window's children and click it without a nested event loop.
        auto* box = c.window->findChild<KeyChangeDialog*>();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QVERIFY(box->hang_up_button()->isDefault());
        box->hang_up_button()->click();
        QVERIFY(lab.settle_until([&] { return !c.window->connected_indicator(); }));
        // The indicator shows only the window's view; the peer seeing the close proves that the
        // connection itself ended.
        QVERIFY(c.peer.wait_closed());
        QCOMPARE(c.window->status_text(), QStringLiteral("Connection closed..."));
    }
};

QTEST_MAIN(TestTalkWindowPrivacy)
#include "test_talk_window_privacy.moc"

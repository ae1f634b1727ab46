// What the window says of a conversation's privacy for each pin decision:
// the status line, its accessible name, the transcript's line.
#include "session/pin_decision.h"
#include "session/widgets/privacy_status.h"
#include "session/widgets/verification_code_view.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace zk;
// Checks the wording built from a pin decision and the small view that shows the verification
// code. One table-driven test feeds each decision through privacy_status and compares all four
// results; a second compares its words with those decide_pin produces; a third passes a party name
// holding control characters. The last test drives the code view on screen. PinDecision is
// registered as a metatype here because the table stores it in a column.
Q_DECLARE_METATYPE(zk::PinDecision)

namespace {

// Six groups of five digits, kept as text because the last group starts with a zero. The
// accessible forms expected below spell it digit by digit, with a comma between groups: "12345
// 67890" becomes "1 2 3 4 5, 6 7 8 9 0".
const QString code = QStringLiteral("12345 67890 11111 22222 33333 04444");

// Builds a decision by hand, so the table can pair an action with a standing or text without going
// through decide_pin.
PinDecision decision(PinAction action, KeyStanding standing = KeyStanding::None,
                     const QString& text = {}) {
    PinDecision d;
    d.action = action;
    d.standing = standing;
    d.text = text;
    return d;
}

} // namespace

class TestPrivacyStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // per row. Values are streamed in column order, and column names and types must match the
    // QFETCH calls.
    void each_case_says_which_it_is_data() {
        QTest::addColumn<PinDecision>("decision");
        QTest::addColumn<bool>("offer_here");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accessible");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("warning");
        QTest::newRow("verified") << decision(PinAction::Run, KeyStanding::Verified) << true
                                  << "Encrypted and verified: kim@orbit"
                                  << "Encrypted and verified: kim@orbit"
                                  << "Encrypted and verified" << false;
        QTest::newRow("known") << decision(PinAction::Run, KeyStanding::Known) << true
                               << "Encrypted (key seen before)" << "Encrypted (key seen before)"
                               << "Encrypted (key seen before)" << false;
        // The one row whose results contain the code: the status line and the heading carry it as
        // written, while the accessible name spells it out.
        QTest::newRow("new") << decision(PinAction::Run, KeyStanding::New) << true
                             << QStringLiteral("Encrypted (new key): compare the code ") + code
                             << "Encrypted (new key): compare the code 1 2 3 4 5, 6 7 8 9 0, "
                                "1 1 1 1 1, 2 2 2 2 2, 3 3 3 3 3, 0 4 4 4 4"
                             << QStringLiteral("Encrypted (new key, code %1)").arg(code) << false;
        // In the rows with the warning flag set, the accessible name is the status line with
        // "Warning: " in front.
        QTest::newRow("changed") << decision(PinAction::Ask) << true
                                 << "Encrypted, but the key of kim@orbit has changed: nothing is "
                                    "shown or sent until you choose"
                                 << "Warning: Encrypted, but the key of kim@orbit has changed: "
                                    "nothing is shown or sent until you choose"
                                 << "Encrypted, with a changed key" << true;
        QTest::newRow("peer cannot") << decision(PinAction::ClearQuiet) << true
                                     << "Not encrypted (the other side's program cannot encrypt)"
                                     << "Not encrypted (the other side's program cannot encrypt)"
                                     << "Not encrypted" << false;
        // Same action as the row above; offer_here alone changes the reason given in brackets.
        QTest::newRow("offer off here")
            << decision(PinAction::ClearQuiet) << false
            << "Not encrypted (encrypted conversations are turned off here)"
            << "Not encrypted (encrypted conversations are turned off here)" << "Not encrypted"
            << false;
        // When the decision brings its own text, that text is the reason shown, even though
        // offer_here is false here too.
        QTest::newRow("our key file unusable")
            << decision(PinAction::ClearQuiet, KeyStanding::None,
                        QStringLiteral("The key file k is not an ordinary file."))
            << false << "Not encrypted (talking in clear): The key file k is not an ordinary file."
            << "Not encrypted (talking in clear): The key file k is not an ordinary file."
            << "Not encrypted" << false;
        QTest::newRow("downgrade")
            << decision(PinAction::Warn) << true
            << "kim@orbit used encryption before; this conversation is not encrypted"
            << "Warning: kim@orbit used encryption before; this conversation is not encrypted"
            << "Not encrypted, although kim@orbit used encryption before" << true;
        // For a failure the decision's text is the whole status line, without added words.
        QTest::newRow("failed")
            << decision(PinAction::Fail, KeyStanding::None, QStringLiteral("kim@orbit proved no key")) << true
            << "kim@orbit proved no key" << "Warning: kim@orbit proved no key"
            << "Not connected: the secure connection was not made" << true;
    }
    void each_case_says_which_it_is() {
        // QFETCH declares a local of this name, which hides the helper function decision() in this
        // slot.
        QFETCH(PinDecision, decision);
        QFETCH(bool, offer_here);
        QFETCH(QString, text);
        QFETCH(QString, accessible);
        QFETCH(QString, heading);
        QFETCH(bool, warning);
        // Every row is given the code, so the exact comparisons also prove that it stays out of
        // the lines that should not show it.
        const PrivacyStatus status =
            privacy_status(decision, QStringLiteral("kim@orbit"), code, offer_here);
        QCOMPARE(status.text, text);
        QCOMPARE(status.accessible_name, accessible);
        QCOMPARE(status.heading, heading);
        QCOMPARE(status.warning, warning);
    }

    // The window's words for the two cases the engine words itself are the
    // engine's own, from the engine's decision on the same facts.
    void the_engine_and_the_window_word_it_alike() {
        PinnedParty pin;
        pin.user = QStringLiteral("kim");
        pin.names = {QStringLiteral("orbit")};
        pin.fingerprint = QByteArray(32, 'a');
        PinInputs clear;
        // PinInputs holds a pointer, so pin must outlive the decide_pin call.
        clear.pin = &pin;
        const PinDecision warn = decide_pin(clear, QStringLiteral("kim@orbit"));
        QCOMPARE(warn.action, PinAction::Warn);
        QCOMPARE(privacy_status(warn, QStringLiteral("kim@orbit"), {}).text, warn.text);
        PinInputs stripped;
        // No pin is set in this case; the mark alone is the input.
        stripped.mark_seen = true;
        const PinDecision fail = decide_pin(stripped, QStringLiteral("kim@orbit"));
        QCOMPARE(privacy_status(fail, QStringLiteral("kim@orbit"), {}).text, fail.text);
    }

    // A name from the network cannot reorder or mark up the line.
    void a_hostile_name_is_escaped() {
        const QString party = QStringLiteral("kim\u202e@orbit\n");
        // These three decisions put the party's name into the status line itself.
        for (const PinDecision& d : {decision(PinAction::Run, KeyStanding::Verified),
                                     decision(PinAction::Ask), decision(PinAction::Warn)}) {
            const PrivacyStatus status = privacy_status(d, party, code);
            // The escapes are visible characters: the override becomes a backslash, "u202E", and
            // the line feed a backslash and "n".
            QVERIFY2(status.text.contains(QStringLiteral("kim\\u202E@orbit\\n")),
                     qPrintable(status.text));
            QVERIFY(!status.text.contains(QChar(0x202e)));
            // Of these three, only the Warn heading includes the name.
            QVERIFY(!status.heading.contains(QChar(0x202e)));
            QVERIFY(!status.heading.contains(QLatin1Char('\n')));
        }
    }

    void the_code_view_shows_the_code_and_calls_back() {
        VerificationCodeView view;
        view.set_code(code);
        QCOMPARE(view.code_label()->text(), code);
        QCOMPARE(view.code_label()->textFormat(), Qt::PlainText);
        QCOMPARE(view.code_label()->accessibleName(),
                 QStringLiteral("Code to compare: 1 2 3 4 5, 6 7 8 9 0, 1 1 1 1 1, 2 2 2 2 2, "
                                "3 3 3 3 3, 0 4 4 4 4"));
        // The ampersand makes V the button's keyboard mnemonic and is part of text().
        QCOMPARE(view.mark_button()->text(), QStringLiteral("Mark as &verified"));
        view.show();
        // isVisible() is false for children of a window not yet shown, so the visibility checks
        // below mean something only after this.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        int calls = 0;
        view.on_mark_verified = [&calls] { ++calls; };
        // click() runs the handler before it returns, so the count can be compared at once.
        view.mark_button()->click();
        QCOMPARE(calls, 1);
        // Not verified until the caller says the mark was stored.
        QVERIFY(view.mark_button()->isVisible());
        view.set_verified(true);
        QVERIFY(!view.mark_button()->isVisible());
        // Found by object name, so renaming the label in the view means changing it here too.
        auto* note = view.findChild<QLabel*>(QStringLiteral("verified_note"));
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Verified"));
    }
};

// Supplies main() with the application object that widgets need. The moc include follows because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPrivacyStatus)
#include "test_privacy_status.moc"

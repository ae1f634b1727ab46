// The decision at the seam where a conversation learns how it runs: the
// peer's key against the pin found for the party, found as the next call
// finds it (by name, by another name, by address).
#include "config/pinned_parties.h"
#include "session/pin_decision.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zk;

// Checks decide_pin() over a table of cases: our offer on or off, the peer's mark seen or not, a
// handshake done or not, and a key pinned or not. Each row writes its pins through one
// PinnedParties, reads them back through a second one on the same file, and looks kim up the way
// this call reaches him. The entry found, or null, goes into the decision, so the lookup is tested
// together with the rules that depend on it.
Q_DECLARE_METATYPE(zk::PinAction)
Q_DECLARE_METATYPE(zk::KeyStanding)

namespace {

// Makes a 32-byte fingerprint from one letter, so a row can name the peer's key with a char, and
// two letters give two different keys.
QByteArray key(char c) { return QByteArray(32, c); }

const QDateTime first_day(QDate(2026, 5, 1), QTime(8, 30, 0), Qt::UTC);

// How a call reached kim: by the name orbit, by its other name, or by address.
PartyAddress reached_by(const QString& how) {
    if (how == QLatin1String("name"))
        return {QStringLiteral("kim"), {QStringLiteral("orbit")}, {}};
    if (how == QLatin1String("other name"))
        return {QStringLiteral("kim"), {QStringLiteral("orbit.example.org")}, {}};
    if (how == QLatin1String("address"))
        return {QStringLiteral("kim"), {}, {QStringLiteral("10.0.0.7")}};
    // Any other word, such as elsewhere, gives the same user at a name and an address that none of
    // the ways above use, so a pin made here must not match a call by name.
    return {QStringLiteral("kim"), {QStringLiteral("comet")}, {QStringLiteral("10.0.0.9")}};
}

} // namespace

class TestPinDecision : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;

private Q_SLOTS:
    void decides_data() {
        QTest::addColumn<QString>("pinned");  // "", "key a", "key a verified"
        QTest::addColumn<QString>("pinned_by"); // how the earlier call reached kim
        QTest::addColumn<QString>("called_by"); // how this call reaches kim
        QTest::addColumn<bool>("offer_here");
        QTest::addColumn<bool>("mark_seen");
        QTest::addColumn<char>("peer_key"); // 0: no handshake
        QTest::addColumn<PinAction>("action");
        QTest::addColumn<KeyStanding>("standing");
        QTest::addColumn<bool>("was_verified");
        QTest::addColumn<QString>("text");
        const QString name = QStringLiteral("name"), address = QStringLiteral("address"),
                      other = QStringLiteral("other name"), elsewhere = QStringLiteral("elsewhere");
        const QString none, a = QStringLiteral("key a"), av = QStringLiteral("key a verified");
        const QString warning =
            QStringLiteral("kim@orbit used encryption before; this conversation is not encrypted");
        // QTest matches cells to columns by position and checks their types only at run time.
        // Typed parameters keep the order in one place, and the defaults spare the rows that
        // expect no verified pin and no text.
        auto row = [](const char* title, const QString& pin, const QString& by, const QString& call,
                      bool offer, bool mark, char peer, PinAction action, KeyStanding standing,
                      bool was_verified = false, const QString& text = QString()) {
            QTest::newRow(title) << pin << by << call << offer << mark << peer << action
                                 << standing << was_verified << text;
        };
        row("new party", none, name, name, true, true, 'a', PinAction::Run, KeyStanding::New);
        row("same key", a, name, name, true, true, 'a', PinAction::Run, KeyStanding::Known);
        row("same key, verified", av, name, name, true, true, 'a', PinAction::Run,
            KeyStanding::Verified);
        row("changed key", a, name, name, true, true, 'b', PinAction::Ask, KeyStanding::None);
        // The one row that expects pin_was_verified: the flag goes with a changed key, and stays
        // false when a verified key matches or when a verified party comes in clear.
        row("changed key of a verified party", av, name, name, true, true, 'b', PinAction::Ask,
            KeyStanding::None, true);
        // No mark and no handshake while our offer is on. The pin alone makes this a warning; the
        // same inputs without a pin, two rows down, are ClearQuiet.
        row("downgrade: the pinned party offers no more", a, name, name, true, false, 0,
            PinAction::Warn, KeyStanding::None, false, warning);
        row("downgrade of a verified party", av, name, name, true, false, 0, PinAction::Warn,
            KeyStanding::None, false, warning);
        row("a party that never offered", none, name, name, true, false, 0, PinAction::ClearQuiet,
            KeyStanding::None);
        row("our offer off, party new", none, name, name, false, false, 0, PinAction::ClearQuiet,
            KeyStanding::None);
        // With our own offer off the conversation is clear by our choice, so neither the pin nor
        // the peer's mark raises a warning.
        row("our offer off, party pinned", a, name, name, false, true, 0, PinAction::ClearQuiet,
            KeyStanding::None);
        // A mark without a handshake fails with or without a pin; the next row drops the pin and
        // expects the same text.
        row("offered, handshake never done", a, name, name, true, true, 0, PinAction::Fail,
            KeyStanding::None, false,
            QStringLiteral("kim@orbit offered encryption, but the secure connection was not made"));
        row("offered, new party, handshake never done", none, name, name, true, true, 0,
            PinAction::Fail, KeyStanding::None, false,
            QStringLiteral("kim@orbit offered encryption, but the secure connection was not made"));
        // A spelling cannot dodge a pin or a warning.
        row("pinned by name, called by address, changed key", a, QStringLiteral("name+address"),
            address, true, true, 'b', PinAction::Ask, KeyStanding::None);
        row("pinned by address, called by name and address, same key", a, address,
            QStringLiteral("name+address"), true, true, 'a', PinAction::Run, KeyStanding::Known);
        // The pin carries orbit and orbit.example.org, the call only the second. One shared name
        // is enough to find the pin, so key b against the pinned key a gives Ask.
        row("pinned by two names, called by the other", a, QStringLiteral("both names"), other,
            true, true, 'b', PinAction::Ask, KeyStanding::None);
        row("pinned by name, called by address, downgrade", a, QStringLiteral("name+address"),
            address, true, false, 0, PinAction::Warn, KeyStanding::None, false, warning);
        row("pinned elsewhere: another party is new", a, elsewhere, name, true, true, 'b',
            PinAction::Run, KeyStanding::New);
    }
    void decides() {
        QFETCH(QString, pinned);
        QFETCH(QString, pinned_by);
        QFETCH(QString, called_by);
        QFETCH(bool, offer_here);
        QFETCH(bool, mark_seen);
        QFETCH(char, peer_key);
        QFETCH(PinAction, action);
        QFETCH(KeyStanding, standing);
        QFETCH(bool, was_verified);
        QFETCH(QString, text);

        // The folder is shared by the rows, so each gets its own file and no pin leaks into the
        // next. Row titles hold spaces, colons and commas; their hex form is a plain file name.
        const QString file =
            dir.filePath(QString::fromLatin1(QByteArray(QTest::currentDataTag()).toHex()));
        PinnedParties pins(file);
        pins.load();
        // The two combined ways start from the party reached by name and add the addresses or
        // names of another way; other words go straight to reached_by().
        auto address_of = [](const QString& how) {
            PartyAddress party = reached_by(QStringLiteral("name"));
            if (how == QLatin1String("name+address"))
                party.addresses = reached_by(QStringLiteral("address")).addresses;
            else if (how == QLatin1String("both names"))
                party.names += reached_by(QStringLiteral("other name")).names;
            else
                party = reached_by(how);
            return party;
        };
        if (!pinned.isEmpty()) {
            // Key a is what gets pinned in every row that pins, so a peer_key of 'a' means the
            // same key and 'b' a changed one.
            QVERIFY(pins.pin_first_key(address_of(pinned_by), key('a'), first_day));
            if (pinned.endsWith(QLatin1String("verified")))
                QVERIFY(pins.mark_verified(address_of(pinned_by), key('a')));
        }
        // The next start reads the pins back.
        PinnedParties later(file);
        later.load();
        const qsizetype found = later.find(address_of(called_by));

        PinInputs in;
        in.offer_here = offer_here;
        in.mark_seen = mark_seen;
        in.handshake_done = peer_key != 0;
        if (peer_key)
            in.peer_fingerprint = key(peer_key);
        // This points to the entry instead of copying it, so the list must not change before
        // decide_pin() has read it. A negative index means no match and becomes null.
        in.pin = found >= 0 ? &later.list().at(found) : nullptr;
        const PinDecision out = decide_pin(in, QStringLiteral("kim@orbit"));
        QCOMPARE(out.action, action);
        QCOMPARE(out.standing, standing);
        QCOMPARE(out.pin_was_verified, was_verified);
        QCOMPARE(out.text, text);
    }
};

QTEST_GUILESS_MAIN(TestPinDecision)
#include "test_pin_decision.moc"

// The key-change box: modal to its talk window only, says what changed in
// plain text, hangs up unless the user deliberately trusts the new key.
#include "session/widgets/key_change_dialog.h"

#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace zk;

namespace {

// Builds the key change both tests feed to the dialog. The party name carries bold tags and a raw
// U+202E, the right-to-left override, so a label that interpreted markup or let the control
// character through would fail the comparisons.
KeyChange change(bool verified) {
    KeyChange c;
    c.party = QStringLiteral("<b>kim</b>\u202e@orbit");
    c.old_fingerprint = QByteArray(32, '\xab');
    c.new_fingerprint = QByteArray::fromHex(
        "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    // Fixed in UTC, so the expected text has to go through toLocalTime() and the test holds in
    // whatever time zone it runs.
    c.old_first_seen = QDateTime(QDate(2026, 5, 1), QTime(8, 30), Qt::UTC);
    c.was_verified = verified;
    return c;
}

QString label_text(const QDialog& dialog, const char* name) {
    auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestKeyChangeDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void it_says_what_changed_as_plain_text_data() {
        QTest::addColumn<bool>("verified");
        QTest::newRow("unverified") << false;
        QTest::newRow("verified") << true;
    }
    void it_says_what_changed_as_plain_text() {
        QFETCH(bool, verified);
        QMainWindow window;
        KeyChangeDialog dialog(change(verified), &window);
        const QString party = QStringLiteral("<b>kim</b>\\u202E@orbit");
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);
        QCOMPARE(dialog.parentWidget(), &window);
        QVERIFY(dialog.windowTitle().contains(party));
        QVERIFY(label_text(dialog, "heading").contains(party));
        QVERIFY(label_text(dialog, "explanation")
                    .contains(QLocale().toString(change(false).old_first_seen.toLocalTime(),
                                                 QLocale::LongFormat)));
        // The word appears in both cases, since "not been verified" contains it too; the next
        // check tells the cases apart, and the party is named only when the old key was verified.
        QCOMPARE(label_text(dialog, "verified").contains(QStringLiteral("verified")), true);
        QCOMPARE(label_text(dialog, "verified").contains(QStringLiteral("not been verified")),
                 !verified);
        QCOMPARE(label_text(dialog, "verified").contains(party), verified);
        // 32 bytes give 64 hex digits: sixteen groups of four, eight to a row, in upper case.
        QCOMPARE(label_text(dialog, "old_key"),
                 QStringLiteral("ABAB ABAB ABAB ABAB ABAB ABAB ABAB ABAB\n"
                                "ABAB ABAB ABAB ABAB ABAB ABAB ABAB ABAB"));
        QCOMPARE(label_text(dialog, "new_key"),
                 QStringLiteral("0011 2233 4455 6677 8899 AABB CCDD EEFF\n"
                                "0011 2233 4455 6677 8899 AABB CCDD EEFF"));
        auto* old_key = dialog.findChild<QLabel*>(QStringLiteral("old_key"));
        // font() holds what was requested and QFontInfo what the system matched, so either one
        // being fixed pitch is enough.
        QVERIFY(old_key->font().fixedPitch() || QFontInfo(old_key->font()).fixedPitch());
        // QLabel's default format guesses from the text and could render the tags in the party
        // name as bold.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // However the box ends, only the trust button trusts.
    void it_hangs_up_unless_trusted_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("Enter") << QStringLiteral("enter") << false;
        QTest::newRow("Escape") << QStringLiteral("escape") << false;
        QTest::newRow("close box") << QStringLiteral("close") << false;
        QTest::newRow("Hang up") << QStringLiteral("hang up") << false;
        QTest::newRow("Trust the new key") << QStringLiteral("trust") << true;
    }
    void it_hangs_up_unless_trusted() {
        QFETCH(QString, how);
        QFETCH(bool, trusted);
        QMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KeyChangeDialog dialog(change(false), &window);
        QCOMPARE(dialog.hang_up_button()->text(), QStringLiteral("&Hang up"));
        QCOMPARE(dialog.trust_button()->text(), QStringLiteral("&Trust the new key"));
        QVERIFY(dialog.hang_up_button()->isDefault());
        QVERIFY(!dialog.trust_button()->isDefault());
        // QDialog's Rejected and Accepted are 0 and 1, so -1 still here after the action means
        // finished was never emitted.
        int finished = -1;
        connect(&dialog, &QDialog::finished, this, [&finished](int r) { finished = r; });
        // open() returns at once, unlike exec(), so the test can go on to drive the box.
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The keys go to the dialog itself, not to a button, so Return takes effect through the
        // default button checked above.
        if (how == QLatin1String("enter"))
            QTest::keyClick(&dialog, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            dialog.close();
        else if (how == QLatin1String("hang up"))
            dialog.hang_up_button()->click();
        else
            dialog.trust_button()->click();
        QVERIFY(finished != -1);
        QCOMPARE(dialog.choice() == KeyChangeDialog::Choice::TrustNewKey, trusted);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestKeyChangeDialog)
#include "test_key_change_dialog.moc"

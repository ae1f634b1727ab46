// The pinned parties list and its place in the general configuration
// dialog: rows as plain text, "Forget" asks before it removes the pin from
// the file, the verified mark toggles in the file, and the offer's tick is
// written on OK only.
#include "config/pinned_parties.h"
#include "config/process_pins.h"
#include "config/settings.h"
#include "config/widgets/general_config_dialog.h"
#include "config/widgets/pinned_parties_dialog.h"
#include "support/dialog_lab.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// Checks the list of pinned parties and its button in the general configuration against a real
// pins file in a temporary folder. init() points the configuration path there, pin_two() writes
// two parties, and a test then works the dialog through its named buttons. Answers to message
// boxes are queued before the click that asks for them, and the result is read back with a new
// PinnedParties, so the file is tested and not the memory of the object the dialog used. The pins
// share this one first-seen time, from which the expected column text is worked out.
const QDateTime first_day(QDate(2026, 5, 1), QTime(8, 30, 0), Qt::UTC);

// Gives back the marker <absent> when the file cannot be opened, so a missing file and an empty
// one compare as different.
QByteArray file_of(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// Looks a button up by its object name. A missing one ends the whole run through qFatal, so
// callers use the result without a null check.
QPushButton* button(const QWidget* dialog, const char* name) {
    auto* found = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no button %s", name);
    return found;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so a pin or a
// tick made in one row is not there in the next.
class TestPinnedPartiesDialog : public QObject, public DialogLab {
    Q_OBJECT

    // kim at orbit (two names and an address), and a party whose name
    // looks like markup.
    void pin_two() {
        PinnedParties pins;
        // The first host name is the one shown behind the @. The second name and the address go to
        // the column of other names.
        QVERIFY(pins.pin_first_key({QStringLiteral("kim"),
                                    {QStringLiteral("orbit.example"), QStringLiteral("orbit")},
                                    {QStringLiteral("10.0.0.7")}},
                                   QByteArray(32, '\x3f'), first_day));
        // One name and no address leave nothing for the column of other names. The key of 0x01
        // bytes prints as 0101 groups and so cannot be mistaken for kim's.
        QVERIFY(pins.pin_first_key({QStringLiteral("<b>eve</b>"),
                                    {QStringLiteral("evil.example")}, {}},
                                   QByteArray(32, '\x01'), first_day));
        // The short name orbit alone finds the pin that was made under two names.
        QVERIFY(pins.mark_verified({QStringLiteral("kim"), {QStringLiteral("orbit")}, {}},
                                   QByteArray(32, '\x3f')));
    }

private Q_SLOTS:
    void init() {
        // Has to come first, as the next step takes its path from the lab's folder.
        make_lab();
        // The pinned parties file of these tests, in the lab's folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->filePath(QStringLiteral("config"))));
        // There is no private-conversations entry here, so the tick starts from its default.
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
    }
    void cleanup() {
        // The process-wide pins would otherwise carry this test's parties over into the next one.
        process_pins_state.reset();
        end_lab();
        qunsetenv("XDG_CONFIG_HOME");
    }

    void each_party_is_a_row_of_plain_text() {
        pin_two();
        PinnedParties pins;
        QCOMPARE(pins.load().status, PinsLoad::Loaded);
        PinnedPartiesDialog dialog(pins);
        QTreeWidget* list = dialog.list();
        QCOMPARE(list->topLevelItemCount(), 2);
        // kim was pinned first and stands in row 0, although "<" sorts before "k": the rows are
        // not in alphabetical order.
        const QTreeWidgetItem* kim = list->topLevelItem(0);
        QCOMPARE(kim->text(PinnedPartiesDialog::PartyColumn), QStringLiteral("kim@orbit.example"));
        QCOMPARE(kim->text(PinnedPartiesDialog::OtherNamesColumn),
                 QStringLiteral("orbit, 10.0.0.7"));
        QCOMPARE(kim->text(PinnedPartiesDialog::FirstSeenColumn),
                 QLocale().toString(first_day.toLocalTime(), QLocale::ShortFormat));
        QCOMPARE(kim->text(PinnedPartiesDialog::VerifiedColumn), QStringLiteral("Yes"));
        // 32 bytes give 64 hex digits in 16 groups of four. The column has them in one line, the
        // detail text in two lines of eight groups.
        QCOMPARE(kim->text(PinnedPartiesDialog::FingerprintColumn),
                 QStringLiteral("3F3F 3F3F 3F3F 3F3F 3F3F 3F3F 3F3F 3F3F "
                                "3F3F 3F3F 3F3F 3F3F 3F3F 3F3F 3F3F 3F3F"));
        // No row has been picked yet, and the detail already belongs to the first party.
        QCOMPARE(dialog.key_detail()->text(),
                 QStringLiteral("Key of kim@orbit.example:\n"
                                "3F3F 3F3F 3F3F 3F3F 3F3F 3F3F 3F3F 3F3F\n"
                                "3F3F 3F3F 3F3F 3F3F 3F3F 3F3F 3F3F 3F3F"));
        const QTreeWidgetItem* eve = list->topLevelItem(1);
        list->setCurrentItem(list->topLevelItem(1));
        QVERIFY(dialog.key_detail()->text().startsWith(
            QStringLiteral("Key of <b>eve</b>@evil.example:\n0101 0101 ")));
        QCOMPARE(eve->text(PinnedPartiesDialog::PartyColumn),
                 QStringLiteral("<b>eve</b>@evil.example"));
        QCOMPARE(eve->text(PinnedPartiesDialog::OtherNamesColumn), QString());
        QCOMPARE(eve->text(PinnedPartiesDialog::VerifiedColumn), QStringLiteral("No"));
        // A QLabel left at its default of Qt::AutoText would guess that <b>eve</b> is markup and
        // show it in bold, so the format must be set on each label.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void forget_asks_first_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("forgotten");
        QTest::newRow("yes") << IDYES << true;
        QTest::newRow("no") << IDNO << false;
    }
    void forget_asks_first() {
        QFETCH(int, answer);
        QFETCH(bool, forgotten);
        pin_two();
        const QString path = PinnedParties::default_path();
        // The exact bytes are kept, so that after a No even a rewrite with other bytes would be
        // noticed.
        const QByteArray before = file_of(path);
        PinnedParties pins;
        pins.load();
        PinnedPartiesDialog dialog(pins);
        dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
        // Queued first, because the question is asked and answered inside click().
        boxes->answers.push_back(answer);
        button(&dialog, "forget")->click();
        QCOMPARE(boxes->boxes.size(), std::size_t(1));
        QVERIFY(boxes->boxes[0].text.contains(QStringLiteral("<b>eve</b>@evil.example")));
        // The low four bits of a message box style hold its set of buttons. The mask leaves out
        // the icon and the default button.
        QCOMPARE(boxes->boxes[0].style & 0xF, MB_YESNO);
        QCOMPARE(boxes->boxes[0].owner, &dialog);

        PinnedParties reread;
        QCOMPARE(reread.load().status, PinsLoad::Loaded);
        QCOMPARE(reread.list().size(), forgotten ? 1 : 2);
        QCOMPARE(reread.list().first().user, QStringLiteral("kim"));
        if (!forgotten)
            QCOMPARE(file_of(path), before);
        QCOMPARE(dialog.list()->topLevelItemCount(), forgotten ? 1 : 2);
        // After the row of eve has gone another row must be current, so the buttons still have a
        // party to act on.
        QVERIFY(dialog.list()->currentItem());
    }

    // A window that had read the pins before the list was opened writes a
    // new pin after a Forget there: the forgotten party stays forgotten.
    void a_forget_in_the_list_holds_against_a_window_writing_later() {
        pin_two();
        const QString path = PinnedParties::default_path();
        // Plays the window that read the file early: these shared pins hold both parties before
        // the Forget happens.
        PinnedParties& window_pins = process_pins.pins(path);
        QCOMPARE(window_pins.list().size(), 2);
        GeneralConfigDialog dialog;
        boxes->answers.push_back(IDYES);
        bool forgot = false;
        // The click on the button further down returns only after the list has been closed, so the
        // work inside the list is scheduled beforehand. The zero timer fires once the list's own
        // event loop runs.
        QTimer::singleShot(0, this, [&forgot] {
            auto* list = qobject_cast<PinnedPartiesDialog*>(QApplication::activeModalWidget());
            if (!list)
                return;
            list->list()->setCurrentItem(list->list()->topLevelItem(1));
            button(list, "forget")->click();
            forgot = list->list()->topLevelItemCount() == 1;
            // Ends the list's event loop, without which the click would not return.
            list->reject();
        });
        button(&dialog, "3005")->click();
        QVERIFY(forgot);
        // Pins a third party through the shared pins. Written from the early list of two, the file
        // would hold kim, eve and lee; it must hold kim and lee.
        QVERIFY(process_pins.pins(path).pin_first_key(
            {QStringLiteral("lee"), {QStringLiteral("comet")}, {}}, QByteArray(32, '\x44'),
            first_day));
        PinnedParties reread(path);
        QCOMPARE(reread.load().status, PinsLoad::Loaded);
        QStringList users;
        for (const PinnedParty& pin : reread.list())
            users << pin.user;
        QCOMPARE(users, QStringList({QStringLiteral("kim"), QStringLiteral("lee")}));
    }

    void the_verified_mark_toggles_in_the_file() {
        pin_two();
        PinnedParties pins;
        pins.load();
        PinnedPartiesDialog dialog(pins);
        QPushButton* verify = button(&dialog, "verify");
        dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
        QCOMPARE(verify->text(), QStringLiteral("Mark as &verified"));
        // The first pass sets the mark and the second removes it. The button names the next
        // action, so after the marking it reads "Unmark".
        for (bool expected : {true, false}) {
            verify->click();
            PinnedParties reread;
            reread.load();
            QCOMPARE(reread.list()[1].verified, expected);
            QCOMPARE(reread.list()[0].verified, true); // the other party untouched
            // The row must stay current across the refresh, or the second click would act on the
            // other party.
            QCOMPARE(dialog.list()->currentItem(), dialog.list()->topLevelItem(1));
            QCOMPARE(dialog.list()->topLevelItem(1)->text(PinnedPartiesDialog::VerifiedColumn),
                     expected ? QStringLiteral("Yes") : QStringLiteral("No"));
            QCOMPARE(verify->text(), expected ? QStringLiteral("&Unmark as verified")
                                              : QStringLiteral("Mark as &verified"));
        }
        // Unlike Forget, the mark is changed without a question.
        QVERIFY(boxes->boxes.empty());
    }

    void no_parties_says_so_and_offers_nothing() {
        PinnedParties pins;
        QCOMPARE(pins.load().status, PinsLoad::Missing);
        PinnedPartiesDialog dialog(pins);
        dialog.show();
        // A child widget counts as not visible until its window is shown, so without this the
        // check of the hidden list would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.list()->isVisible());
        QVERIFY(!button(&dialog, "forget")->isEnabled());
        QVERIFY(!button(&dialog, "verify")->isEnabled());
        // click() does nothing on a disabled button, and no file may come into being.
        button(&dialog, "forget")->click();
        QCOMPARE(file_of(PinnedParties::default_path()), QByteArray("<absent>"));
    }

    // Nothing before OK: the tick is written only when OK finds it changed.
    void the_offer_tick_is_written_on_ok_only_data() {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("written");
        QTest::newRow("untouched, OK") << false << true << false;
        QTest::newRow("changed, Cancel") << true << false << false;
        QTest::newRow("changed, OK") << true << true << true;
    }
    // Looks at the ini file and the settings twice: after the tick was clicked, when nothing may
    // have changed, and after the dialog was closed, when they must agree with the row.
    void the_offer_tick_is_written_on_ok_only() {
        QFETCH(bool, toggle);
        QFETCH(bool, ok);
        QFETCH(bool, written);
        GeneralConfigDialog dialog;
        auto* tick = dialog.findChild<QCheckBox*>(
            QString::number(GeneralConfigDialog::private_check_id));
        QVERIFY(tick);
        QCOMPARE(tick->text(),
                 QStringLiteral("Offer encrypted conversations to other Zandrik desktops"));
        QVERIFY(tick->isChecked()); // on by default
        if (toggle)
            tick->click();
        QVERIFY(!ini_text().contains("private-conversations"));
        QVERIFY(settings.private_conversations);
        button(&dialog, ok ? "102" : "103")->click();
        QCOMPARE(ini_text().contains("private-conversations=No\n"), written);
        QCOMPARE(settings.private_conversations, !written);
        // A new dialog has to start from the stored choice, now unticked.
        if (written) {
            GeneralConfigDialog again;
            QVERIFY(!again.findChild<QCheckBox*>(
                              QString::number(GeneralConfigDialog::private_check_id))
                         ->isChecked());
        }
    }

    void the_button_opens_the_list_and_an_unusable_file_is_reported() {
        pin_two();
        GeneralConfigDialog dialog;
        QPushButton* open = button(&dialog, "3005");
        // -1 tells a list that did not open from one that opened empty.
        int rows = -1;
        QTimer::singleShot(0, this, [&rows] {
            auto* list = qobject_cast<PinnedPartiesDialog*>(QApplication::activeModalWidget());
            if (list) {
                rows = list->list()->topLevelItemCount();
                list->reject();
            }
        });
        open->click();
        QCOMPARE(rows, 2);
        QVERIFY(boxes->boxes.empty());

        // Others may write the file: it is not used, and left alone.
        const QString path = PinnedParties::default_path();
        // The owner keeps reading and writing, so the bit that lets others write is what makes the
        // file unusable.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::WriteOther));
        const QByteArray before = file_of(path);
        // No timer is set for this click: the report takes the place of the list, so there is no
        // list to close.
        open->click();
        QCOMPARE(boxes->boxes.size(), std::size_t(1));
        // The report names the file, so the user knows which one to mend.
        QVERIFY(boxes->boxes[0].text.contains(path));
        QCOMPARE(file_of(path), before);
    }
};

QTEST_MAIN(TestPinnedPartiesDialog)
#include "test_pinned_parties_dialog.moc"

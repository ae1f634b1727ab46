// The open-talk dialog: its lists in list order, the terminals that follow
// the address, the typing filters, the checks of "&Talk" with their boxes,
// and the list updates (terminal, move to top, auto-add) it makes.
#include "config/hot_list.h"
#include "config/local_user_list.h"
#include "config/settings.h"
#include "platform/help.h"
#include "session/widgets/open_talk_dialog.h"
#include "support/dialog_lab.h"
#include "testing/message_box_recorder.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace zk;

namespace {

// Reads the entries by index, so a comparison checks their order as well as their text. A box
// without entries gives an empty list.
QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Splits at each single blank: "kim lee" gives two entries. An empty text would give one empty
// entry, not an empty list, so the tests check an empty box with count() instead.
QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

// Serves both the hotlist and local_users, which the tests pass in to check the order of entries
// after "&Talk".
QStringList names(const ProfileList& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.at(i).name;
    return texts;
}

// The dialog's buttons carry their id in decimal as object name. The id must belong to a button of
// the dialog, as the search result is used unchecked. The click is handled before this returns, so
// a test can read result() or the recorded boxes on its next line.
void press(OpenTalkDialog& dialog, int id) {
    dialog.findChild<QPushButton*>(QString::number(id))->click();
}

// Replaces a box's text as typing would.
void type(QComboBox* box, const QString& text) {
    // Clearing first and then sending one key at a time makes the dialog see each partial text, so
    // its filters run as for a user. Tests that only need a finished text use setEditText()
    // instead.
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
}

} // namespace

// The dialog is handed no lists: each test fills the shared ones with load() before it builds a
// dialog, and afterwards reads hotlist, local_users and ini_text() to see what the dialog changed.
// QObject has to stay the first base, as moc requires it.
class TestOpenTalkDialog : public QObject, public zk::test::DialogLab {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test and again before every row of a data table, so one row
    // cannot see the list changes of the row before it.
    void init() {
        make_lab();
    }
    // Runs after a failed test too, since a failed QCOMPARE only returns from the test function.
    void cleanup() {
        end_lab();
    }

    void the_lists_come_in_list_order_with_the_first_chosen() {
        load("[Zandrik]\nusernames=kim:lee:\ndefault_addrs=sam@orbit;F:ann@moon;T:\n");
        // Done before the dialog is built, so that its terminal box is filled from the changed
        // entry: ttyp1 goes ahead of the "Any" that was there.
        hotlist.at(0).PromoteTty(QStringLiteral("ttyp1"));
        OpenTalkDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Open Talk Connection"));
        QCOMPARE(items(dialog.address_box()), words("sam@orbit ann@moon"));
        QCOMPARE(dialog.address_box()->currentText(), QStringLiteral("sam@orbit"));
        QCOMPARE(items(dialog.from_box()), words("kim lee"));
        QCOMPARE(dialog.from_box()->currentText(), QStringLiteral("kim"));
        QCOMPARE(items(dialog.tty_box()), words("ttyp1 Any"));
        QCOMPARE(dialog.tty_box()->currentText(), QStringLiteral("ttyp1"));
        press(dialog, OpenTalkDialog::help_id);
        // Comparing with a vector of one element also checks that one click asks for help just
        // once.
        QCOMPARE(help_recorder.contexts, std::vector<unsigned>{0x20000 + 1000});
        // A user given to the dialog is shown instead of the first entry.
        OpenTalkDialog given(nullptr, QStringLiteral("ann@moon"));
        QCOMPARE(given.address_box()->currentText(), QStringLiteral("ann@moon"));
        // The terminals are those of the given user, not of the first entry: ann@moon has only
        // "Any", and the ttyp1 of sam@orbit must not show.
        QCOMPARE(items(given.tty_box()), words("Any"));
    }

    void an_empty_hotlist_starts_empty_and_talks_to_a_typed_address() {
        load("[Zandrik]\nusernames=kim:\n");
        OpenTalkDialog dialog;
        QCOMPARE(dialog.address_box()->currentText(), QString());
        QCOMPARE(dialog.tty_box()->count(), 0);
        type(dialog.address_box(), QStringLiteral("lee@orbit.example"));
        // The typed address matches no entry, so nothing fills the terminal box. The dialog must
        // still be accepted, and tty() then answers "Any" in place of the empty text.
        QCOMPARE(dialog.tty_box()->count(), 0);
        press(dialog, OpenTalkDialog::talk_id);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(boxes->boxes.empty());
        QCOMPARE(dialog.remote_user(), QStringLiteral("lee"));
        QCOMPARE(dialog.host(), QStringLiteral("orbit.example"));
        QCOMPARE(dialog.local_user(), QStringLiteral("kim"));
        QCOMPARE(dialog.tty(), QStringLiteral("Any"));
        const TalkCall call = dialog.call();
        QVERIFY(call.initiator);
        // The call carries the host as text, with the numeric address still 0 when the dialog
        // hands it over.
        QCOMPARE(call.remote_address, 0u);
        QCOMPARE(call.remote_user, QStringLiteral("lee"));
        QCOMPARE(call.host, QStringLiteral("orbit.example"));
        QCOMPARE(call.local_user, QStringLiteral("kim"));
        QCOMPARE(call.tty, QStringLiteral("Any"));
        QCOMPARE(hotlist.count(), 0); // the talk adds it, not the dialog
    }

    void typing_cannot_enter_blanks_or_an_at_in_the_from_name() {
        load("[Zandrik]\nusernames=kim:\n");
        OpenTalkDialog dialog;
        type(dialog.address_box(), QStringLiteral("lee@orbit "));
        QCOMPARE(dialog.address_box()->currentText(), QStringLiteral("lee@orbit"));
        // "lee@orbit" has nine characters, so 9 is the end of the text. Were the cursor elsewhere
        // or the text selected after the cut, the next key would go into the middle or replace
        // what was typed.
        QCOMPARE(dialog.address_box()->lineEdit()->cursorPosition(), 9);
        QVERIFY(!dialog.address_box()->lineEdit()->hasSelectedText());
        // A blank typed inside the text takes the rest with it; typing goes on at the end.
        dialog.address_box()->lineEdit()->setCursorPosition(3);
        // With the cursor after "lee" the blank makes "lee @orbit", which is cut to "lee"; the x
        // then lands at the end and gives "leex".
        QTest::keyClicks(dialog.address_box()->lineEdit(), QStringLiteral(" x"));
        QCOMPARE(dialog.address_box()->currentText(), QStringLiteral("leex"));
        type(dialog.from_box(), QStringLiteral("ki "));
        QCOMPARE(dialog.from_box()->currentText(), QStringLiteral("ki"));
        // The at sign is cut only in this box; the address box needs it to part user and host.
        type(dialog.from_box(), QStringLiteral("kim@"));
        QCOMPARE(dialog.from_box()->currentText(), QStringLiteral("kim"));
        // A pasted text is cut the same way.
        dialog.address_box()->lineEdit()->setText(QStringLiteral("ann@moon\tx"));
        // A tab counts as a blank. The text was set without any key press, so the filter has to
        // act on changes of the text and not on keys alone.
        QCOMPARE(dialog.address_box()->currentText(), QStringLiteral("ann@moon"));
    }

    void the_terminals_follow_the_address() {
        load("[Zandrik]\nusernames=kim:\ndefault_addrs=sam@orbit;F:ann@moon;F:\n");
        hotlist.at(1).PromoteTty(QStringLiteral("pts/3"));
        OpenTalkDialog dialog;
        QCOMPARE(items(dialog.tty_box()), words("Any"));
        dialog.address_box()->setCurrentIndex(1);
        // Qt emits activated() only when a user picks an entry, so after setCurrentIndex() the
        // test emits it by hand.
        Q_EMIT dialog.address_box()->activated(1);
        QCOMPARE(items(dialog.tty_box()), words("pts/3 Any"));
        QCOMPARE(dialog.tty_box()->currentText(), QStringLiteral("pts/3"));
        // Letter case does not matter in the match: SAM@ORBIT finds sam@orbit, and its lone "Any"
        // replaces the "pts/3 Any" of ann@moon. The partial texts on the way match no entry.
        type(dialog.address_box(), QStringLiteral("SAM@ORBIT"));
        QCOMPARE(items(dialog.tty_box()), words("Any"));
        // An address of no entry leaves the terminals as they are.
        type(dialog.address_box(), QStringLiteral("nobody@nowhere"));
        QCOMPARE(items(dialog.tty_box()), words("Any"));
    }

    void talk_refuses_what_it_cannot_use_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("message");
        QTest::newRow("no address") << "" << "kim" << "You must specify a username!";
        // An at sign with nothing before it counts as a missing user, although the host is there.
        QTest::newRow("no user") << "@orbit" << "kim" << "You must specify a username!";
        // Without an at sign there is no host at all. "lee@" is a different case and is accepted,
        // as a later test shows.
        QTest::newRow("no host") << "lee" << "kim" << "You must specify a hostname!";
        QTest::newRow("no from-name") << "lee@orbit" << "" << "You must specify a 'From' username!";
        // In default_addrs a ';' parts an address from the letter after it, so an address holding
        // one could not be read back as the same entry.
        QTest::newRow("address the hotlist cannot keep")
            << "lee@orbit;T" << "kim" << "An address cannot contain ';' or '['.";
        // The hex escape ends before the i, which is no hex digit, so the text holds the single
        // character 0x01 followed by "it".
        QTest::newRow("address with a control character")
            << QStringLiteral("lee@orb\x01it") << "kim" << "An address cannot contain control characters.";
        // The colon alone would be accepted, as a later test shows, so the message here has to
        // come from the control character 0x02.
        QTest::newRow("from-name with a control character")
            << "lee@orbit" << QStringLiteral("ki:\x02m") << "A local user name cannot contain control characters.";
    }
    void talk_refuses_what_it_cannot_use() {
        QFETCH(QString, address);
        QFETCH(QString, from);
        QFETCH(QString, message);
        load("[Zandrik]\nusernames=kim:\n");
        const QByteArray before = ini_text();
        OpenTalkDialog dialog;
        // Without this the dialog would never be visible, and the check that it stays open could
        // not pass.
        dialog.show();
        dialog.address_box()->setEditText(address);
        dialog.from_box()->setEditText(from);
        press(dialog, OpenTalkDialog::talk_id);
        // A wrong count ends the test here, so the first box is read below only when there is one.
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QCOMPARE(boxes->boxes[0].text, message);
        QCOMPARE(boxes->boxes[0].caption, QStringLiteral("Error"));
        QCOMPARE(boxes->boxes[0].style, MB_OK);
        QVERIFY(dialog.isVisible()); // it stays open with what was typed
        QCOMPARE(dialog.address_box()->currentText(), address);
        QCOMPARE(dialog.from_box()->currentText(), from);
        QCOMPARE(ini_text(), before);
        QCOMPARE(names(local_users), words("kim"));
    }

    void an_address_ending_in_its_at_has_an_empty_host() {
        load("[Zandrik]\nusernames=kim:\n");
        OpenTalkDialog dialog;
        dialog.address_box()->setEditText(QStringLiteral("lee@"));
        press(dialog, OpenTalkDialog::talk_id);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.remote_user(), QStringLiteral("lee"));
        // Qt compares a null and an empty string as equal, so this accepts either form of an empty
        // host.
        QCOMPARE(dialog.host(), QString());
    }

    void a_hotlist_address_used_keeps_its_terminal_and_moves_up_data() {
        QTest::addColumn<bool>("update");
        QTest::newRow("move last used to top") << true;
        QTest::newRow("keep the order") << false;
    }
    void a_hotlist_address_used_keeps_its_terminal_and_moves_up() {
        QFETCH(bool, update);
        // update-locals=No: the from-name leaves the file alone.
        load(QByteArray("[Zandrik]\nusernames=kim:\ndefault_addrs=sam@orbit;F:ann@moon;T:\n"
                        "update-locals=No\nupdate-hotlist=") + (update ? "Yes" : "No") + "\n");
        hotlist.at(1).PromoteTty(QStringLiteral("ttyp1"));
        // Taken after the promotion above, so a later difference can only come from the dialog.
        const QByteArray before = ini_text();
        OpenTalkDialog dialog;
        dialog.address_box()->setCurrentIndex(1);
        Q_EMIT dialog.address_box()->activated(1);
        QCOMPARE(dialog.tty_box()->currentText(), QStringLiteral("ttyp1"));
        // Has to follow the choice of the address, which fills the terminal box anew and would
        // replace this text.
        dialog.tty_box()->setEditText(QStringLiteral("pts/7"));
        press(dialog, OpenTalkDialog::talk_id);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.tty(), QStringLiteral("pts/7"));
        // The entry used was at index 1; it is looked up at 0 when the move to the top is on, and
        // stays at 1 otherwise.
        const int used = update ? 0 : 1;
        QCOMPARE(names(hotlist), update ? words("ann@moon sam@orbit") : words("sam@orbit ann@moon"));
        // The terminal just used goes to the front and the earlier ones keep their order. This
        // happens with either setting, as it belongs to the entry and not to the order of the
        // list.
        QCOMPARE(hotlist.at(used).ttys, words("pts/7 ttyp1 Any"));
        // In the file each address takes its own letter along when it moves. With the order kept
        // the file stays the same byte for byte, although the entry gained a terminal in memory.
        if (update)
            QVERIFY(ini_text().contains("default_addrs=ann@moon;T:sam@orbit;F:\n"));
        else
            QCOMPARE(ini_text(), before);
    }

    void a_from_name_is_moved_up_or_added_data() {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("saved");
        // LEE matches the entry lee whatever its case. The entry moves up in its own spelling,
        // while local_user() still gives LEE as typed.
        QTest::newRow("known, moved up") << QByteArray("update-locals=Yes\n") << "LEE" << "lee kim" << true;
        QTest::newRow("known, kept in place") << QByteArray("update-locals=No\n") << "lee" << "kim lee" << false;
        QTest::newRow("new, added at the top")
            << QByteArray("update-locals=Yes\nauto-locals=Yes\n") << "tom" << "tom kim lee" << true;
        // With the move to the top off, a new name goes behind the known ones; it is still saved,
        // because the list itself grew.
        QTest::newRow("new, added at the end")
            << QByteArray("update-locals=No\nauto-locals=Yes\n") << "tom" << "kim lee tom" << true;
        QTest::newRow("new, not added") << QByteArray("auto-locals=No\n") << "tom" << "kim lee" << false;
    }
    void a_from_name_is_moved_up_or_added() {
        QFETCH(QByteArray, options);
        QFETCH(QString, from);
        QFETCH(QString, after);
        QFETCH(bool, saved);
        load("[Zandrik]\nusernames=kim:lee:\n" + options);
        const QByteArray before = ini_text();
        OpenTalkDialog dialog;
        dialog.address_box()->setEditText(QStringLiteral("sam@orbit"));
        type(dialog.from_box(), from);
        press(dialog, OpenTalkDialog::talk_id);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.local_user(), from);
        QCOMPARE(names(local_users), after.split(QLatin1Char(' ')));
        QCOMPARE(ini_text() != before, saved);
        // Builds the line expected in the file from the list: "tom kim lee" becomes
        // "usernames=tom:kim:lee:".
        if (saved)
            QVERIFY(ini_text().contains("usernames=" + after.toUtf8().replace(' ', ':') + ":\n"));
    }

    void a_from_name_the_list_cannot_keep_is_used_but_not_added_data() {
        QTest::addColumn<QString>("from");
        // A colon ends each name in the usernames line, so "ki:m" would be read back as the two
        // names ki and m.
        QTest::newRow("colon") << "ki:m";
        QTest::newRow("semicolon") << "ki;m";
    }
    void a_from_name_the_list_cannot_keep_is_used_but_not_added() {
        QFETCH(QString, from);
        // Both options are on, so nothing but the character in the name can keep it out of the
        // list.
        load("[Zandrik]\nusernames=kim:\nauto-locals=Yes\nupdate-locals=Yes\n");
        const QByteArray before = ini_text();
        OpenTalkDialog dialog;
        dialog.address_box()->setEditText(QStringLiteral("lee@orbit"));
        dialog.from_box()->setEditText(from);
        press(dialog, OpenTalkDialog::talk_id);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(boxes->boxes.empty());
        QCOMPARE(dialog.local_user(), from);
        QCOMPARE(names(local_users), words("kim"));
        QCOMPARE(ini_text(), before);
    }

    // A hotlist entry that begins with what is typed is never completed
    // into the box, and the first Return calls what was typed, from any box.
    void return_calls_what_was_typed_data() {
        QTest::addColumn<int>("box");
        QTest::newRow("in To") << OpenTalkDialog::address_id;
        QTest::newRow("in From") << OpenTalkDialog::from_id;
        QTest::newRow("in TTY") << OpenTalkDialog::tty_id;
    }
    void return_calls_what_was_typed() {
        QFETCH(int, box);
        load("[Zandrik]\nusernames=kimberly:kim:\ndefault_addrs=kim@orbit.example.org;F:\n");
        OpenTalkDialog dialog;
        dialog.show();
        // setFocus() gives a box the focus only while its window is active, so the test waits for
        // that first.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.address_box()->setFocus();
        type(dialog.address_box(), QStringLiteral("kim@orbit"));
        QCOMPARE(dialog.address_box()->currentText(), QStringLiteral("kim@orbit"));
        dialog.from_box()->setFocus();
        type(dialog.from_box(), QStringLiteral("kim"));
        QCOMPARE(dialog.from_box()->currentText(), QStringLiteral("kim"));
        auto* focused = dialog.findChild<QComboBox*>(QString::number(box));
        focused->setFocus();
        // One key press has to be enough in each box; if a box kept the first Return to itself,
        // result() would not be Accepted below.
        QTest::keyClick(focused->lineEdit(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.remote_user(), QStringLiteral("kim"));
        QCOMPARE(dialog.host(), QStringLiteral("orbit"));
        QCOMPARE(dialog.local_user(), QStringLiteral("kim"));
    }

    void cancel_changes_nothing() {
        load("[Zandrik]\nusernames=kim:\ndefault_addrs=sam@orbit;F:\n");
        const QByteArray before = ini_text();
        OpenTalkDialog dialog;
        // A name the list does not hold, so an addition made on Cancel would show in local_users
        // or in the file.
        type(dialog.from_box(), QStringLiteral("tom"));
        press(dialog, OpenTalkDialog::cancel_id);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(ini_text(), before);
        QCOMPARE(names(local_users), words("kim"));
        QCOMPARE(hotlist.at(0).ttys, words("Any"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in a source file, so moc's output has to be included after it.
QTEST_MAIN(TestOpenTalkDialog)
#include "test_open_talk_dialog.moc"

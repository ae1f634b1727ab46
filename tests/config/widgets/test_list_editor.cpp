// The list editor on both lists: Add and Update modes, the validation
// messages, the silent duplicate rule, Delete and the last-name guard,
// dragging (swaps and edge scrolling), the VIP flag, OK and Cancel, and
// the first-run step through the editor.
#include "config/hot_list.h"
#include "config/list_editor_service.h"
#include "config/load_settings.h"
#include "config/local_user_list.h"
#include "config/settings.h"
#include "config/widgets/drag_list_box.h"
#include "config/widgets/hotlist_editor.h"
#include "config/widgets/local_user_editor.h"
#include "config/widgets/widgets_list_editor_service.h"
#include "platform/help.h"
#include "support/dialog_lab.h"
#include "support/modal_dialogs.h"
#include "testing/message_box_recorder.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace zk;
using namespace zk::test;

namespace {

// Controls are found by object name, which is the decimal form of their id. findChild also finds
// hidden children and returns null when the name or the class doesn't match; the callers use the
// result at once, so the id must exist in the dialog.
QPushButton* button(const QWidget* dialog, int id) {
    return dialog->findChild<QPushButton*>(QString::number(id));
}

QCheckBox* check(const QWidget* dialog, int id) {
    return dialog->findChild<QCheckBox*>(QString::number(id));
}

// The names of the working list, and what the list shows, top to bottom.
QStringList names(ListEditorDialog& editor) {
    // Reads the editor's own working list, not the widget. Tests compare it with rows() to prove
    // that the data and the display stay in step.
    QStringList texts;
    for (int i = 0; i < editor.working().count(); ++i)
        texts << editor.working().at(i).name;
    return texts;
}

QStringList rows(const DragListBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A list of names written as one text, separated by blanks.
QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

// The point is in viewport coordinates, so mouse events made from it must go to list->viewport(),
// not to the list itself. The row must exist, and the list should have been shown first so that
// its rows are laid out.
QPoint row_point(const DragListBox* list, int row) {
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

// Each test loads a settings text, opens an editor on it, drives it through its controls, and then
// compares up to four things: the working list, the visible rows, the recorded message boxes and
// the stored text. Qt Test runs init() and cleanup() around each test function and around each row
// of its data, so no test may rely on what an earlier one left behind.
class TestListEditor : public QObject, public DialogLab {
    Q_OBJECT

    // Types text into the editor and presses Add (or Update).
    static void enter(ListEditorDialog& editor, const QString& text) {
        // One button serves both modes, so the caller's selection decides the result: with no
        // entry selected the text is added, with one selected it replaces that entry's name.
        // click() works on an editor that was never shown, which is why some tests skip show().
        editor.name_edit()->setText(text);
        button(&editor, ListEditorDialog::add_id)->click();
    }
    // Shows an editor so its list has rows on the screen.
    static void show(ListEditorDialog& editor) {
        editor.show();
        // Waits for the window system, because the mouse tests need real row rectangles to aim at.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
    }

private Q_SLOTS:
    void init() {
        make_lab();
    }
    void cleanup() {
        // Two tests install a service that lives on their own stack, so the pointer must be
        // cleared before the next test starts. Doing it here also covers a test that returned
        // early on a failed check.
        install_list_editor_service(nullptr);
        end_lab();
    }

    void the_two_kinds_have_their_texts() {
        // In the stored form each name is ended by a colon, so "kim:" is a list of one.
        load("[Zandrik]\nusernames=kim:\n");
        LocalUserEditor locals;
        QCOMPARE(locals.windowTitle(), QStringLiteral("Local usernames"));
        QCOMPARE(locals.findChild<QLabel*>(QStringLiteral("1044"))->text(),
                 QStringLiteral("Local usernames:"));
        QCOMPARE(locals.findChild<QLabel*>(QStringLiteral("1045"))->text(), QStringLiteral("New name:"));
        QCOMPARE(locals.findChild<QLabel*>(QStringLiteral("1062"))->text(),
                 QStringLiteral("First name is default"));
        HotlistEditor hot;
        QCOMPARE(hot.windowTitle(), QStringLiteral("Talk hotlist"));
        QCOMPARE(hot.findChild<QLabel*>(QStringLiteral("1044"))->text(), QStringLiteral("Addresses:"));
        QCOMPARE(hot.findChild<QLabel*>(QStringLiteral("1045"))->text(),
                 QStringLiteral("New address (user@host):"));
        // The note about the default name is not merely hidden in the hotlist editor: findChild
        // would find a hidden label too, so null means the label was never made.
        QVERIFY(hot.findChild<QLabel*>(QStringLiteral("1062")) == nullptr);
        button(&locals, ListEditorDialog::help_id)->click();
        button(&hot, ListEditorDialog::help_id)->click();
        // Comparing the whole vector checks the order and the number as well as the values: one
        // press gives one help call, first the local names' context, then the hotlist's.
        QCOMPARE(help_recorder.contexts, (std::vector<unsigned>{0x1000, 0x1001}));
    }

    void the_options_start_from_the_settings() {
        // The two pairs are set to opposite values: No and Yes for the local names, Yes and No for
        // the hotlist. An editor that read the other list's keys, or mixed up its own two, would
        // fail here.
        load("[Zandrik]\nusernames=kim:\nupdate-locals=No\nauto-locals=Yes\n"
             "update-hotlist=Yes\nauto-hotlist=No\n");
        LocalUserEditor locals;
        QVERIFY(!check(&locals, ListEditorDialog::update_id)->isChecked());
        QVERIFY(check(&locals, ListEditorDialog::auto_id)->isChecked());
        HotlistEditor hot;
        QVERIFY(check(&hot, ListEditorDialog::update_id)->isChecked());
        QVERIFY(!check(&hot, ListEditorDialog::auto_id)->isChecked());
    }

    // The column hot picks the editor, since the two lists have different rules. A blank or '@' is
    // refused in a name, while an address must have an '@'.
    void refused_texts_say_why_and_change_nothing_data() {
        QTest::addColumn<bool>("hot");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        const QString name_rule = QStringLiteral("Names must not contain '@' or spaces.");
        QTest::newRow("name with a space") << false << "bo b" << "Bad username" << name_rule;
        QTest::newRow("name with @") << false << "bob@host" << "Bad username" << name_rule;
        // The colon ends a name in the stored list: "bo:b" would be written as "bo:b:" and read
        // back as two names, "bo" and "b".
        QTest::newRow("name with a colon") << false << "bo:b" << "Bad username"
                                           << "A local user name cannot contain ':' or ';'.";
        QTest::newRow("name with a semicolon") << false << "bob;T" << "Bad username"
                                               << "A local user name cannot contain ':' or ';'.";
        // The literal is split because a hex escape takes every hex digit that follows it: "\x01b"
        // would be the single character 0x1b. Split, the text has four characters: b, o, 0x01, b.
        QTest::newRow("name with a control character")
            << false << QStringLiteral("bo\x01" "b") << "Bad username"
            << "A local user name cannot contain control characters.";
        QTest::newRow("address without @") << true << "bob" << "Bad address"
                                           << "Address must be in the format \"user@hostname\".";
        // In the stored hotlist a semicolon parts the address from its flag, as in "a@h;T:", so an
        // address holding one could not be told from an address with a flag.
        QTest::newRow("address with a semicolon") << true << "bob@h;T" << "Bad address"
                                                  << "An address cannot contain ';' or '['.";
        QTest::newRow("address with a bracket") << true << "bob@h[1]" << "Bad address"
                                                << "An address cannot contain ';' or '['.";
        QTest::newRow("address with a tab") << true << QStringLiteral("bob@h\tx") << "Bad address"
                                            << "An address cannot contain control characters.";
        // Unlike names, where a blank is refused in any place, addresses have a separate message
        // for a blank at the start.
        QTest::newRow("address with a leading blank") << true << " bob@h" << "Bad address"
                                                      << "An address cannot begin with a blank.";
    }
    void refused_texts_say_why_and_change_nothing() {
        QFETCH(bool, hot);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        // Both lists begin with one entry, so whichever editor is chosen has something that a
        // refused text could damage.
        load("[Zandrik]\nusernames=kim:\ndefault_addrs=kim@orbit;F:\n");
        // Both editors derive from ListEditorDialog, so the steps below are the same for either
        // one.
        std::unique_ptr<ListEditorDialog> editor;
        if (hot)
            editor = std::make_unique<HotlistEditor>();
        else
            editor = std::make_unique<LocalUserEditor>();
        // Taken before the text is entered, so the comparison after the refusal needs no knowledge
        // of which list is open.
        const QStringList before = names(*editor);
        enter(*editor, text);
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QCOMPARE(boxes->boxes[0].caption, caption);
        QCOMPARE(boxes->boxes[0].text, message);
        QCOMPARE(boxes->boxes[0].style, MB_OK | MB_ICONERROR);
        QCOMPARE(names(*editor), before);
        QCOMPARE(editor->name_edit()->text(), QString()); // the text is discarded
        // A new editor's caption is "&Add". Finding plain "Add" here shows that a refusal also
        // runs the return to Add mode, even though no entry was selected.
        QCOMPARE(button(editor.get(), ListEditorDialog::add_id)->text(), QStringLiteral("Add"));
    }

    void any_text_with_an_at_sign_is_an_address() {
        load("[Zandrik]\nusernames=kim:\n");
        HotlistEditor hot;
        // The rule asks only for the sign itself: neither the part before it nor the part after it
        // has to hold anything.
        enter(hot, QStringLiteral("@"));
        enter(hot, QStringLiteral("lee@"));
        QVERIFY(boxes->boxes.empty());
        QCOMPARE(names(hot), QStringList({QStringLiteral("@"), QStringLiteral("lee@")}));
        QCOMPARE(rows(hot.list_box()), names(hot));
    }

    // A caller's name reaches the hotlist: rows and tips show it as text.
    void names_that_look_like_markup_are_shown_as_text() {
        load("[Zandrik]\nusernames=kim:\ndefault_addrs=<b>bob</b>@h;F:\n");
        HotlistEditor hot;
        QCOMPARE(hot.list_box()->item(0)->text(), QStringLiteral("<b>bob</b>@h"));
        // Qt shows a tool tip as rich text when it looks like markup, so the name must be escaped
        // there. The item's own text is drawn as it stands and keeps the raw characters.
        const QString tip = hot.list_box()->item(0)->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("&lt;b&gt;bob&lt;/b&gt;@h")), qPrintable(tip));
    }

    void duplicates_are_dropped_without_a_word() {
        load("[Zandrik]\nusernames=kim:lee:\n");
        LocalUserEditor editor;
        show(editor);
        // Nothing is selected, so this is an Add. Names are compared without regard to case, and
        // the spelling already in the list stays.
        enter(editor, QStringLiteral("KIM"));
        QCOMPARE(names(editor), QStringList({QStringLiteral("kim"), QStringLiteral("lee")}));
        // Updating an entry to its own name, in any case, is a duplicate too.
        click(editor.list_box()->viewport(), row_point(editor.list_box(), 1));
        QCOMPARE(editor.name_edit()->text(), QStringLiteral("lee"));
        // Entry 1 is selected, so this is an Update of "lee" to "Lee". It counts as a duplicate of
        // itself and is dropped, which means that an Update cannot change only the case of a name.
        enter(editor, QStringLiteral("Lee"));
        QCOMPARE(names(editor), QStringList({QStringLiteral("kim"), QStringLiteral("lee")}));
        QVERIFY(boxes->boxes.empty());
        // A dropped Update still ends Update mode: the selection is gone and the button reads
        // "Add" again.
        QCOMPARE(editor.selected_entry(), -1);
        QCOMPARE(button(&editor, ListEditorDialog::add_id)->text(), QStringLiteral("Add"));
    }

    void clicks_switch_between_add_and_update_mode() {
        load("[Zandrik]\nusernames=kim:lee:sam:\n");
        LocalUserEditor editor;
        show(editor);
        QPushButton* add = button(&editor, ListEditorDialog::add_id);
        QPushButton* del = button(&editor, ListEditorDialog::delete_id);
        QPushButton* ok = button(&editor, ListEditorDialog::ok_id);
        // Only the starting caption has the mnemonic ampersand. The texts set on later mode
        // changes have none, hence the different strings compared further down.
        QCOMPARE(add->text(), QStringLiteral("&Add"));
        QVERIFY(!del->isEnabled());
        // With the edit empty, Return should close the dialog, so OK is the default until there is
        // text to add.
        QVERIFY(ok->isDefault());

        QWidget* rows_area = editor.list_box()->viewport();
        click(rows_area, row_point(editor.list_box(), 1));
        QCOMPARE(editor.selected_entry(), 1);
        QCOMPARE(editor.name_edit()->text(), QStringLiteral("lee"));
        QCOMPARE(add->text(), QStringLiteral("Update"));
        QVERIFY(del->isEnabled());
        // Clicking another row moves the selection without passing through Add mode; only a second
        // click on the selected row leaves Update mode.
        click(rows_area, row_point(editor.list_box(), 2));
        QCOMPARE(editor.name_edit()->text(), QStringLiteral("sam"));
        // The selected entry again: deselected, the edit cleared.
        click(rows_area, row_point(editor.list_box(), 2));
        QCOMPARE(editor.selected_entry(), -1);
        QCOMPARE(editor.name_edit()->text(), QString());
        QCOMPARE(add->text(), QStringLiteral("Add"));
        QVERIFY(!del->isEnabled());
        // Below the last row: nothing.
        click(rows_area, QPoint(5, rows_area->height() - 2));
        QCOMPARE(editor.selected_entry(), -1);

        // Typing makes Add the default button, emptying the edit makes OK it again.
        QTest::keyClicks(editor.name_edit(), QStringLiteral("t"));
        QVERIFY(add->isDefault());
        // clear() changes the text from code rather than by typing, and the default button has to
        // follow that as well.
        editor.name_edit()->clear();
        QVERIFY(ok->isDefault());

        // Update renames the selected entry and returns to Add mode.
        click(rows_area, row_point(editor.list_box(), 0));
        // The entry is renamed in place: "kimberly" stays at index 0 instead of moving to the end
        // of the list.
        enter(editor, QStringLiteral("kimberly"));
        QCOMPARE(names(editor),
                 QStringList({QStringLiteral("kimberly"), QStringLiteral("lee"), QStringLiteral("sam")}));
        QCOMPARE(rows(editor.list_box()), names(editor));
        QCOMPARE(editor.selected_entry(), -1);
        QCOMPARE(add->text(), QStringLiteral("Add"));

        // Add appends a new entry with the terminal "Any" and makes OK the default.
        enter(editor, QStringLiteral("tom"));
        QCOMPARE(names(editor).last(), QStringLiteral("tom"));
        // Index 3 is the new entry, after the three that were there. It gets its terminal list and
        // a flag of 0 without the user giving either.
        QCOMPARE(editor.working().at(3).ttys, QStringList{QStringLiteral("Any")});
        QCOMPARE(editor.working().at(3).flag, 0);
        QVERIFY(ok->isDefault());
        // An empty edit adds nothing.
        button(&editor, ListEditorDialog::add_id)->click();
        QCOMPARE(editor.working().count(), 4);
    }

    void the_last_local_name_cannot_be_deleted() {
        load("[Zandrik]\nusernames=kim:lee:\n");
        LocalUserEditor editor;
        show(editor);
        QPushButton* del = button(&editor, ListEditorDialog::delete_id);
        click(editor.list_box()->viewport(), row_point(editor.list_box(), 0));
        // Two names are left, so the delete goes through without a question or a message.
        del->click();
        QCOMPARE(names(editor), QStringList{QStringLiteral("lee")});
        QCOMPARE(rows(editor.list_box()), QStringList{QStringLiteral("lee")});
        // Deleting drops the selection instead of passing it to the next entry, so the test has to
        // click row 0, now "lee", before it can delete again.
        QCOMPARE(editor.selected_entry(), -1);
        QVERIFY(boxes->boxes.empty());
        click(editor.list_box()->viewport(), row_point(editor.list_box(), 0));
        del->click();
        // Had the first delete shown a box there would be two here. The count proves that only the
        // attempt on the last name is answered.
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QCOMPARE(boxes->boxes[0].text, QStringLiteral("You must leave at least one username configured!"));
        QCOMPARE(boxes->boxes[0].caption, QStringLiteral("Can't delete"));
        QCOMPARE(boxes->boxes[0].style, MB_OK | MB_ICONERROR);
        QCOMPARE(names(editor), QStringList{QStringLiteral("lee")});
        // A widget has focus only while its window is active, and not every platform activates a
        // test window. The second half lets the check pass there; where the window is active, the
        // edit must have the focus.
        QVERIFY(editor.name_edit()->hasFocus() || !editor.isActiveWindow());
    }

    // The guard belongs to the local names alone: an empty hotlist is allowed, so the same steps
    // end with no entries and no message.
    void the_last_address_can_be_deleted() {
        load("[Zandrik]\nusernames=kim:\ndefault_addrs=kim@orbit;F:\n");
        HotlistEditor editor;
        show(editor);
        click(editor.list_box()->viewport(), row_point(editor.list_box(), 0));
        button(&editor, ListEditorDialog::delete_id)->click();
        QVERIFY(boxes->boxes.empty());
        QCOMPARE(editor.working().count(), 0);
        QCOMPARE(editor.list_box()->count(), 0);
    }

    void dragging_swaps_one_pair_per_move() {
        load("[Zandrik]\nusernames=a:b:c:d:e:\n");
        LocalUserEditor editor;
        show(editor);
        DragListBox* list = editor.list_box();
        QWidget* area = list->viewport();
        // One quick move from the third row to the first: only those two swap.
        press(area, row_point(list, 2));
        // A single move event that jumps two rows makes a single swap: "a b c d e" becomes "c b a
        // d e". Shifting the rows in between would give "c a b d e" instead.
        drag_to(area, row_point(list, 0));
        release(area, row_point(list, 0));
        QCOMPARE(names(editor), words("c b a d e"));
        QCOMPARE(rows(list), names(editor));
        QCOMPARE(editor.selected_entry(), 0); // the selection went along
        // The value -1 means that no entry is held; release must set it, or later mouse moves
        // would go on swapping.
        QCOMPARE(list->drag_index(), -1);

        // A slow drag carries the entry step by step.
        press(area, row_point(list, 4));
        drag_to(area, row_point(list, 4)); // the same row: nothing
        drag_to(area, row_point(list, 3));
        QCOMPARE(names(editor), words("c b a e d"));
        drag_to(area, row_point(list, 2));
        drag_to(area, row_point(list, 1));
        QCOMPARE(names(editor), words("c e b a d"));
        release(area, row_point(list, 1));
        // Moving without a held entry does nothing.
        drag_to(area, row_point(list, 4));
        QCOMPARE(names(editor), words("c e b a d"));
        QCOMPARE(rows(list), names(editor));
    }

    void dragging_past_the_edges_scrolls_a_line_per_move() {
        QByteArray users = "[Zandrik]\nusernames=";
        // Two digits for every number, user00 to user39, match the padded names that the checks
        // below build with arg().
        for (int i = 0; i < 40; ++i)
            users += "user" + QByteArray::number(i).rightJustified(2, '0') + ":";
        load(users + "\n");
        LocalUserEditor editor;
        show(editor);
        DragListBox* list = editor.list_box();
        QWidget* area = list->viewport();
        // How many rows fit depends on the font and the style, so the expected positions are
        // counted from this number instead of being fixed.
        const int shown = list->visible_rows();
        QVERIFY2(shown >= 3 && shown < 40, qPrintable(QString::number(shown)));
        QCOMPARE(list->top_index(), 0);
        // Half the width keeps the point between the left and right edges, which matters because a
        // pointer beside the list does not scroll it.
        const QPoint below(area->width() / 2, area->height() + 5);
        // The entry held is the last one in view. With 10 rows shown it is user09 at index 9; the
        // three moves below bring the top row to 1, 2 and 3, and the entry to 10, 11 and 12.
        press(area, row_point(list, shown - 1));
        for (int move = 1; move <= 3; ++move) {
            drag_to(area, below);
            QCOMPARE(list->top_index(), move);
            QCOMPARE(editor.working().at(shown - 1 + move).name, QStringLiteral("user%1").arg(shown - 1, 2, 10, QLatin1Char('0')));
        }
        // Above the top edge: one line up per move, the entry carried along.
        const QPoint above(area->width() / 2, -5);
        // The top row goes from 3 back to 2 and the entry lands on that new top row. With 10 rows
        // shown, user09 jumps from index 12 to index 2 in this one move.
        drag_to(area, above);
        QCOMPARE(list->top_index(), 2);
        QCOMPARE(editor.working().at(2).name, QStringLiteral("user%1").arg(shown - 1, 2, 10, QLatin1Char('0')));
        // Beside the list nothing scrolls.
        drag_to(area, QPoint(area->width() + 30, area->height() + 5));
        QCOMPARE(list->top_index(), 2);
        release(area, above);

        // At the bottom of the list it stops scrolling.
        list->scrollToBottom();
        const int last_top = list->top_index();
        press(area, row_point(list, 39));
        // Entry 39 is the last and already in view, so a move below the edge has nothing to scroll
        // to and the top row must stay.
        drag_to(area, below);
        QCOMPARE(list->top_index(), last_top);
        release(area, below);
        // After all the swaps the list still has its 40 entries; dragging reorders and neither
        // adds nor loses one.
        QCOMPARE(editor.working().count(), 40);
    }

    void a_double_click_toggles_the_vip_flag() {
        load("[Zandrik]\nusernames=kim:\ndefault_addrs=a@h;F:b@h;T:\n");
        HotlistEditor editor;
        show(editor);
        DragListBox* list = editor.list_box();
        // Entry 0 is loaded with F, which is flag 0, so the double click sets it to 1; entry 1 is
        // loaded with T and goes the other way.
        double_click(list->viewport(), row_point(list, 0));
        QCOMPARE(editor.working().at(0).flag, 1);
        // The caption names what the next toggle would do, not the present state: a flagged entry
        // offers "Unset VIP".
        QCOMPARE(editor.flag_caption(), QStringLiteral("Unset VIP"));
        QCOMPARE(rows(list), words("a@h b@h")); // the list looks the same
        double_click(list->viewport(), row_point(list, 1));
        QCOMPARE(editor.working().at(1).flag, 0);
        QCOMPARE(editor.flag_caption(), QStringLiteral("Set VIP"));
        // The flag button exists but is hidden, so the double click is the way to the flag that
        // the user sees.
        QVERIFY(button(&editor, ListEditorDialog::flag_id)->isHidden());
        button(&editor, ListEditorDialog::ok_id)->click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // OK writes flag 1 as T and flag 0 as F, the reverse of what was loaded, and puts the same
        // values into the program's hotlist.
        QVERIFY(ini_text().contains("default_addrs=a@h;T:b@h;F:\n"));
        QCOMPARE(hotlist.at(0).flag, 1);
    }

    void a_double_click_on_a_local_name_changes_nothing() {
        load("[Zandrik]\nusernames=kim:lee:\n");
        const QByteArray before = ini_text();
        LocalUserEditor editor;
        show(editor);
        double_click(editor.list_box()->viewport(), row_point(editor.list_box(), 1));
        // The same gesture that sets the flag in the hotlist has to leave a local name at 0 and in
        // its place.
        QCOMPARE(editor.working().at(1).flag, 0);
        QCOMPARE(names(editor), words("kim lee"));
        button(&editor, ListEditorDialog::cancel_id)->click();
        QCOMPARE(ini_text(), before);
    }

    void ok_writes_the_options_then_the_list() {
        // The text has a comment and a second section with a key of the same name, to show that
        // saving touches only this program's own lines.
        load("[Zandrik]\nusernames=kim:lee:\nupdate-locals=Yes\nauto-locals=Yes\n"
             "; a comment\n[Other]\nusernames=stays\n");
        LocalUserEditor editor;
        show(editor);
        check(&editor, ListEditorDialog::update_id)->setChecked(false);
        enter(editor, QStringLiteral("sam"));
        // "sam" has just been added and nothing is selected, so this click selects "kim" and the
        // delete below removes it, leaving "lee" and "sam".
        click(editor.list_box()->viewport(), row_point(editor.list_box(), 0));
        button(&editor, ListEditorDialog::delete_id)->click();
        // The edits so far went to the editor's working list; the program's list is replaced only
        // by OK.
        QVERIFY(local_users.count() == 2); // nothing before OK
        button(&editor, ListEditorDialog::ok_id)->click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // Keys that are already there are rewritten on their own lines: "usernames" stays first
        // although it is saved after the options, and the rest of the text is kept byte for byte.
        QCOMPARE(ini_text(), QByteArray("[Zandrik]\nusernames=lee:sam:\nupdate-locals=No\n"
                                        "auto-locals=Yes\n; a comment\n[Other]\nusernames=stays\n"));
        QVERIFY(!settings.update_locals);
        QCOMPARE(local_users.count(), 2);
        QCOMPARE(local_users.at(0).name, QStringLiteral("lee"));
        // The list taken over from the editor must still carry its key, as the key belongs to the
        // list object.
        QCOMPARE(local_users.key(), LOCAL_USERS_KEY);
    }

    // A name typed but not added when OK is pressed goes in as Add (or
    // Update) would put it; a refused one keeps the dialog open.
    void ok_takes_the_text_waiting_in_the_edit_data() {
        // A select of -1 leaves the editor in Add mode, and 1 selects "lee" first. The stored
        // column is compared only when the dialog closes, so the refused row leaves it empty.
        QTest::addColumn<int>("select");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a new name") << -1 << "sam" << true << "kim:lee:sam:";
        // A duplicate is dropped silently, and that is no reason to stay open: the dialog closes
        // and the old list is saved.
        QTest::newRow("a name already listed") << -1 << "LEE" << true << "kim:lee:";
        QTest::newRow("a refused name") << -1 << "s am" << false << "";
        QTest::newRow("a selected name renamed") << 1 << "sam" << true << "kim:sam:";
        QTest::newRow("a selected name unchanged") << 1 << "lee" << true << "kim:lee:";
    }
    void ok_takes_the_text_waiting_in_the_edit() {
        QFETCH(int, select);
        QFETCH(QString, text);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        load("[Zandrik]\nusernames=kim:lee:\n");
        LocalUserEditor editor;
        show(editor);
        if (select >= 0)
            click(editor.list_box()->viewport(), row_point(editor.list_box(), select));
        // Sets the text without enter(), since the point is that Add is never pressed. It comes
        // after the click because selecting a row puts that row's name into the edit.
        editor.name_edit()->setText(text);
        button(&editor, ListEditorDialog::ok_id)->click();
        QCOMPARE(editor.isVisible(), !closed);
        if (closed) {
            QCOMPARE(editor.result(), int(QDialog::Accepted));
            QVERIFY(boxes->boxes.empty());
            // The newline at the end makes this match the whole value; without it "kim:lee:" would
            // also match the start of "kim:lee:sam:".
            QVERIFY2(ini_text().contains("usernames=" + stored.toUtf8() + "\n"), ini_text().constData());
        } else {
            QCOMPARE(boxes->boxes.size(), size_t{1});
            QCOMPARE(boxes->boxes[0].caption, QStringLiteral("Bad username"));
            QCOMPARE(names(editor), words("kim lee"));
            QCOMPARE(local_users.count(), 2);
            // The loaded text has no such key, so its absence shows that the waiting name is
            // checked before the options are written.
            QVERIFY(!ini_text().contains("update-locals")); // nothing written
        }
    }

    void the_hotlist_editor_writes_only_the_hotlist_keys() {
        load("[Zandrik]\nusernames=kim:\n");
        const QByteArray before = ini_text();
        HotlistEditor editor;
        check(&editor, ListEditorDialog::auto_id)->setChecked(false);
        enter(editor, QStringLiteral("lee@orbit"));
        button(&editor, ListEditorDialog::ok_id)->click();
        // Keys not yet in the text are appended, the two options before the list. The first option
        // was not touched and is still written out, and the new address gets the flag F. No key of
        // the local names appears.
        QCOMPARE(ini_text(), before + "update-hotlist=Yes\nauto-hotlist=No\ndefault_addrs=lee@orbit;F:\n");
        QVERIFY(!settings.auto_hotlist);
        QCOMPARE(hotlist.count(), 1);
    }

    void cancel_changes_nothing() {
        load("[Zandrik]\nusernames=kim:lee:\ndefault_addrs=a@h;F:\n");
        const QByteArray before = ini_text();
        // Cancel and the window's close box must act alike. Both passes share one loaded state, so
        // anything the first let through would still show in the checks after the loop.
        for (const bool close_box : {false, true}) {
            HotlistEditor editor;
            show(editor);
            check(&editor, ListEditorDialog::update_id)->setChecked(false);
            enter(editor, QStringLiteral("b@h"));
            // The option, the list and a flag are all changed by now, so each kind of edit has
            // something to be thrown away.
            double_click(editor.list_box()->viewport(), row_point(editor.list_box(), 0));
            if (close_box)
                editor.close();
            else
                button(&editor, ListEditorDialog::cancel_id)->click();
            QCOMPARE(editor.result(), int(QDialog::Rejected));
        }
        QCOMPARE(ini_text(), before);
        QCOMPARE(hotlist.count(), 1);
        QCOMPARE(hotlist.at(0).flag, 0);
        QVERIFY(settings.update_hotlist);
    }

    // The first-run editor belongs to the program's window on show (the
    // icon window), as its other dialogs do, so a tiling compositor floats
    // it instead of filling the screen with it; without one it stands alone.
    void the_first_run_editor_is_a_dialog_of_the_shown_window() {
        WidgetsListEditorService service;
        // The service is what LoadSettings() uses to open the editor when no local name is stored;
        // the text written below has none.
        install_list_editor_service(&service);
        for (const bool shown : {true, false}) {
            write_ini("[Zandrik]\n");
            QWidget main_window;
            if (shown)
                main_window.show();
            // Starts as non-null on purpose: in the pass with no shown window the handler has to
            // replace it with null, which also proves that it ran.
            QWidget* owner = &main_window;
            // Must be set up before LoadSettings(), because that call does not return until the
            // dialog is closed. The handler works from inside it and has to close the dialog on
            // every path.
            when_modal([&](QWidget* dialog) {
                owner = dialog->parentWidget();
                button(dialog, ListEditorDialog::cancel_id)->click();
            });
            // Cancelling leaves the program without a local name, so the load reports failure in
            // both passes.
            QVERIFY(!LoadSettings());
            QCOMPARE(owner, shown ? &main_window : nullptr);
        }
    }

    // The first run: the box, then the editor with the login name offered.
    void first_run_data() {
        // In the stored column "<login>" stands for the name the editor offers, known only at run
        // time, and "<absent>" means that no such key may be in the text at all.
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("return with the offered name") << "return offered" << true << QByteArray("<login>:");
        // No branch of the handler matches this step, so it only presses OK; the offered name is
        // saved as text waiting in the edit.
        QTest::newRow("ok with the offered name") << "ok offered" << true << QByteArray("<login>:");
        QTest::newRow("ok with a typed name") << "add typed" << true << QByteArray("lee:");
        QTest::newRow("cancel") << "cancel" << false << QByteArray("<absent>");
        // Differs from Cancel in what is stored: OK writes the key with an empty value, Cancel
        // writes no key. Both leave no name, so the load fails either way.
        QTest::newRow("ok with an emptied edit") << "ok empty" << false << QByteArray("");
    }
    void first_run() {
        QFETCH(QString, step);
        QFETCH(bool, loaded);
        QFETCH(QByteArray, stored);
        WidgetsListEditorService service;
        install_list_editor_service(&service);
        // The keys fall on both sides of the name lists in reading order, so the checks at the end
        // can tell a load that went through from one that stopped at the lists.
        write_ini("[Zandrik]\nauto-locals=No\nring-timeout=30\nauto_wrap_col=10\n");
        QString offered;
        bool ran = false;
        // True from the start for the other steps, so the check after the load can fail only for
        // the step that presses Return on the offered name.
        bool closed_by_one_return = step != QLatin1String("return offered");
        when_modal([&](QWidget* dialog) {
            auto* editor = qobject_cast<LocalUserEditor*>(dialog);
            QVERIFY(editor);
            ran = true;
            // Read before any step changes the edit, as it is needed later to fill in "<login>".
            offered = editor->name_edit()->text();
            QCOMPARE(editor->windowTitle(), QStringLiteral("Local usernames"));
            QVERIFY(!check(editor, ListEditorDialog::auto_id)->isChecked());
            if (step == QLatin1String("return offered")) {
                // One Return keeps the offered name and closes.
                QTest::keyClick(editor->name_edit(), Qt::Key_Return);
                closed_by_one_return = !editor->isVisible();
                // If Return did not close the editor, OK ends the dialog anyway, so LoadSettings()
                // can return and the test fails on its check instead of hanging.
                if (!closed_by_one_return)
                    button(editor, ListEditorDialog::ok_id)->click();
                return;
            }
            if (step == QLatin1String("add typed"))
                editor->name_edit()->setText(QStringLiteral("lee"));
            if (step.startsWith(QLatin1String("add"))) {
                // Typed text makes Add the default, so here Return adds the name and leaves the
                // dialog open; OK below then closes it. The offered name, in contrast, is accepted
                // by one Return.
                QVERIFY(button(editor, ListEditorDialog::add_id)->isDefault());
                QTest::keyClick(editor->name_edit(), Qt::Key_Return); // Add, the default
                QCOMPARE(editor->working().count(), 1);
            }
            if (step == QLatin1String("ok empty"))
                editor->name_edit()->clear();
            if (step == QLatin1String("cancel"))
                button(editor, ListEditorDialog::cancel_id)->click();
            else
                button(editor, ListEditorDialog::ok_id)->click();
        });
        // The handler set above runs during this call, so its results can be looked at only
        // afterwards.
        QCOMPARE(LoadSettings(), loaded);
        // The checks inside the handler say nothing if no dialog ever opened; this one catches
        // that.
        QVERIFY(ran);
        QVERIFY(closed_by_one_return);
        QVERIFY(!offered.isEmpty()); // the login name
        QCOMPARE(boxes->boxes.front().text,
                 QStringLiteral("Zandrik requires at least one local username, to be used as the "
                                "default 'from' name - please click 'OK' and then enter a username "
                                "in the dialog box."));
        QCOMPARE(boxes->boxes.front().caption, QStringLiteral("Zandrik"));
        QCOMPARE(boxes->boxes.front().style, MB_OK);
        // Changes the test's own copy of the expected value. Rows without the placeholder, such as
        // "lee:", are left as they are.
        stored.replace("<login>", offered.toUtf8());
        const QByteArray text = ini_text();
        if (stored == "<absent>")
            QVERIFY(!text.contains("usernames"));
        else
            QVERIFY2(text.contains("\nusernames=" + stored + "\n"), text.constData());
        // A successful load shows just the opening box and goes on to read the keys after the
        // lists. The unchecked option from the text also survives being saved by the editor's OK.
        if (loaded) {
            QCOMPARE(boxes->boxes.size(), size_t{1});
            QCOMPARE(settings.ring_timeout, 30);
            QCOMPARE(settings.auto_wrap_col, 10);
            QVERIFY(!settings.auto_locals);
            QVERIFY(text.contains("auto-locals=No"));
        } else {
            // A failed load adds a second box to the opening one, so the last box recorded must be
            // the abort message.
            QCOMPARE(boxes->boxes.size(), size_t{2});
            QCOMPARE(boxes->boxes.back().text, QStringLiteral("No usernames configured.  Aborting."));
            QCOMPARE(settings.auto_wrap_col, 75); // the keys after the lists are not read
        }
    }
};

// Makes the main() that creates the application and runs the private slots as tests. Because the
// Q_OBJECT class is defined in a .cpp file, its generated .moc has to be included below it.
QTEST_MAIN(TestListEditor)
#include "test_list_editor.moc"

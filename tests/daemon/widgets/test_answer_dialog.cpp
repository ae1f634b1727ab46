// The answer list through the widgets presenter: lines in arrival order
// with their rings, the selection rules, answering the selected call,
// closing when the last line goes, Close and Escape, help, and the list and
// the pop-ups answering the same calls.
#include "daemon/widgets/answer_dialog.h"
#include "daemon/widgets/ring_dialog.h"
#include "daemon/widgets/widgets_ring_presenter.h"
#include "testing/fake_answerer.h"
#include "platform/help.h"
#include "testing/help_recorder.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <cstdlib>
#include <memory>

using namespace zk;
using zk::test::FakeAnswerer;

namespace {

// These tests drive the answer list with mouse clicks and key presses, with a FakeAnswerer in the
// daemon's place. A test adds rings to the answerer, opens the list through the presenter, acts on
// it, and then checks both the lines that are left and answerer.finished, which holds the caller
// and outcome of each answer. The answerer and the presenter point at each other, so the
// answerer's presenter is set before a ring is answered or withdrawn. Buttons are found by object
// name, which is their id in decimal. A closed list may be deleted later, so tests that watch for
// this hold a QPointer and flush the pending deletions.
QPushButton* button(const QWidget* dialog, int id) {
    return dialog->findChild<QPushButton*>(QString::number(id));
}

// deleteLater() only posts an event, and a test function does not return to the event loop while
// it runs. This delivers the posted deletions of all objects at once.
void flush_deletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The texts of the list's lines, top to bottom.
QStringList lines(const AnswerDialog* list) {
    QStringList texts;
    for (int row = 0; row < list->list()->count(); ++row)
        texts << list->list()->item(row)->text();
    return texts;
}

// The rows that are selected.
QList<int> selected_rows(const AnswerDialog* list) {
    QList<int> rows;
    // selectedItems() promises no order; the tests compare at most one row, so the result is not
    // sorted.
    const QList<QListWidgetItem*> items = list->list()->selectedItems();
    for (const QListWidgetItem* item : items)
        rows << list->list()->row(item);
    return rows;
}

// A fake daemon with three calls ringing and its presenter.
struct Daemon {
    // Declared before the presenter, which holds a reference to it: members are destroyed in
    // reverse order, so the presenter goes first.
    FakeAnswerer answerer;
    std::unique_ptr<WidgetsRingPresenter> presenter;
    // These point at rings held by the answerer. A pointer must not be followed once its ring has
    // been answered or withdrawn.
    Ring* alice;
    Ring* bob;
    Ring* carol;

    Daemon() {
        presenter = std::make_unique<WidgetsRingPresenter>(answerer, nullptr);
        answerer.presenter = presenter.get();
        alice = &answerer.add_ring("alice", QStringLiteral("one"));
        bob = &answerer.add_ring("bob", QStringLiteral("two"));
        carol = &answerer.add_ring("carol", QStringLiteral("three"));
    }
    // The result can be used unchecked while a call rings; with none ringing, the presenter opens
    // no list.
    AnswerDialog* open_list() {
        presenter->show_answer_list();
        return presenter->answer_list();
    }
};

} // namespace

class TestAnswerDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_list_shows_the_calls_in_arrival_order_with_the_first_selected() {
        Daemon daemon;
        AnswerDialog* list = daemon.open_list();
        QVERIFY(list);
        QVERIFY(daemon.presenter->answer_list_open());
        QVERIFY(list->isVisible());
        QCOMPARE(list->windowTitle(), QStringLiteral("Answer"));
        QVERIFY(list->findChild<QLabel*>()->text() == QStringLiteral("You have talk requests from:"));
        QCOMPARE(lines(list), (QStringList{QStringLiteral("alice@one"), QStringLiteral("bob@two"),
                                           QStringLiteral("carol@three")}));
        QCOMPARE(list->ring_at(0), daemon.alice);
        QCOMPARE(list->ring_at(1), daemon.bob);
        QCOMPARE(list->ring_at(2), daemon.carol);
        QCOMPARE(selected_rows(list), QList<int>{0});
        // The three names are already in alphabetical order, so the lines alone could not show
        // whether the list sorts them.
        QVERIFY(!list->list()->isSortingEnabled());
        const struct {
            int id;
            const char* text;
        } expected_buttons[] = {{AnswerDialog::talk_id, "&Talk"},
                                {AnswerDialog::refuse_id, "&Refuse"},
                                {AnswerDialog::ignore_id, "&Ignore"},
                                {AnswerDialog::close_id, "&Close"},
                                {AnswerDialog::help_id, "&Help"}};
        for (const auto& expected : expected_buttons)
            QCOMPARE(button(list, expected.id)->text(), QLatin1String(expected.text));
        // The default button is the one that answers no call.
        QVERIFY(button(list, AnswerDialog::close_id)->isDefault());
        // geometry() is relative to a widget's parent, so only direct children can be compared
        // with the dialog's rect; the inner widgets of the list would be measured from the wrong
        // origin.
        for (const QWidget* child : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY(list->rect().contains(child->geometry()));
        // Opening it again shows the same list.
        daemon.presenter->show_answer_list();
        QCOMPARE(daemon.presenter->answer_list(), list);
    }

    // The ring pop-ups stay on top in the middle of the screen: the list
    // opens above or below them, where it can be seen, and on the screen.
    void the_list_opens_clear_of_the_ringing_popups() {
        Daemon daemon;
        // The pop-ups come first, because the list has to find its place around windows that are
        // already showing.
        daemon.presenter->show_popup(*daemon.alice);
        daemon.presenter->show_popup(*daemon.bob);
        const RingDialog* popup = WidgetsRingPresenter::popup_of(*daemon.alice);
        QVERIFY(popup && popup->isVisible());
        AnswerDialog* list = daemon.open_list();
        QVERIFY(list && list->isVisible());
        // frameGeometry() includes the title bar and borders, so the windows may not overlap even
        // there.
        QVERIFY(!list->frameGeometry().intersects(popup->frameGeometry()));
        QVERIFY(!list->frameGeometry().intersects(
            WidgetsRingPresenter::popup_of(*daemon.bob)->frameGeometry()));
        QVERIFY(list->screen()->availableGeometry().contains(list->frameGeometry()));
        // Closing a pop-up leaves its call ringing. The deletions are flushed while the presenter
        // and the rings still exist.
        daemon.presenter->close_popup(*daemon.alice);
        daemon.presenter->close_popup(*daemon.bob);
        flush_deletions();
    }

    void the_list_grows_with_its_window_for_many_calls() {
        Daemon daemon;
        AnswerDialog* list = daemon.open_list();
        const QSize opened = list->size();
        QCOMPARE(list->minimumSize(), opened); // never smaller than its template
        const QRect list_before = list->list()->geometry();
        const QRect talk_before = button(list, AnswerDialog::talk_id)->geometry();
        const QRect close_before = button(list, AnswerDialog::close_id)->geometry();

        // The window grows by 200 x 300. The list takes all of it, Talk moves down by 300 and
        // right by half the width, 100, to stay centred, and Close keeps to the right edge, moving
        // by 200 and not down.
        list->resize(opened + QSize(200, 300));
        QCOMPARE(list->list()->geometry(), list_before.adjusted(0, 0, 200, 300));
        QCOMPARE(button(list, AnswerDialog::talk_id)->geometry(), talk_before.translated(100, 300));
        QCOMPARE(button(list, AnswerDialog::close_id)->geometry(), close_before.translated(200, 0));
        for (const QWidget* child : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY(list->rect().contains(child->geometry()));
        // The answering buttons stay below the list, centred under it.
        QVERIFY(button(list, AnswerDialog::talk_id)->geometry().top() >
                list->list()->geometry().bottom());
        // The row of buttons reaches from Talk's left edge to Ignore's right edge. Its centre and
        // the list's are both rounded to whole pixels, hence the tolerance of 2.
        const int row_centre = (button(list, AnswerDialog::talk_id)->geometry().left() +
                                button(list, AnswerDialog::ignore_id)->geometry().right()) / 2;
        QVERIFY(std::abs(row_centre - list->list()->geometry().center().x()) <= 2);
    }

    void caller_names_show_literally() {
        // Built by hand and not with Daemon, whose three calls would stand in the list before
        // these.
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        answerer.add_ring("<b>eve</b>", QStringLiteral("host"));
        answerer.add_ring("mal\n", QStringLiteral("<a href=\"x\">h</a>"));
        answerer.add_ring("eve", QStringLiteral("gro.\u202Eevil"));
        presenter.show_answer_list();
        QCOMPARE(lines(presenter.answer_list()),
                 (QStringList{QStringLiteral("<b>eve</b>@host"),
                              QStringLiteral("mal\\n@<a href=\"x\">h</a>"),
                              QStringLiteral("eve@gro.\\u202Eevil")}));
    }

    void an_answer_finishes_exactly_the_selected_call_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<RingOutcome>("outcome");
        QTest::newRow("Talk") << AnswerDialog::talk_id << RingOutcome::Accepted;
        QTest::newRow("Refuse") << AnswerDialog::refuse_id << RingOutcome::Refused;
        QTest::newRow("Ignore") << AnswerDialog::ignore_id << RingOutcome::Ignored;
    }
    void an_answer_finishes_exactly_the_selected_call() {
        QFETCH(int, id);
        QFETCH(RingOutcome, outcome);
        Daemon daemon;
        AnswerDialog* list = daemon.open_list();
        // Row 1 is bob, in the middle: answering the first or the last line by mistake would leave
        // different names behind.
        list->list()->setCurrentRow(1);
        QTest::mouseClick(button(list, id), Qt::LeftButton);
        QCOMPARE(daemon.answerer.finished.size(), std::size_t{1});
        QCOMPARE(daemon.answerer.finished[0].caller, QStringLiteral("bob@two"));
        QCOMPARE(daemon.answerer.finished[0].outcome, outcome);
        QCOMPARE(lines(list),
                 (QStringList{QStringLiteral("alice@one"), QStringLiteral("carol@three")}));
        // The rows close up after an answer: carol moves from row 2 to row 1, and ring_at() has to
        // follow the lines.
        QCOMPARE(list->ring_at(0), daemon.alice);
        QCOMPARE(list->ring_at(1), daemon.carol);
        QVERIFY(daemon.presenter->answer_list_open());
        // The answered line's selection went with it: a second press does nothing.
        QVERIFY(selected_rows(list).isEmpty());
        QTest::mouseClick(button(list, id), Qt::LeftButton);
        QCOMPARE(daemon.answerer.finished.size(), std::size_t{1});
    }

    void an_answer_with_nothing_selected_does_nothing_data() {
        QTest::addColumn<int>("id");
        QTest::newRow("Talk") << AnswerDialog::talk_id;
        QTest::newRow("Refuse") << AnswerDialog::refuse_id;
        QTest::newRow("Ignore") << AnswerDialog::ignore_id;
    }
    void an_answer_with_nothing_selected_does_nothing() {
        QFETCH(int, id);
        Daemon daemon;
        AnswerDialog* list = daemon.open_list();
        // clearSelection() leaves the current row as it is, so an answer that went by the current
        // row and not by the selection would still take alice.
        list->list()->clearSelection();
        QTest::mouseClick(button(list, id), Qt::LeftButton);
        QVERIFY(daemon.answerer.finished.empty());
        QCOMPARE(list->list()->count(), 3);
    }

    void the_list_closes_when_its_last_line_goes_data() {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered in the list") << true;
        QTest::newRow("withdrawn by the caller") << false;
    }
    void the_list_closes_when_its_last_line_goes() {
        QFETCH(bool, answered);
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& ring = answerer.add_ring("alice", QStringLiteral("one"));
        presenter.show_answer_list();
        // The dialog may be deleted on the way, and a plain pointer could not be checked
        // afterwards.
        const QPointer<AnswerDialog> list = presenter.answer_list();
        // The only line is selected when the list opens, so Refuse needs no choice of row first.
        if (answered)
            QTest::mouseClick(button(list, AnswerDialog::refuse_id), Qt::LeftButton);
        else
            answerer.withdraw(ring);
        QVERIFY(!presenter.answer_list_open());
        QCOMPARE(presenter.answer_list(), nullptr);
        // The deletion may still be pending here: the list is either gone already or at least
        // hidden.
        QVERIFY(list.isNull() || !list->isVisible());
        flush_deletions();
        QVERIFY(list.isNull());
        // Only answers are recorded in finished; a call withdrawn by its caller leaves no entry.
        QCOMPARE(answerer.finished.size(), answered ? std::size_t{1} : std::size_t{0});
    }

    void a_call_that_arrives_goes_to_the_end_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QList<int>>("selected_after");
        // With nothing selected, an arrival selects the first line, row 0, and not the new one at
        // row 3. A selection on row 1 stays where it is.
        QTest::newRow("nothing selected") << -1 << QList<int>{0};
        QTest::newRow("second selected") << 1 << QList<int>{1};
    }
    void a_call_that_arrives_goes_to_the_end() {
        QFETCH(int, selected);
        QFETCH(QList<int>, selected_after);
        Daemon daemon;
        AnswerDialog* list = daemon.open_list();
        // A negative value stands for no selection; other values are the row to select.
        if (selected < 0)
            list->list()->clearSelection();
        else
            list->list()->setCurrentRow(selected);
        Ring& dave = daemon.answerer.add_ring("dave", QStringLiteral("four"));
        daemon.presenter->answer_list_add(dave);
        QCOMPARE(list->list()->count(), 4);
        QCOMPARE(list->list()->item(3)->text(), QStringLiteral("dave@four"));
        QCOMPARE(list->ring_at(3), &dave);
        QCOMPARE(selected_rows(list), selected_after);
    }

    void close_ends_the_list_and_the_calls_ring_on() {
        Daemon daemon;
        const QPointer<AnswerDialog> list = daemon.open_list();
        QTest::mouseClick(button(list, AnswerDialog::close_id), Qt::LeftButton);
        // Close ends the list for the presenter at once, even if the dialog itself is deleted only
        // by the flush below.
        QVERIFY(!daemon.presenter->answer_list_open());
        flush_deletions();
        QVERIFY(list.isNull());
        QVERIFY(daemon.answerer.finished.empty());
        QCOMPARE(daemon.answerer.ringing().size(), std::size_t{3});
        // A later ring or answer finds no list to touch.
        Ring& dave = daemon.answerer.add_ring("dave", QStringLiteral("four"));
        // With no list open this must do nothing; in particular it must not open one.
        daemon.presenter->answer_list_add(dave);
        daemon.answerer.withdraw(*daemon.bob);
        QVERIFY(!daemon.presenter->answer_list_open());
        // "&Answer" makes a fresh one with every call.
        QCOMPARE(lines(daemon.open_list()).size(), 3);
    }

    void escape_only_hides_the_list() {
        Daemon daemon;
        const QPointer<AnswerDialog> list = daemon.open_list();
        // Unlike Close, Escape keeps the dialog: the presenter still counts the list as open while
        // nobody can see it.
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list.isNull());
        QVERIFY(!list->isVisible());
        QVERIFY(daemon.presenter->answer_list_open());
        Ring& dave = daemon.answerer.add_ring("dave", QStringLiteral("four"));
        daemon.presenter->answer_list_add(dave);
        daemon.answerer.withdraw(*daemon.alice);
        // The hidden list is kept up to date: alice's line has gone and dave's has come at the
        // end.
        QCOMPARE(lines(list), (QStringList{QStringLiteral("bob@two"), QStringLiteral("carol@three"),
                                           QStringLiteral("dave@four")}));
        // Shows the hidden dialog again and does not make a second one.
        daemon.presenter->show_answer_list();
        QCOMPARE(daemon.presenter->answer_list(), list.data());
        QVERIFY(list->isVisible());
        QVERIFY(daemon.answerer.finished.empty());
    }

    void nothing_ringing_opens_no_list() {
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        presenter.show_answer_list();
        QVERIFY(!presenter.answer_list_open());
    }

    void help_opens_the_page_on_answering_calls() {
        zk::test::HelpRecorder recorder;
        // install_help() returns the help it replaces, which has to be put back because the
        // recorder is a local object.
        Help* previous = install_help(&recorder);
        Daemon daemon;
        AnswerDialog* list = daemon.open_list();
        QTest::mouseClick(button(list, AnswerDialog::help_id), Qt::LeftButton);
        // F1 is sent to the list's own window, which is made active first because the press on
        // Help may have changed that.
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list));
        QTest::keyClick(list, Qt::Key_F1);
        install_help(previous);
        // One request from the button and one from F1.
        QCOMPARE(recorder.contexts.size(), std::size_t{2});
        // The pages are compared and not the context numbers, so the button and F1 may use
        // different contexts for the same page.
        for (const unsigned context : recorder.contexts)
            QCOMPARE(help_page_for_context(context), QStringLiteral(":/help/answering.html"));
        QVERIFY(daemon.answerer.finished.empty());
    }

    void an_answer_in_one_dialog_clears_the_call_from_the_other_data() {
        QTest::addColumn<bool>("in_popup");
        QTest::newRow("answered in the pop-up") << true;
        QTest::newRow("answered in the list") << false;
    }
    void an_answer_in_one_dialog_clears_the_call_from_the_other() {
        QFETCH(bool, in_popup);
        Daemon daemon;
        // Both calls get a pop-up, so that alice's can show that only the answered call loses its
        // dialog.
        daemon.presenter->show_popup(*daemon.alice);
        daemon.presenter->show_popup(*daemon.bob);
        const QPointer<RingDialog> popup = WidgetsRingPresenter::popup_of(*daemon.bob);
        AnswerDialog* list = daemon.open_list();
        if (in_popup) {
            QTest::mouseClick(button(popup, RingDialog::talk_id), Qt::LeftButton);
        } else {
            // Row 1 is bob, the call whose pop-up is being watched.
            list->list()->setCurrentRow(1);
            QTest::mouseClick(button(list, AnswerDialog::talk_id), Qt::LeftButton);
        }
        flush_deletions();
        QVERIFY(popup.isNull());
        // The call was on show in two dialogs, yet it is finished only once.
        QCOMPARE(daemon.answerer.finished.size(), std::size_t{1});
        QCOMPARE(daemon.answerer.finished[0].caller, QStringLiteral("bob@two"));
        QCOMPARE(lines(list),
                 (QStringList{QStringLiteral("alice@one"), QStringLiteral("carol@three")}));
        QVERIFY(WidgetsRingPresenter::popup_of(*daemon.alice)->isVisible());
    }

    void shutdown_takes_the_list_without_touching_a_ring() {
        Daemon daemon;
        const QPointer<AnswerDialog> list = daemon.open_list();
        // The list is gone when this returns: the check below finds the pointer null without
        // flushing deletions.
        daemon.presenter->destroy_answer_list();
        QVERIFY(!daemon.presenter->answer_list_open());
        QVERIFY(list.isNull());
        QVERIFY(daemon.answerer.finished.empty());
        // No call is answered on the user's behalf when the list is taken away; all three still
        // ring.
        QCOMPARE(daemon.answerer.ringing().size(), std::size_t{3});
    }
};

QTEST_MAIN(TestAnswerDialog)
#include "test_answer_dialog.moc"

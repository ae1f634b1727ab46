// The ring pop-up through the widgets presenter: its texts and window
// form, the modeless answers and hiding, and modal runs with their codes,
// the ring going away during a run, and pop-ups nested inside each other.
#include "daemon/widgets/ring_dialog.h"
#include "daemon/widgets/widgets_ring_presenter.h"
#include "testing/fake_answerer.h"
#include "platform/window_messages.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace zk;
using zk::test::FakeAnswerer;

namespace {

// These tests run the ring pop-up in its two forms. show_popup() returns at once, and a button
// then finishes the ring through the FakeAnswerer, which notes it in finished. run_modal_popup()
// blocks in an event loop of its own and returns a code, leaving it to the caller to finish the
// ring, a part that run_modal_and_finish() plays. Because that call blocks, a test hands its
// action to InsideLoop first and lets it run inside the loop. ring.dialog ties a ring to its
// pop-up for as long as the pop-up exists.
QPushButton* button(const RingDialog* popup, int id) {
    return popup->findChild<QPushButton*>(QString::number(id));
}

QLabel* caller_label(const RingDialog* popup) {
    // The pop-up has several labels; the caller's is told from the fixed texts by its object name,
    // the id in decimal.
    return popup->findChild<QLabel*>(QString::number(RingDialog::caller_id));
}

// Lets pending deferred deletions happen, as the event loop would.
void flush_deletions() {
    // A null receiver means the deletions of all objects, not of one pop-up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The texts of the pop-up's labels.
QStringList label_texts(const RingDialog* popup) {
    QStringList texts;
    const QList<QLabel*> labels = popup->findChildren<QLabel*>();
    for (const QLabel* label : labels)
        texts << label->text();
    return texts;
}

// Acts inside a modal loop once it runs; a watchdog ends any pop-up still
// running long after, so a fault fails the test instead of hanging it.
class InsideLoop : public QObject {
public:
    // Has to be called before the modal run starts, since nothing after the run's call executes
    // until the run is over.
    void at_start(std::function<void()> action) {
        // A timer of 0 ms fires on the first round of the next event loop, which is the modal
        // run's, so the pop-up already exists when the action looks for it.
        QTimer::singleShot(0, this, std::move(action));
        // Both timers are bound to this object, so a watchdog that has not fired ends with it and
        // cannot disturb a later test.
        QTimer::singleShot(20000, this, [this] {
            stuck = true;
            const QList<QWidget*> windows = QApplication::topLevelWidgets();
            // Nested runs can leave several pop-ups waiting, so each visible one is ended, which
            // lets the runs return one after another.
            for (QWidget* window : windows)
                if (auto* popup = qobject_cast<RingDialog*>(window); popup && popup->isVisible())
                    popup->done(static_cast<int>(RingOutcome::Ignored));
        });
    }
    // Checked after the run: the code the watchdog ends with is the same as that of a real Ignore,
    // so the code alone would not tell them apart.
    bool stuck = false;
};

// What the daemon does with a modal run's code: finish the ring unless it went.
int run_modal_and_finish(WidgetsRingPresenter& presenter, FakeAnswerer& answerer, Ring& ring) {
    // The codes are the values of RingOutcome: 0 for Refused, 1 for Accepted, 2 for Ignored and 3
    // for Withdrawn.
    const int code = presenter.run_modal_popup(ring);
    // After Withdrawn the ring has been freed and the reference must not be used, not even to look
    // at it. The code is all there is to go by.
    if (code != static_cast<int>(RingOutcome::Withdrawn))
        answerer.finish_ring(&ring, static_cast<RingOutcome>(code));
    return code;
}

} // namespace

class TestRingDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_popup_names_the_caller_and_stays_on_top() {
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& ring = answerer.add_ring("alice", QStringLiteral("unix.example.org"));
        presenter.show_popup(ring);
        RingDialog* popup = WidgetsRingPresenter::popup_of(ring);
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->windowTitle(), QStringLiteral("Zandrik"));
        const QStringList texts = label_texts(popup);
        QVERIFY(texts.contains(QStringLiteral("Brrrrinng!!!")));
        QVERIFY(texts.contains(QStringLiteral("You have a talk request from:")));
        QVERIFY(texts.contains(QStringLiteral("Would you like to:")));
        QLabel* caller = caller_label(popup);
        QCOMPARE(caller->text(), QStringLiteral("alice@unix.example.org"));
        QVERIFY(caller->alignment() & Qt::AlignHCenter);
        QCOMPARE(button(popup, RingDialog::talk_id)->text(), QStringLiteral("&Talk"));
        QCOMPARE(button(popup, RingDialog::refuse_id)->text(), QStringLiteral("&Refuse"));
        QCOMPARE(button(popup, RingDialog::ignore_id)->text(), QStringLiteral("&Ignore"));
        // A caption but no window menu or close button, and above other windows.
        const Qt::WindowFlags flags = popup->windowFlags();
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & Qt::WindowSystemMenuHint));
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        // The available area leaves out task bars and panels, so its centre can differ from that
        // of the whole screen.
        const QRect work = popup->screen()->availableGeometry();
        // Centred (within the window frame, which is not known before showing).
        QVERIFY(qAbs(popup->frameGeometry().center().x() - work.center().x()) <= 4);
        QVERIFY(qAbs(popup->frameGeometry().center().y() - work.center().y()) <= 4);
        for (const QWidget* child : popup->findChildren<QWidget*>())
            QVERIFY(popup->rect().contains(child->geometry()));
    }

    void caller_texts_show_literally_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("shown");
        // Markup and links must come through unchanged, character by character. The rows after
        // them hold characters that would alter the display, and these are expected as visible
        // escapes.
        QTest::newRow("markup") << QStringLiteral("<b>host</b>")
                                << QStringLiteral("eve@<b>host</b>");
        QTest::newRow("link") << QStringLiteral("<a href=\"http://x/\">x</a>")
                              << QStringLiteral("eve@<a href=\"http://x/\">x</a>");
        QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("eve@a\\nb");
        QTest::newRow("direction override")
            << QStringLiteral("gro.\u202Eevil") << QStringLiteral("eve@gro.\\u202Eevil");
        QTest::newRow("isolate") << QStringLiteral("\u2067x") << QStringLiteral("eve@\\u2067x");
        // The hex escape stops at the bracket, so the host holds the single character 0x1B
        // followed by [2J. Only that character is rewritten, with its hex digits in upper case.
        QTest::newRow("escape sequence")
            << QStringLiteral("a\x1b[2J") << QStringLiteral("eve@a\\x1B[2J");
        // An empty host still leaves the '@' in place.
        QTest::newRow("empty host") << QString() << QStringLiteral("eve@");
    }
    void caller_texts_show_literally() {
        QFETCH(QString, host);
        QFETCH(QString, shown);
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& ring = answerer.add_ring("eve", host);
        presenter.show_popup(ring);
        QLabel* caller = caller_label(WidgetsRingPresenter::popup_of(ring));
        // A label's default format guesses from the text whether it is markup, so a host with tags
        // in it could be drawn as rich text. Plain text has to be set.
        QCOMPARE(caller->textFormat(), Qt::PlainText);
        QCOMPARE(caller->text(), shown);
        QCOMPARE(caller->openExternalLinks(), false);
    }

    void a_long_caller_text_widens_the_popup_within_the_screen() {
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        // With "bob@" in front the texts have 5, 64 and 404 characters: one for the usual width,
        // one that widens the pop-up, and one meant to be too wide for the screen.
        Ring& short_ring = answerer.add_ring("bob", QStringLiteral("b"));
        Ring& long_ring = answerer.add_ring("bob", QStringLiteral("h").repeated(60));
        Ring& huge_ring = answerer.add_ring("bob", QStringLiteral("h").repeated(400));
        presenter.show_popup(short_ring);
        presenter.show_popup(long_ring);
        presenter.show_popup(huge_ring);
        const RingDialog* short_popup = WidgetsRingPresenter::popup_of(short_ring);
        const RingDialog* long_popup = WidgetsRingPresenter::popup_of(long_ring);
        const RingDialog* huge_popup = WidgetsRingPresenter::popup_of(huge_ring);
        // The whole text fits when the screen allows it.
        QCOMPARE(caller_label(long_popup)->text(), long_ring.caller_text());
        QVERIFY(long_popup->width() > short_popup->width());
        // Measured with the label's own font, because the width of the text depends on it.
        QVERIFY(caller_label(long_popup)->fontMetrics().horizontalAdvance(long_ring.caller_text()) <=
                caller_label(long_popup)->width());
        // Beyond it the text is shortened in the middle and keeps both ends.
        const QRect work = huge_popup->screen()->availableGeometry();
        QVERIFY(huge_popup->width() <= work.width());
        const QString shown = caller_label(huge_popup)->text();
        // U+2026 is the ellipsis that takes the place of the middle part.
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.startsWith(QStringLiteral("bob@h")));
        QVERIFY(shown.endsWith(QLatin1Char('h')));
        // The buttons stay a centred group.
        const int left = button(huge_popup, RingDialog::talk_id)->geometry().left();
        const int right = button(huge_popup, RingDialog::ignore_id)->geometry().right();
        // right() is the last pixel inside the button, so the margin on that side is width - 1 -
        // right. In a pop-up 300 wide, with left at 40 and right at 259, both margins are 40.
        QVERIFY(qAbs(left - (huge_popup->width() - 1 - right)) <= 2);
    }

    void a_modeless_answer_finishes_the_ring_and_closes_the_popup_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<RingOutcome>("outcome");
        QTest::newRow("Talk") << RingDialog::talk_id << RingOutcome::Accepted;
        QTest::newRow("Refuse") << RingDialog::refuse_id << RingOutcome::Refused;
        QTest::newRow("Ignore") << RingDialog::ignore_id << RingOutcome::Ignored;
    }
    void a_modeless_answer_finishes_the_ring_and_closes_the_popup() {
        QFETCH(int, id);
        QFETCH(RingOutcome, outcome);
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& ring = answerer.add_ring("alice", QStringLiteral("unix"));
        // A second call with its own pop-up shows that an answer touches nothing but its own ring.
        Ring& other = answerer.add_ring("bob", QStringLiteral("unix"));
        presenter.show_popup(ring);
        presenter.show_popup(other);
        // The answer gets the pop-up deleted, so it is watched through a QPointer.
        const QPointer<RingDialog> popup = WidgetsRingPresenter::popup_of(ring);
        QTest::mouseClick(button(popup, id), Qt::LeftButton);
        QCOMPARE(answerer.finished.size(), std::size_t{1});
        QCOMPARE(answerer.finished[0].caller, QStringLiteral("alice@unix"));
        QCOMPARE(answerer.finished[0].outcome, outcome);
        QVERIFY(!answerer.rings(ring));
        // Deletion may be put off until the click has been dealt with; until then the pop-up must
        // at least be hidden.
        QVERIFY(popup.isNull() || !popup->isVisible());
        flush_deletions();
        QVERIFY(popup.isNull());
        // The other call rings on with its pop-up.
        QVERIFY(answerer.rings(other));
        QVERIFY(WidgetsRingPresenter::popup_of(other)->isVisible());
    }

    void escape_and_ok_only_hide_a_modeless_popup_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("default OK") << false;
    }
    void escape_and_ok_only_hide_a_modeless_popup() {
        QFETCH(bool, escape);
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& ring = answerer.add_ring("alice", QStringLiteral("unix"));
        presenter.show_popup(ring);
        const QPointer<RingDialog> popup = WidgetsRingPresenter::popup_of(ring);
        // Keys are ignored until the user has come to the pop-up, so without this the Escape below
        // would be dropped and the pop-up would stay visible.
        presenter.focus_popup(ring); // the user comes to the pop-up
        if (escape)
            QTest::keyClick(popup, Qt::Key_Escape);
        else
            popup->accept();
        // Hiding is no answer: nothing is finished and the call still rings.
        QVERIFY(!popup->isVisible());
        QVERIFY(answerer.finished.empty());
        QVERIFY(answerer.rings(ring));
        // The ring keeps its link to the hidden pop-up, which is how the next announcement finds
        // it again. The cast gives both sides the same pointer type.
        QCOMPARE(ring.dialog, static_cast<RingPopup*>(popup.data()));
        // A second announcement of the call brings it back.
        presenter.focus_popup(ring);
        QVERIFY(popup->isVisible());
        // A hidden pop-up still goes with its ring.
        popup->hide();
        answerer.withdraw(ring);
        // Gone at once, even though it was hidden; no flush is needed here.
        QVERIFY(popup.isNull());
        QVERIFY(answerer.finished.empty());
    }

    // A window system may give a new pop-up the keyboard unasked: keys meant
    // for another window answer nothing there; once the user comes to the
    // pop-up, Return is Talk.
    void keys_answer_only_once_the_user_comes_to_the_popup() {
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& ring = answerer.add_ring("alice", QStringLiteral("unix"));
        presenter.show_popup(ring);
        const QPointer<RingDialog> popup = WidgetsRingPresenter::popup_of(ring);
        // Waits only until the pop-up is drawn, not until it is active, since whether it gets the
        // keyboard is up to the window system.
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // The keys go straight to the Talk button, where Space or Return would normally press it.
        // This is the hardest case: the pop-up has to hold them back even from the button they are
        // aimed at.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape, Qt::Key_R})
            QTest::keyClick(button(popup, RingDialog::talk_id), key);
        // Alt+T is the shortcut of "&Talk", which reaches the button by another way than a plain
        // key.
        QTest::keyClick(button(popup, RingDialog::talk_id), Qt::Key_T, Qt::AltModifier);
        QVERIFY(answerer.finished.empty());
        QVERIFY(popup->isVisible());
        QVERIFY(!popup->engaged());
        // A re-ring raises it, still without taking the keys.
        presenter.raise_popup(ring);
        // Raising and focusing differ: raise_popup() only brings the window to the front, while
        // focus_popup() stands for the user coming to it and lets the keys through.
        QVERIFY(!popup->engaged());
        presenter.focus_popup(ring);
        QVERIFY(QTest::qWaitForWindowActive(popup));
        QCOMPARE(QApplication::focusWidget(), button(popup, RingDialog::talk_id));
        QVERIFY(button(popup, RingDialog::talk_id)->isDefault());
        // Sent to the window that has the focus and not to a chosen widget, so the key takes the
        // way of a real one, through the active window to its focus widget.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        QCOMPARE(answerer.finished.size(), std::size_t{1});
        QCOMPARE(answerer.finished[0].outcome, RingOutcome::Accepted);
    }

    void a_modal_run_ends_with_the_code_of_its_answer_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("code");
        // For a button the action is its id as text, which the test turns back into a number to
        // find the button.
        QTest::newRow("Talk") << QStringLiteral("101") << 1;
        QTest::newRow("Refuse") << QStringLiteral("102") << 0;
        QTest::newRow("Ignore") << QStringLiteral("103") << 2;
        // Escape and OK only hide a modeless pop-up, but a modal run has to return some code:
        // Escape counts as Ignore, 2, and OK as Talk, 1.
        QTest::newRow("Escape") << QStringLiteral("escape") << 2;
        QTest::newRow("default OK") << QStringLiteral("ok") << 1;
        // A pop-up hidden by other code must also end its run, or the loop would wait for an
        // answer nobody can give.
        QTest::newRow("hidden from outside") << QStringLiteral("hide") << 2;
    }
    void a_modal_run_ends_with_the_code_of_its_answer() {
        QFETCH(QString, action);
        QFETCH(int, code);
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& ring = answerer.add_ring("alice", QStringLiteral("unix"));
        // Set inside the loop and checked after it, because these properties hold only while the
        // pop-up runs.
        bool modal_and_on_top = false;
        InsideLoop inside;
        inside.at_start([&] {
            RingDialog* popup = WidgetsRingPresenter::popup_of(ring);
            // A failed check returns from the lambda alone. The modal run then goes on until the
            // watchdog ends it.
            QVERIFY(popup);
            // On top, yet blocking no other window: a conversation keeps its keys.
            modal_and_on_top = popup->isVisible() && popup->modal() &&
                               (popup->windowFlags() & Qt::WindowStaysOnTopHint) &&
                               !QApplication::activeModalWidget();
            if (action == QLatin1String("escape")) {
                // As in the modeless form, Escape counts only after the user has come to the
                // pop-up.
                presenter.focus_popup(ring); // the user comes to the pop-up
                QTest::keyClick(popup, Qt::Key_Escape);
            }
            else if (action == QLatin1String("ok"))
                popup->accept();
            else if (action == QLatin1String("hide"))
                popup->hide();
            else
                button(popup, action.toInt())->click();
        });
        QCOMPARE(presenter.run_modal_popup(ring), code);
        QVERIFY(!inside.stuck);
        QVERIFY(modal_and_on_top);
        // The presenter leaves finishing to the daemon.
        QVERIFY(answerer.finished.empty());
        QVERIFY(answerer.rings(ring));
        // The pop-up's life ends with the run, so the ring must not keep a pointer to it.
        QCOMPARE(ring.dialog, nullptr);
    }

    // Minimised from its title bar, a modal pop-up goes on ringing: the run
    // goes on, a re-announce shows it again, and its answer still counts.
    void a_minimised_modal_popup_keeps_ringing() {
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& ring = answerer.add_ring("alice", QStringLiteral("unix"));
        bool running_while_minimised = false;
        bool shown_again = false;
        InsideLoop inside;
        inside.at_start([&] {
            RingDialog* popup = WidgetsRingPresenter::popup_of(ring);
            QVERIFY(popup);
            // Minimising differs from hiding, which would end the run with Ignored.
            popup->showMinimized();
            // Still inside the run on the loop's next round.
            QTimer::singleShot(0, popup, [&, popup] {
                // A minimised window still counts as visible, so isVisible() together with
                // isMinimized() tells it from one that was hidden.
                running_while_minimised = popup->isMinimized() && popup->isVisible();
                presenter.raise_popup(ring); // the re-announce
                shown_again = !popup->isMinimized() && popup->isVisible();
                // The click also ends the run; without it the test would wait for the watchdog.
                button(popup, RingDialog::talk_id)->click();
            });
        });
        QCOMPARE(presenter.run_modal_popup(ring), static_cast<int>(RingOutcome::Accepted));
        QVERIFY(!inside.stuck);
        QVERIFY(running_while_minimised);
        QVERIFY(shown_again);
    }

    void a_ring_that_goes_during_its_modal_run_ends_it_with_withdrawn() {
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& ring = answerer.add_ring("alice", QStringLiteral("unix"));
        InsideLoop inside;
        // The ring goes while run_modal_popup() is still on the stack with a reference to it, as
        // when a time-out or the caller's DELETE is handled inside the loop.
        inside.at_start([&] { answerer.withdraw(ring); });
        // The ring is freed inside the run; the presenter must not touch it.
        QCOMPARE(run_modal_and_finish(presenter, answerer, ring), 3);
        QVERIFY(!inside.stuck);
        // With the code Withdrawn nothing is finished, so the freed ring is not passed on to
        // finish_ring().
        QVERIFY(answerer.finished.empty());
        QVERIFY(answerer.ringing().empty());
    }

    void a_message_to_a_finished_popup_is_dropped() {
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& ring = answerer.add_ring("alice", QStringLiteral("unix"));
        // An id and not a pointer: it can still be used as an address for messages after the
        // pop-up has been deleted.
        TargetId popup_id = 0;
        InsideLoop inside;
        inside.at_start([&] {
            RingDialog* popup = WidgetsRingPresenter::popup_of(ring);
            // Read during the run, because there is no pop-up to ask afterwards.
            popup_id = popup->target_id();
            button(popup, RingDialog::talk_id)->click();
        });
        QCOMPARE(run_modal_and_finish(presenter, answerer, ring), 1);
        // A late close message, posted when the answer has already ended the pop-up. The id no
        // longer leads to a live pop-up, so the message has to go nowhere.
        post_message(popup_id, WM_RING_CLOSE, 0, 0);
        QCoreApplication::processEvents();
        // Still the one answer from the click; the late message has added none.
        QCOMPARE(answerer.finished.size(), std::size_t{1});
        QCOMPARE(answerer.finished[0].outcome, RingOutcome::Accepted);
    }

    void modal_popups_nest_and_each_ends_on_its_own() {
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& first = answerer.add_ring("alice", QStringLiteral("one"));
        Ring& second = answerer.add_ring("bob", QStringLiteral("two"));
        // -1 is not a code that a run returns, so it would show that the inner run never took
        // place.
        int second_code = -1;
        InsideLoop outer;
        outer.at_start([&] {
            // A second call rings while the first pop-up runs: its pop-up
            // runs inside, on top; the first call goes away meanwhile.
            InsideLoop inner;
            // Queued for the second pop-up's loop, which starts only with the call below. The
            // inner object lives on this lambda's stack, and so stays alive until that run has
            // returned.
            inner.at_start([&] {
                RingDialog* inside = WidgetsRingPresenter::popup_of(second);
                QVERIFY(inside && inside->isVisible() && inside->modal());
                // The first pop-up's run is further down the stack: it can take note of the end
                // now, but it cannot return before the inner run does.
                answerer.withdraw(first);
                QCoreApplication::processEvents(); // the first pop-up takes its WM_RING_CLOSE
                // The second pop-up must still work after the first has been closed beneath it.
                button(WidgetsRingPresenter::popup_of(second), RingDialog::refuse_id)->click();
            });
            second_code = run_modal_and_finish(presenter, answerer, second);
        });
        // The outer run returns last and gives 3, Withdrawn, though its ring went long before; the
        // inner one has already given 0 for Refuse. So bob's is the only call finished.
        QCOMPARE(run_modal_and_finish(presenter, answerer, first), 3);
        QVERIFY(!outer.stuck);
        QCOMPARE(second_code, 0);
        QCOMPARE(answerer.finished.size(), std::size_t{1});
        QCOMPARE(answerer.finished[0].caller, QStringLiteral("bob@two"));
        QCOMPARE(answerer.finished[0].outcome, RingOutcome::Refused);
        QVERIFY(answerer.ringing().empty());
    }

    void a_ring_that_goes_after_its_answer_but_before_the_run_returns_is_left_alone() {
        // The first pop-up is answered while a second one runs inside it; its
        // ring times out before the inner run ends and lets the outer one return.
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& first = answerer.add_ring("alice", QStringLiteral("one"));
        Ring& second = answerer.add_ring("bob", QStringLiteral("two"));
        InsideLoop outer;
        outer.at_start([&] {
            InsideLoop inner;
            inner.at_start([&] {
                // This settles the first pop-up's answer as Talk, but its run cannot return yet,
                // because the second one's loop is still running on top of it.
                button(WidgetsRingPresenter::popup_of(first), RingDialog::talk_id)->click();
                // The ring goes in the gap between its answer and the return of its run.
                answerer.withdraw(first);
                // Ends the inner run, and with it the outer one becomes free to return.
                button(WidgetsRingPresenter::popup_of(second), RingDialog::ignore_id)->click();
            });
            QCOMPARE(run_modal_and_finish(presenter, answerer, second), 2);
        });
        // The result is 3, Withdrawn, and not the 1 of the Talk that was pressed: with 1,
        // run_modal_and_finish() would go on to finish a ring that has been freed.
        QCOMPARE(run_modal_and_finish(presenter, answerer, first), 3);
        QVERIFY(!outer.stuck);
        QCOMPARE(answerer.finished.size(), std::size_t{1});
        QCOMPARE(answerer.finished[0].caller, QStringLiteral("bob@two"));
        QCOMPARE(answerer.finished[0].outcome, RingOutcome::Ignored);
    }

    // A ring raises the icon window, but not over a window of the program
    // the user is in: the conversation's text stays in view while the
    // pop-up shows on top, and after it.
    void a_ring_raises_the_icon_window_only_from_behind_no_window_of_ours() {
        // Counts how often a widget is raised. Qt sends the widget itself a ZOrderChange event for
        // this, and the filter returns false so that the event still reaches it.
        struct RaiseCounter : QObject {
            int raised = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::ZOrderChange)
                    ++raised;
                return false;
            }
        } counter;
        // Declared before the presenter, which is given its address, so the window is still there
        // when the presenter is destroyed.
        QWidget icon;
        QWidget conversation;
        icon.show();
        conversation.show();
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, &icon);
        icon.installEventFilter(&counter);

        conversation.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&conversation));
        // Showing and activating windows may have raised the icon window already; only what
        // bring_to_front() does is to be counted.
        counter.raised = 0;
        presenter.bring_to_front();
        QCOMPARE(counter.raised, 0);
        // The conversation has not lost the keyboard either.
        QCOMPARE(QApplication::activeWindow(), &conversation);

        icon.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&icon));
        counter.raised = 0;
        presenter.bring_to_front();
        // At least one, since the number of events sent for one raise is not what matters here.
        QVERIFY(counter.raised >= 1);
    }

    void the_presenter_takes_its_popups_with_it() {
        FakeAnswerer answerer;
        // The fake is not given the presenter in this test, so it keeps no pointer to one that is
        // destroyed before it.
        Ring& ring = answerer.add_ring("alice", QStringLiteral("unix"));
        QPointer<RingDialog> popup;
        {
            // The block ends the presenter while the ring and the answerer live on, with the
            // pop-up still open.
            WidgetsRingPresenter presenter(answerer, nullptr);
            presenter.show_popup(ring);
            popup = WidgetsRingPresenter::popup_of(ring);
            QVERIFY(popup);
        }
        // Destroying the presenter deletes the pop-up at once; one left for later would go on
        // pointing at a presenter that is gone.
        QVERIFY(popup.isNull());
        // The ring outlives its pop-up here, so its link has to be cleared or it would point at a
        // deleted dialog.
        QCOMPARE(ring.dialog, nullptr);
        QVERIFY(answerer.finished.empty());
    }
};

QTEST_MAIN(TestRingDialog)
#include "test_ring_dialog.moc"

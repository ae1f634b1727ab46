// The widgets user interface: boxes show their text as plain text, have the
// buttons and icon of their style, map the pressed button to its answer,
// and the text question returns what was typed.
#include "platform/widgets/widgets_user_interface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace zk;

namespace {

// Runs act on the first modal dialog of type T once it is open (polled
// from the nested loop for at most about five seconds).
template <class T>
void when_modal_opens(QObject* context, std::function<void(T*)> act) {
    auto* timer = new QTimer(context);
    // Shared, because the count has to outlive this call and belongs to the lambda stored in the
    // connection.
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [timer, tries, act] {
        // A modal widget of another type does not match and counts as one more try.
        if (T* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before act runs: act may process events itself, and a live timer would then
            // call it a second time on the same dialog.
            timer->stop();
            // Deleted later because this code is running from the timer's own signal.
            timer->deleteLater();
            act(dialog);
        } else if (++*tries > 500) {
            // Never opened as expected: close whatever is modal so the test ends.
            timer->stop();
            timer->deleteLater();
            // With nothing modal open there is nothing to close, and act is simply never called;
            // the caller's checks then see the defaults.
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    // Returns at once, so a test must call this before the call that blocks on the dialog.
    timer->start();
}

// What a box looked like, copied while it was open, since the box need not exist once
// message_box() has returned. A box that was never seen leaves the button set empty, which matches
// no row of the button table even where NoIcon is the icon expected.
struct SeenBox {
    QString title, label_text;
    Qt::TextFormat label_format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool on_top = false;
    Qt::WindowModality modality = Qt::NonModal;
};

} // namespace

// The calls under test block until their dialog is answered, so each test first arms
// when_modal_opens() and then makes the call. The lambda runs in the dialog's nested event loop,
// copies what it needs into locals of the test and answers the dialog; the checks follow once the
// call is back. A lambda that leaves the dialog open needs something else to end it, as in the
// timer test. The test object is the context of the watching timers, so it outlives each of them.
class TestWidgetsUserInterface : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_box_shows_markup_as_plain_text() {
        WidgetsUserInterface ui;
        SeenBox seen;
        when_modal_opens<QMessageBox>(this, [&](QMessageBox* box) {
            seen.title = box->windowTitle();
            // The name Qt itself gives to the text label inside a message box. If it is not found,
            // the text stays empty and the comparison below fails.
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label) {
                seen.label_text = label->text();
                seen.label_format = label->textFormat();
            }
            box->button(QMessageBox::Ok)->click();
        });
        const int answer = ui.message_box(QStringLiteral("<b>x</b> & <i>y</i>"),
                                          QStringLiteral("Zandrik"), MB_OK, nullptr);
        QCOMPARE(answer, IDOK);
        QCOMPARE(seen.title, QStringLiteral("Zandrik"));
        QCOMPARE(seen.label_text, QStringLiteral("<b>x</b> & <i>y</i>"));
        // Needed beside the text: a label returns its source string whether it draws the markup or
        // not, so only the format tells the two apart.
        QCOMPARE(seen.label_format, Qt::PlainText);
    }

    // A command to copy (a line indented by four blanks, a long path in it)
    // is not broken: the box is as wide as that line; a short one leaves
    // the box to wrap its long lines as ever, none cut off.
    void a_command_line_in_a_box_is_not_broken_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("a long path") << QStringLiteral(
            "    setcap cap_net_bind_service=+ep /home/someone/a-rather-long-folder-name/"
            "another-folder-level/build-tree/zndrk32");
        QTest::newRow("a short command") << QStringLiteral("    ss -ulpn 'sport = :518'");
    }
    void a_command_line_in_a_box_is_not_broken() {
        QFETCH(QString, command);
        WidgetsUserInterface ui;
        // Starting values that fail: if the label is not found, the command's width stays 0 and
        // the first check below reports it.
        int label_width = -1;
        int command_width = 0;
        bool cut = true;
        when_modal_opens<QMessageBox>(this, [&](QMessageBox* box) {
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label) {
                // Read while the box is open, when the layout has given the label its real width.
                label_width = label->width();
                // Measured in the label's own font and with the four leading blanks, so it is the
                // width the whole line needs.
                command_width = QFontMetrics(label->font()).horizontalAdvance(command);
                // A wrapping label puts long lines on further rows and is not cut. One that does
                // not wrap loses text as soon as it is narrower than its size hint.
                cut = !label->wordWrap() && label->width() < label->sizeHint().width();
            }
            box->button(QMessageBox::Ok)->click();
        });
        // The text mixes a long sentence, which may wrap, with a last line that may not, so the
        // box cannot simply choose one treatment by the length of the text.
        ui.message_box(QStringLiteral("Some other process seems to have already bound the NTALK "
                                      "socket - this usually means you have some other talk "
                                      "program already running.\n\nRun:\n") +
                           command,
                       QStringLiteral("Zandrik"), MB_OK, nullptr);
        QVERIFY(command_width > 0);
        // Wide enough for the command means that wrapping, if it is on, has no reason to break
        // that line.
        QVERIFY2(label_width >= command_width,
                 qPrintable(QStringLiteral("%1 < %2").arg(label_width).arg(command_width)));
        QVERIFY(!cut);
    }

    void buttons_map_to_answers_data() {
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<int>("press"); // a StandardButton, or 0 for Escape
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        // Plain ints, so that ok | cancel is an int like its column; joining the enum values
        // themselves would give a flags type.
        const int ok = QMessageBox::Ok, cancel = QMessageBox::Cancel;
        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        QTest::newRow("OK") << (MB_OK | MB_ICONWARNING) << ok << IDOK << ok
                            << int(QMessageBox::Warning);
        // With OK as the only button, Escape has to give IDOK: there is no other answer to return.
        QTest::newRow("OK, Escape") << (MB_OK | MB_ICONINFORMATION) << 0 << IDOK << ok
                                    << int(QMessageBox::Information);
        QTest::newRow("OK/Cancel, OK") << (MB_OKCANCEL | MB_ICONQUESTION) << ok << IDOK
                                       << (ok | cancel) << int(QMessageBox::Question);
        // A style without icon bits must give a box without an icon, not a default one.
        QTest::newRow("OK/Cancel, Cancel") << MB_OKCANCEL << cancel << IDCANCEL << (ok | cancel)
                                           << int(QMessageBox::NoIcon);
        QTest::newRow("OK/Cancel, Escape") << MB_OKCANCEL << 0 << IDCANCEL << (ok | cancel)
                                           << int(QMessageBox::NoIcon);
        QTest::newRow("Yes/No, Yes") << (MB_YESNO | MB_ICONWARNING) << yes << IDYES << (yes | no)
                                     << int(QMessageBox::Warning);
        QTest::newRow("Yes/No, No") << (MB_YESNO | MB_ICONERROR) << no << IDNO << (yes | no)
                                    << int(QMessageBox::Critical);
        // This box has no Cancel, so Escape must count as No. Qt ignores the key in a box without
        // an escape button, and the call would go on waiting.
        QTest::newRow("Yes/No, Escape") << (MB_YESNO | MB_ICONERROR) << 0 << IDNO << (yes | no)
                                        << int(QMessageBox::Critical);
    }
    void buttons_map_to_answers() {
        QFETCH(unsigned, style);
        QFETCH(int, press);
        QFETCH(int, answer);
        QFETCH(int, buttons);
        QFETCH(int, icon);
        WidgetsUserInterface ui;
        SeenBox seen;
        when_modal_opens<QMessageBox>(this, [&](QMessageBox* box) {
            seen.buttons = box->standardButtons();
            seen.icon = box->icon();
            // Zero can stand for Escape because no real standard button has that value.
            if (press == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(press))->click();
        });
        QCOMPARE(ui.message_box(QStringLiteral("text"), QStringLiteral("caption"), style, nullptr),
                 answer);
        // Compares the whole set, so an extra button fails as much as a missing one.
        QCOMPARE(int(seen.buttons), buttons);
        QCOMPARE(int(seen.icon), icon);
    }

    // In the three-way questions every choice has a key: Alt and its letter
    // (or Return for the default, Escape for Cancel).
    void each_choice_of_a_three_way_question_has_a_key_data() {
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        // These boxes answer with the Yes/No numbers: saving is IDYES, going on without saving is
        // IDNO, and IDCANCEL is left for backing out.
        QTest::newRow("Save") << unsigned(MB_SAVEDISCARDCANCEL) << int(Qt::Key_S) << IDYES;
        QTest::newRow("Discard") << unsigned(MB_SAVEDISCARDCANCEL) << int(Qt::Key_D) << IDNO;
        QTest::newRow("Save conversation, Return") << unsigned(MB_SAVEDISCARDCANCEL)
                                                   << int(Qt::Key_Return) << IDYES;
        QTest::newRow("Save conversation, Escape") << unsigned(MB_SAVEDISCARDCANCEL)
                                                   << int(Qt::Key_Escape) << IDCANCEL;
        // The same three answers under other labels: Save All is IDYES and Close is IDNO, reached
        // with Alt+A and Alt+L.
        QTest::newRow("Save All") << unsigned(MB_SAVEALLCLOSECANCEL) << int(Qt::Key_A) << IDYES;
        QTest::newRow("Close") << unsigned(MB_SAVEALLCLOSECANCEL) << int(Qt::Key_L) << IDNO;
        QTest::newRow("closing, Escape") << unsigned(MB_SAVEALLCLOSECANCEL)
                                         << int(Qt::Key_Escape) << IDCANCEL;
    }
    void each_choice_of_a_three_way_question_has_a_key() {
        QFETCH(unsigned, style);
        QFETCH(int, key);
        QFETCH(int, answer);
        WidgetsUserInterface ui;
        when_modal_opens<QMessageBox>(this, [&](QMessageBox* box) {
            // Shortcuts are matched only in the active window, so a key sent too early would be
            // lost.
            QVERIFY(QTest::qWaitForWindowActive(box));
            // Letters go with Alt, so Key_S arrives as Alt+S; Return and Escape go alone.
            const bool plain = key == Qt::Key_Return || key == Qt::Key_Escape;
            // Through the window, as the window system delivers keys, so
            // the buttons' shortcuts see them.
            QTest::keyClick(box->windowHandle(), Qt::Key(key), plain ? Qt::NoModifier : Qt::AltModifier);
            // A button's key clicks it a moment later, as it shows the press.
            const QPointer<QMessageBox> alive(box);
            // Waiting processes events, which lets the delayed click happen. A box that is hidden
            // or already deleted counts as answered. After two seconds without effect the box is
            // closed, so a dead Alt+S shows up as IDCANCEL where IDYES was expected, and the test
            // does not hang.
            if (!QTest::qWaitFor([&] { return !alive || !alive->isVisible(); }, 2000))
                box->close(); // the key did nothing: the answer is Cancel's
        });
        QCOMPARE(ui.message_box(QStringLiteral("Save conversation?"), QStringLiteral("caption"),
                                style, nullptr),
                 answer);
    }

    void a_system_modal_box_stays_on_top() {
        WidgetsUserInterface ui;
        SeenBox seen;
        when_modal_opens<QMessageBox>(this, [&](QMessageBox* box) {
            // Qt has no modality beyond the application, so the system-modal style shows as this
            // window flag on top of application modality.
            seen.on_top = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            seen.modality = box->windowModality();
            box->button(QMessageBox::Ok)->click();
        });
        ui.message_box(QStringLiteral("text"), QStringLiteral("Zandrik: aborting"),
                       MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL, nullptr);
        QVERIFY(seen.on_top);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
    }

    // A box that belongs to a window blocks that window alone: another
    // window keeps taking keys while it is open.
    void a_box_of_a_window_blocks_only_that_window() {
        WidgetsUserInterface ui;
        QWidget owner;
        QLineEdit other;
        owner.show();
        other.show();
        // Both windows must really be on the screen: the keys below go through the native window
        // of the second one.
        QVERIFY(QTest::qWaitForWindowExposed(&owner) && QTest::qWaitForWindowExposed(&other));
        SeenBox seen;
        QWidget* parent = nullptr;
        when_modal_opens<QMessageBox>(this, [&](QMessageBox* box) {
            seen.modality = box->windowModality();
            parent = box->parentWidget();
            // As the window system delivers keys: a blocked window drops them.
            QTest::keyClick(other.windowHandle(), 'h');
            // Sent while the box is still open; after the click the other window would take keys
            // in any case.
            QTest::keyClick(other.windowHandle(), 'i');
            box->button(QMessageBox::Ok)->click();
        });
        QLineEdit* child = new QLineEdit(&owner); // the owner is its window
        // The owner passed is a child widget, yet the box must belong to the top-level window
        // around it, as modality works on whole windows.
        ui.message_box(QStringLiteral("text"), QStringLiteral("Zandrik"), MB_OK, child);
        QCOMPARE(seen.modality, Qt::WindowModal);
        QCOMPARE(parent, &owner);
        // Both letters arrived, so the window that does not own the box was not blocked.
        QCOMPARE(other.text(), QStringLiteral("hi"));

        // Without an owner a box is modal to the whole program.
        other.clear();
        // Armed again because a watcher stops after its first dialog. The field was cleared first,
        // or the earlier letters would still be in it.
        when_modal_opens<QMessageBox>(this, [&](QMessageBox* box) {
            seen.modality = box->windowModality();
            QTest::keyClick(other.windowHandle(), 'h');
            QTest::keyClick(other.windowHandle(), 'i');
            box->button(QMessageBox::Ok)->click();
        });
        ui.message_box(QStringLiteral("text"), QStringLiteral("Zandrik"), MB_OK, nullptr);
        // The value left from the first box was WindowModal, so a stale one cannot pass here.
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        // Equal to an empty field, since QString treats null and empty as the same in comparisons:
        // neither letter got through.
        QCOMPARE(other.text(), QString());
    }

    void timers_run_while_a_box_is_open() {
        WidgetsUserInterface ui;
        bool fired_inside = false;
        // Turns null when the box is destroyed, so a timer that fires only after the box has gone
        // leaves fired_inside false.
        QPointer<QMessageBox> open_box;
        // Only notes the box and leaves it open; the timer below is what ends the call.
        when_modal_opens<QMessageBox>(this, [&](QMessageBox* box) { open_box = box; });
        // The watcher polls every 10 ms, so 50 ms leaves it a few turns to note the box before
        // this one presses OK.
        QTimer::singleShot(50, this, [&] {
            fired_inside = !open_box.isNull();
            if (open_box)
                open_box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(ui.message_box(QStringLiteral("wait"), QStringLiteral("Zandrik"), MB_OK, nullptr),
                 IDOK);
        QVERIFY(fired_inside);
    }

    void the_question_returns_the_text_or_nothing_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("typed and OK") << true;
        QTest::newRow("cancelled") << false;
    }
    void the_question_returns_the_text_or_nothing() {
        QFETCH(bool, accept);
        WidgetsUserInterface ui;
        QString initial_seen;
        Qt::TextFormat label_format = Qt::AutoText;
        when_modal_opens<QInputDialog>(this, [&](QInputDialog* dialog) {
            // Read before setTextValue() below replaces it.
            initial_seen = dialog->textValue();
            if (const auto* label = dialog->findChild<QLabel*>())
                label_format = label->textFormat();
            // Set in both rows, so the cancelled one shows that text already typed is dropped.
            dialog->setTextValue(QStringLiteral("kim"));
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        // An optional keeps a cancelled question apart from an empty text that was accepted.
        const std::optional<QString> answer =
            ui.ask_text(QStringLiteral("Local usernames"), QStringLiteral("<b>Name</b>:"),
                        QStringLiteral("start"));
        QCOMPARE(initial_seen, QStringLiteral("start"));
        QCOMPARE(label_format, Qt::PlainText);
        if (accept)
            QCOMPARE(answer, std::optional<QString>(QStringLiteral("kim")));
        else
            QCOMPARE(answer, std::nullopt);
    }
};

QTEST_MAIN(TestWidgetsUserInterface)
#include "test_widgets_user_interface.moc"

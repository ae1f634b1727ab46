// The talk window on the offscreen platform: the pane layout in both
// orientations, the commands' enable rules, the AutoWrap dialog, the
// window rectangle it remembers, the hotlist command and the window list.
#include "session/widgets/talk_window.h"

#include "config/hot_list.h"
#include "config/settings.h"
#include "testing/message_box_recorder.h"
#include "platform/profile_file.h"
#include "platform/widgets/elided_label.h"
#include "testing/scripted_resolver.h"
#include "testing/virtual_clock.h"
#include "config/system_palette.h"
#include "session/widgets/talk_edit.h"
#include "session/widgets/window_style_dialog.h"
#include "session/widgets/wrap_size_dialog.h"
#include "support/modal_dialogs.h"
#include "support/talk_window_lab.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <arpa/inet.h>

using namespace zk;

namespace {

QString stored(const QString& key) {
    return get_profile_string(settings_section, key, QStringLiteral("<absent>"), 200, ini_file);
}

// Answers the next modal dialog: types text into its column field and presses a button.
void answer_wrap_dialog(const QString& text, int button_id) {
    QTimer::singleShot(0, [text, button_id] {
        auto* dialog = qobject_cast<WrapSizeDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Set Wrap Size"));
        dialog->field()->setText(text);
        dialog->findChild<QPushButton*>(QString::number(button_id))->click();
    });
}

} // namespace

class TestTalkWindow : public QObject, public zk::test::TalkWindowLab {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        make_lab();
        settings.talk_window_rect = {100, 80, 740, 560};
    }
    void cleanup() {
        end_lab();
    }

    void layout_data() {
        QTest::addColumn<bool>("side_by_side");
        QTest::newRow("up/down") << false;
        QTest::newRow("side/side") << true;
    }
    // The local pane on top or on the left, one pixel between the panes.
    void layout() {
        QFETCH(bool, side_by_side);
        settings.side_by_side = side_by_side;
        auto* window = open_window(bob_call());
        for (QSize size : {QSize(640, 480), QSize(501, 333)}) {
            window->resize(size);
            QCoreApplication::processEvents();
            const QWidget* area = window->centralWidget();
            const int cx = area->width();
            const int h = area->height();
            QVERIFY(h > 0);
            if (side_by_side) {
                QCOMPARE(window->myedit()->geometry(), QRect(0, 0, cx / 2 - 1, h));
                QCOMPARE(window->hisedit()->geometry(), QRect(cx / 2, 0, cx - cx / 2, h));
            } else {
                QCOMPARE(window->myedit()->geometry(), QRect(0, 0, cx, h / 2 - 1));
                QCOMPARE(window->hisedit()->geometry(), QRect(0, h / 2, cx, h - h / 2));
            }
        }
        window->set_side_by_side(!side_by_side);
        const int cx = window->centralWidget()->width();
        if (side_by_side)
            QCOMPARE(window->myedit()->width(), cx);
        else
            QCOMPARE(window->myedit()->width(), cx / 2 - 1);
    }

    // The window opens where settings say, is titled for its party, and
    // shows the auto-wrap column.
    void construction() {
        settings.auto_wrap_col = 75;
        auto* window = open_window(bob_call());
        QCOMPARE(window->windowTitle(), QStringLiteral("Talk with bob@unixhost"));
        QCOMPARE(window->geometry(), QRect(100, 80, 640, 480));
        QCOMPARE(window->wrap_pane_text(), QStringLiteral("Remote Auto-Wrap: 75 cols"));
        QCOMPARE(window->myedit()->wrap_col(), 75);
        QVERIFY(!window->connected_indicator());
        QCOMPARE(window->myedit()->objectName(), QStringLiteral("202"));
        QCOMPARE(window->hisedit()->objectName(), QStringLiteral("201"));

        TalkCall answering = bob_call();
        answering.host.clear();
        answering.remote_address = htonl(0x7F000005); // its requests stay on loopback
        answering.initiator = false;
        auto* second = open_window(answering);
        QCOMPARE(second->windowTitle(), QStringLiteral("Talk with bob@127.0.0.5"));
        QCOMPARE(talk_windows, (std::vector<TalkWindow*>{window, second}));
    }

    // A window waits for its call to ring before it is mapped (mapping and
    // the first paint would hold the set-up's requests up), but never longer
    // than a tenth of a second: this call's host name never resolves.
    void a_window_whose_call_does_not_ring_appears_at_its_time() {
        VirtualClock clock;
        settings.side_by_side = false;
        auto* window = new TalkWindow(bob_call());
        auto* later = new TalkWindow(bob_call());
        clock.advance(99);
        QVERIFY(!window->isVisible());
        QVERIFY(!later->isVisible());
        // A window opened meanwhile cascades from the one not shown yet.
        QCOMPARE(later->geometry().topLeft() - window->geometry().topLeft(),
                 QPoint(1, 1) * (later->geometry().y() - window->geometry().y()));
        QVERIFY(later->geometry().y() > window->geometry().y());
        clock.advance(1);
        QVERIFY(window->isVisible());
        QVERIFY(later->isVisible());
        QCOMPARE(window->status_text(), QStringLiteral("Resolving hostname..."));
        // Laid out as any window.
        const QSize panes = window->centralWidget()->size();
        QCOMPARE(window->myedit()->geometry(), QRect(0, 0, panes.width(), panes.height() / 2 - 1));
    }

    // A set-up that stops on an error has nothing more to send: its window
    // shows at once.
    void a_set_up_that_stops_shows_its_window_at_once() {
        VirtualClock clock;
        dns->fail("nohost", WSAHOST_NOT_FOUND);
        TalkCall call = bob_call();
        call.host = QStringLiteral("nohost");
        auto* window = new TalkWindow(call);
        VirtualClock::process_events();
        QVERIFY(window->isVisible());
        QVERIFY(window->status_text().startsWith(QStringLiteral("Couldn't resolve hostname!")));
        QCOMPARE(clock.monotonic_ms(), 0);
    }

    // A caller's name and host come from the network: what would reorder or
    // hide part of the title shows as an escape.
    void the_title_shows_names_literally() {
        TalkCall answering = bob_call();
        answering.remote_user = QStringLiteral("ev\u202Eil");
        answering.host = QStringLiteral("a[*]b\nc");
        answering.remote_address = htonl(0x7F000005);
        answering.initiator = false;
        auto* window = open_window(answering);
        QVERIFY(window->windowHandle());
        QCOMPARE(window->windowHandle()->title(), QStringLiteral("Talk with ev\\u202Eil@a[*]b\\nc"));
    }

    // The menus as the user sees them, with their accelerators.
    void menus() {
        settings.auto_hotlist = false;
        auto* window = open_window(bob_call());
        QStringList titles;
        for (QAction* menu : window->menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                                      QStringLiteral("&Configure"), QStringLiteral("&Help")}));
        QCOMPARE(window->command_action(TalkWindow::ID_COPY)->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_C),
                                      QKeySequence(Qt::CTRL | Qt::Key_Insert)}));
        QCOMPARE(window->command_action(TalkWindow::ID_PASTE)->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_V),
                                      QKeySequence(Qt::SHIFT | Qt::Key_Insert)}));
        QCOMPARE(window->command_action(TalkWindow::ID_CLOSE_CONNECTION)->statusTip(),
                 QStringLiteral("Close the connection"));
        QVERIFY(window->command_action(TalkWindow::ID_ADD_TO_HOTLIST));
    }

    // Before any conversation: Try again, Close connection and Paste are off.
    void enable_rules_before_connecting() {
        auto* window = open_window(bob_call());
        QGuiApplication::clipboard()->setText(QStringLiteral("something"));
        window->update_commands();
        QVERIFY(!window->command_action(TalkWindow::ID_TRY_AGAIN)->isEnabled());
        QVERIFY(!window->command_action(TalkWindow::ID_CLOSE_CONNECTION)->isEnabled());
        QVERIFY(!window->command_action(TalkWindow::ID_PASTE)->isEnabled());
        QVERIFY(window->command_action(TalkWindow::ID_AUTOWRAP)->isEnabled());
    }

    // Copy follows the focused pane's selection, and copies from that pane.
    void copy_from_the_focused_pane() {
        auto* window = open_window(bob_call());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->show_received("text from the peer", 18);
        window->myedit()->setFocus();
        QVERIFY(!window->command_action(TalkWindow::ID_COPY)->isEnabled());
        window->hisedit()->setFocus();
        QVERIFY(!window->command_action(TalkWindow::ID_COPY)->isEnabled());
        QTest::keyClick(window->hisedit(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(window->command_action(TalkWindow::ID_COPY)->isEnabled());
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(window->hisedit(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("text from the peer"));
        window->menuBar()->setFocus();
        QVERIFY(!window->command_action(TalkWindow::ID_COPY)->isEnabled());
    }

    // The CONNECTED pane shows while the conversation runs, blank before and after.
    void connected_pane() {
        auto* window = open_window(bob_call());
        QVERIFY(!window->connected_indicator());
        window->set_connected(true);
        QVERIFY(window->connected_indicator());
        QVERIFY(!window->myedit()->isReadOnly());
        window->set_connected(false);
        QVERIFY(!window->connected_indicator());
        QVERIFY(window->myedit()->isReadOnly());
    }

    // The peer's edit characters apply to what it sends next.
    void peer_text_into_hisedit() {
        auto* window = open_window(bob_call());
        window->set_peer_edit_chars(0x7F, 0x15, 0x17);
        window->show_received("ab\x7F" "c\xC3", 5);
        window->show_received("\xA9", 1);
        window->hisedit()->flush_received();
        QCOMPARE(window->hisedit()->toPlainText(), QString::fromUtf8("acé"));
        QCOMPARE(window->myedit()->toPlainText(), QString());
    }

    void autowrap_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("pane");
        QTest::newRow("72") << QStringLiteral("72") << WrapSizeDialog::ok_id << 72
                            << QStringLiteral("Remote Auto-Wrap: 72 cols");
        QTest::newRow("0") << QStringLiteral("0") << WrapSizeDialog::ok_id << 0
                           << QStringLiteral("Remote Auto-Wrap: OFF");
        QTest::newRow("no number") << QStringLiteral("x12") << WrapSizeDialog::ok_id << 0
                                   << QStringLiteral("Remote Auto-Wrap: OFF");
        QTest::newRow("leading number") << QStringLiteral("40 columns") << WrapSizeDialog::ok_id << 40
                                        << QStringLiteral("Remote Auto-Wrap: 40 cols");
        QTest::newRow("cancel") << QStringLiteral("12") << WrapSizeDialog::cancel_id << 75
                                << QStringLiteral("Remote Auto-Wrap: 75 cols");
    }
    // The column belongs to the window: nothing is written to the settings file.
    void autowrap() {
        QFETCH(QString, typed);
        QFETCH(int, button);
        QFETCH(int, columns);
        QFETCH(QString, pane);
        settings.auto_wrap_col = 75;
        auto* window = open_window(bob_call());
        const QByteArray before = QFile(ini_file).exists() ? QFile(ini_file).readAll() : QByteArray();
        answer_wrap_dialog(typed, button);
        window->run_command(TalkWindow::ID_AUTOWRAP);
        QCOMPARE(window->remote_wrap_col(), columns);
        QCOMPARE(window->myedit()->wrap_col(), columns);
        QCOMPARE(window->wrap_pane_text(), pane);
        QCOMPARE(stored(QStringLiteral("auto_wrap_col")), QStringLiteral("<absent>"));
        QCOMPARE(settings.auto_wrap_col, 75);
    }

    // A Zandrik peer turns the wrap off and says so.
    void zandrik_peer_wrap_pane() {
        auto* window = open_window(bob_call());
        window->set_remote_wrap_col(0);
        window->set_wrap_pane(QStringLiteral("Remote Auto-Wrap: OFF (Zandrik detected)"));
        QCOMPARE(window->wrap_pane_text(), QStringLiteral("Remote Auto-Wrap: OFF (Zandrik detected)"));
        QCOMPARE(window->myedit()->wrap_col(), 0);
    }

    // Every resize and move is remembered (in memory and in the file), and
    // the next window opens there; a minimised window remembers nothing.
    // A stored rectangle past the screen's edge (a larger screen before)
    // opens the window fully on this one, as large as it fits.
    void a_rectangle_off_the_screen_opens_on_it_data() {
        QTest::addColumn<QRect>("stored");
        QTest::newRow("past the bottom right") << QRect(700, 650, 640, 480);
        QTest::newRow("above and left") << QRect(-300, -200, 640, 480);
        QTest::newRow("larger than the screen") << QRect(0, 0, 3000, 2000);
    }
    void a_rectangle_off_the_screen_opens_on_it() {
        QFETCH(QRect, stored);
        settings.talk_window_rect = {stored.left(), stored.top(), stored.left() + stored.width(),
                                     stored.top() + stored.height()};
        auto* window = open_window(bob_call());
        const QRect available = window->screen()->availableGeometry();
        QVERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())));
        if (stored.width() < available.width())
            QCOMPARE(window->geometry().size(), stored.size());
    }

    void rectangle_is_remembered() {
        auto* window = open_window(bob_call());
        window->resize(500, 300);
        QCoreApplication::processEvents();
        WindowRect expected{100, 80, 600, 380};
        QCOMPARE(settings.talk_window_rect, expected);
        QCOMPARE(stored(QStringLiteral("win_right")), QStringLiteral("600"));
        QCOMPARE(stored(QStringLiteral("win_bottom")), QStringLiteral("380"));
        window->move(150, 90);
        QCoreApplication::processEvents();
        QCOMPARE(settings.talk_window_rect.left, window->geometry().x());
        QCOMPARE(stored(QStringLiteral("win_left")), QString::number(window->geometry().x()));
        const WindowRect moved = settings.talk_window_rect;

        // The next window takes the size; it cascades from this one, still open.
        auto* next = open_window(bob_call());
        QCOMPARE(next->geometry().size(), QSize(500, 300));
        QVERIFY(next->geometry().x() > moved.left && next->geometry().y() > moved.top);

        window->showMinimized();
        QCoreApplication::processEvents();
        const QByteArray file_before = [] {
            QFile f(ini_file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        if (window->isMinimized()) {
            window->resize(320, 200);
            window->move(10, 10);
            QCoreApplication::processEvents();
            QCOMPARE(settings.talk_window_rect, moved);
            QFile f(ini_file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), file_before);
        }
        window->showNormal();
        QCoreApplication::processEvents();
        QVERIFY(!window->isMinimized());
    }

    void add_to_hotlist_data() {
        QTest::addColumn<bool>("update_hotlist");
        QTest::newRow("move last used to top") << true;
        QTest::newRow("append") << false;
    }
    // "Add remote user to hotlist" adds user@host with the window's terminal.
    void add_to_hotlist() {
        QFETCH(bool, update_hotlist);
        settings.auto_hotlist = false;
        settings.update_hotlist = update_hotlist;
        zk::hotlist.append(std::make_unique<ListEntry>(QStringLiteral("carol@elsewhere")));
        TalkCall call = bob_call();
        call.tty = QStringLiteral("ttyp1");
        auto* window = open_window(call);
        // While the host is being looked up nothing is added.
        QVERIFY(window->session().resolving());
        window->run_command(TalkWindow::ID_ADD_TO_HOTLIST);
        QCOMPARE(zk::hotlist.count(), 1);
        QCOMPARE(stored(QStringLiteral("default_addrs")), QStringLiteral("<absent>"));
        // The look-up answers (on loopback, where the daemon scan goes).
        HostEntry entry;
        entry.name = "unixhost";
        entry.addresses = {htonl(0x7F000009)};
        QCOMPARE(dns->pending().size(), std::size_t(1));
        QVERIFY(dns->complete(dns->pending().front(), entry));
        QVERIFY(test::pump_until([&] { return !window->session().resolving(); }));
        window->run_command(TalkWindow::ID_ADD_TO_HOTLIST);
        QCOMPARE(zk::hotlist.count(), 2);
        const int index = update_hotlist ? 0 : 1;
        QCOMPARE(zk::hotlist.at(index).name, QStringLiteral("bob@unixhost"));
        QCOMPARE(zk::hotlist.at(index).ttys.value(0), QStringLiteral("ttyp1"));
        QVERIFY(stored(QStringLiteral("default_addrs")).contains(QStringLiteral("bob@unixhost;F:")));
        window->run_command(TalkWindow::ID_ADD_TO_HOTLIST);
        QCOMPARE(zk::hotlist.count(), 2);
    }

    // With auto-hotlist on the File menu has no such item.
    void no_hotlist_item_with_auto_hotlist() {
        settings.auto_hotlist = true;
        auto* window = open_window(bob_call());
        QVERIFY(!window->command_action(TalkWindow::ID_ADD_TO_HOTLIST));
        QStringList items;
        for (QAction* action : window->menuBar()->actions().at(0)->menu()->actions())
            items << action->text();
        QVERIFY(!items.contains(QStringLiteral("&Add remote user to hotlist")));
        // Try again, Close connection, then (an addition) Save conversation between separators, Exit.
        QCOMPARE(items, (QStringList{QStringLiteral("&Try again\tCtrl+T"),
                                     QStringLiteral("&Close connection\tCtrl+Q"), QString(),
                                     QStringLiteral("&Save conversation..."), QString(),
                                     QStringLiteral("E&xit")}));
    }

    // Exit closes only its own window; the list keeps the others in order.
    void exit_closes_only_this_window() {
        auto* first = open_window(bob_call());
        auto* second = open_window(bob_call());
        auto* third = open_window(bob_call());
        QPointer<TalkWindow> gone(second);
        second->run_command(TalkWindow::ID_EXIT);
        QCOMPARE(talk_windows, (std::vector<TalkWindow*>{first, third}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
        first->post_close();
        QVERIFY(test::pump_until([] { return talk_windows.size() == 1; }));
        QCOMPARE(talk_windows.front(), third);
    }

    // "&Window Style" edits this window's style: "&Apply" gives it the
    // dialog's choices and leaves the defaults alone; "Set &Defaults" makes
    // them the defaults as well; "&Cancel" changes nothing.
    void window_style_applies_to_this_window() {
        auto* window = open_window(bob_call());
        window->resize(640, 480);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const Settings defaults = settings;
        auto restyle = [](int closing_button) {
            test::when_modal([closing_button](QWidget* modal) {
                auto* dialog = qobject_cast<WindowStyleDialog*>(modal);
                QVERIFY(dialog);
                QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("102"))->isEnabled());
                dialog->findChild<QPushButton*>(QStringLiteral("115"))->click();
                dialog->findChild<QPushButton*>(QStringLiteral("114"))->click();
                // Local text green (entry 2), local background cream (entry 10).
                test::press(dialog, dialog->palette_cell(2).center());
                test::send_mouse(dialog, QEvent::MouseButtonPress, dialog->palette_cell(10).center(),
                                 Qt::RightButton, Qt::RightButton);
                dialog->findChild<QPushButton*>(QString::number(closing_button))->click();
            });
        };
        restyle(WindowStyleDialog::cancel_id);
        window->run_command(TalkWindow::ID_WINDOW_STYLE);
        QVERIFY(!window->side_by_side());
        QCOMPARE(window->my_text_color(), defaults.my_text_color);

        restyle(WindowStyleDialog::apply_id);
        window->run_command(TalkWindow::ID_WINDOW_STYLE);
        QVERIFY(window->side_by_side());
        QCOMPARE(window->my_text_color(), palette_index(2));
        QCOMPARE(window->my_back_color(), palette_index(10));
        QCOMPARE(window->their_back_color(), defaults.their_back_color);
        QCOMPARE(window->myedit()->palette().color(QPalette::Text), QColor(0, 128, 0));
        QCOMPARE(window->myedit()->palette().color(QPalette::Base), QColor(255, 251, 240));
        const QRect area = window->centralWidget()->rect();
        QCOMPARE(window->myedit()->geometry(), QRect(0, 0, area.width() / 2 - 1, area.height()));
        QCOMPARE(settings.my_text_color, defaults.my_text_color);
        QVERIFY(!settings.side_by_side);
        QCOMPARE(stored(QStringLiteral("my_text_color")), QStringLiteral("<absent>"));
        QCOMPARE(stored(QStringLiteral("orientation")), QStringLiteral("<absent>"));

        // Set Defaults: back to one above the other, now the default as well.
        restyle(WindowStyleDialog::defaults_id);
        window->run_command(TalkWindow::ID_WINDOW_STYLE);
        QVERIFY(!window->side_by_side());
        QCOMPARE(settings.my_text_color, palette_index(2));
        QCOMPARE(stored(QStringLiteral("my_text_color")), QStringLiteral("16777218"));
        QCOMPARE(stored(QStringLiteral("orientation")), QStringLiteral("up/down"));
        QVERIFY(boxes->boxes.empty());
    }

    // A highlighted menu item's prompt takes the message pane; the status
    // text comes back when the menu closes.
    void menu_prompts_in_the_message_pane() {
        auto* window = open_window(bob_call());
        window->show_status(QStringLiteral("Scanning for remote talk daemon..."));
        const std::pair<unsigned, const char*> prompts[] = {
            {TalkWindow::ID_CLOSE_CONNECTION, "Close the connection"},
            {TalkWindow::ID_EXIT, "Close this talk window"},
            {TalkWindow::ID_WINDOW_STYLE, "Configure window layout, colors, and fonts"},
            {TalkWindow::ID_COPY, "Copy selected text to the clipboard"},
            {TalkWindow::ID_PASTE, "Paste clipboard text to the talk connection"},
            {TalkWindow::ID_AUTOWRAP, "Configure remote line length"},
            {TalkWindow::ID_TRY_AGAIN, "Re-initiate a talk request"},
        };
        for (const auto& [command, prompt] : prompts) {
            window->command_action(command)->showStatusText(window);
            QCOMPARE(window->message_pane_text(), QLatin1String(prompt));
        }
        QStatusTipEvent leave{QString()};
        QCoreApplication::sendEvent(window, &leave);
        QCOMPARE(window->message_pane_text(), QStringLiteral("Scanning for remote talk daemon..."));
    }

    // A prompt longer than the message pane (the Window Style one at 640
    // pixels) has the whole bar while it shows; the indicators come back.
    void a_menu_prompt_has_the_whole_status_bar() {
        auto* window = open_window(bob_call());
        QCOMPARE(window->width(), 640);
        const QString prompt = QStringLiteral("Configure window layout, colors, and fonts");
        window->command_action(TalkWindow::ID_WINDOW_STYLE)->showStatusText(window);
        QCOMPARE(window->message_pane_text(), prompt);
        QList<QLabel*> indicators;
        for (QLabel* label : window->statusBar()->findChildren<QLabel*>())
            if (label->text() == window->wrap_pane_text() || label->frameShape() == QFrame::Panel)
                indicators.append(label);
        QCOMPARE(indicators.size(), 2);
        for (QLabel* label : indicators)
            QVERIFY(label->isHidden());
        QStatusTipEvent leave{QString()};
        QCoreApplication::sendEvent(window, &leave);
        for (QLabel* label : indicators)
            QVERIFY(!label->isHidden());
    }

    // "&About Zandrik..." opens the program's about box over this window.
    void about_box() {
        auto* window = open_window(bob_call());
        QWidget* owner = nullptr;
        show_about_box = [&owner](QWidget* w) { owner = w; };
        window->run_command(TalkWindow::ID_ABOUT);
        show_about_box = nullptr;
        QCOMPARE(owner, window);
    }

    // Status texts show in the message pane as plain text.
    void status_line() {
        auto* window = open_window(bob_call());
        window->show_status(QStringLiteral("<b>Resolving hostname...</b>"));
        QCOMPARE(window->status_text(), QStringLiteral("<b>Resolving hostname...</b>"));
        QCOMPARE(window->message_pane_text(), QStringLiteral("<b>Resolving hostname...</b>"));
    }

    // A status longer than the message pane, even with the whole bar of a
    // 640-pixel window, is cut there; its tip holds it whole, as plain text.
    void a_cut_status_can_be_read_in_its_tip() {
        auto* window = open_window(bob_call());
        const QString text = QStringLiteral(
            "Couldn't resolve hostname! (Error code 11002) The host name is not known: no "
            "name server gave an answer for it <b>x</b>");
        window->show_status(text);
        QLabel* pane = nullptr;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == text)
                pane = label;
        QVERIFY(pane);
        QCOMPARE(window->width(), 640);
        QVERIFY(pane->fontMetrics().horizontalAdvance(text) > pane->width());
        QVERIFY(!window->message_pane_tip().isEmpty());
        QTextDocument tip;
        tip.setHtml(window->message_pane_tip());
        QCOMPARE(tip.toPlainText(), text);
        window->show_status(QString());
        QCOMPARE(window->message_pane_tip(), QString());
    }

    // A status too long to stand beside the indicator panes has the whole
    // bar while no conversation is connected (it is an error with what it
    // means and what to do), and ends in "..." where it still does not fit;
    // a short one, or any while connected, stands beside the panes.
    void a_long_status_has_the_whole_bar_until_connected() {
        auto* window = open_window(bob_call());
        QCOMPARE(window->width(), 640);
        auto* pane = dynamic_cast<ElidedLabel*>(window->statusBar()->findChildren<QLabel*>().front());
        QVERIFY(pane);
        const auto indicators_shown = [window, pane] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            int shown = 0;
            for (QLabel* label : window->statusBar()->findChildren<QLabel*>())
                if (label != pane && label->isVisible())
                    ++shown;
            return shown;
        };
        const QString error = QStringLiteral(
            "Couldn't resolve hostname!  (Error code 11002)  The host name is not known: no "
            "name server gave an answer for it (they may be out of reach).");
        window->show_status(QStringLiteral("Resolving hostname..."));
        QCOMPARE(indicators_shown(), 2);
        window->show_status(error);
        QCOMPARE(indicators_shown(), 0);
        QVERIFY(pane->width() > window->width() * 3 / 4);
        QVERIFY(!pane->text_fits()); // shown shortened, with its tip
        QCOMPARE(window->message_pane_text(), error);
        window->set_connected(true);
        QCOMPARE(indicators_shown(), 2);
        window->set_connected(false);
        window->show_status(QStringLiteral("Connection closed..."));
        QCOMPARE(indicators_shown(), 2);
        QVERIFY(pane->text_fits());
    }

    // While a conversation's connection exists, the tip names it under the status.
    void the_tip_names_the_connection() {
        auto* window = open_window(bob_call());
        window->show_status(QStringLiteral("Connected!!"));
        window->set_peer_address(QStringLiteral("10.77.0.2:40123"));
        QTextDocument tip;
        tip.setHtml(window->message_pane_tip());
        QCOMPARE(tip.toPlainText(), QStringLiteral("Connected!!\nConnection with 10.77.0.2:40123"));
        window->show_status(QStringLiteral("Connection closed..."));
        window->set_peer_address(QString());
        tip.setHtml(window->message_pane_tip());
        QCOMPARE(tip.toPlainText(), QStringLiteral("Connection closed..."));
    }
};

QTEST_MAIN(TestTalkWindow)
#include "test_talk_window.moc"

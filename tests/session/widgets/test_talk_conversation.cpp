// A whole conversation through a talk window on real loopback sockets: an
// answering window connects to a caller (a plain TCP peer) whose
// invitation a fake daemon hands out. Bytes the peer writes come out as
// hisedit's text; keys typed into myedit come out as the peer's bytes.
#include "config/load_settings.h"
#include "session/widgets/talk_window.h"

#include "config/settings.h"
#include "platform/widgets/widgets_user_interface.h"
#include "session/session_test_support.h"
#include "session/widgets/talk_edit.h"
#include "support/talk_conversation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <memory>
#include <sys/socket.h>
#include <vector>

using namespace zk;
using namespace zk::test;

Q_DECLARE_METATYPE(QList<QByteArray>)

class TestTalkConversation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        reset_config_state();
        settings.auto_hotlist = false;
    }
    void cleanup() {
        reset_config_state();
        QLocale::setDefault(QLocale::system());
    }
    void initTestCase() {
        // The "New call" line shows the time of day the virtual clock gives.
        qputenv("TZ", "UTC");
        tzset();
    }

    // Each write arrives as a read of its own.
    void peer_writes_into_hisedit_data() {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lines and a Unix erase") << QList<QByteArray>{"hello\nwor", "ld\x7f\x7f" "k"}
                                                << QStringLiteral("hello\nwork");
        QTest::newRow("kill and word-erase") << QList<QByteArray>{"one two\x17", "x\nthree\x15" "four"}
                                             << QStringLiteral("one x\nfour");
        QTest::newRow("UTF-8 split across reads")
            << QList<QByteArray>{"gr\xc3", "\xbc\xc3\x9f \xf0\x9f", "\x98\x80"} << QString::fromUtf8("grüß 😀");
        QTest::newRow("Latin-1 and controls") << QList<QByteArray>{"caf\xe9\x07\r\n", "\x1b[0m"}
                                              << QString::fromUtf8("café\n[0m");
        QTest::newRow("erase of a whole character") << QList<QByteArray>{"a\xe2\x82\xac", "\x7f"}
                                                    << QStringLiteral("a");
    }
    void peer_writes_into_hisedit() {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(QString, shown);
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        for (const QByteArray& bytes : writes) {
            QVERIFY(c.peer.write(bytes.toStdString()));
            lab.settle();
        }
        QVERIFY(lab.show_until([&] { return c.window->hisedit()->toPlainText() == shown; }));
        QCOMPARE(c.window->myedit()->toPlainText(), QString());
    }

    // A long burst arrives in many reads that split characters anywhere:
    // the pane ends up with all of it, in order, erases applied.
    void a_burst_arrives_whole() {
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        std::string bytes;
        QString shown;
        for (int line = 0; bytes.size() < 300'000; ++line) {
            const std::string text = "line " + std::to_string(line) + " caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80";
            bytes += text + "xy\x7f\x7f\n";
            shown += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) + u'\n';
        }
        std::size_t sent = 0;
        QVERIFY(pump_until(
            [&] {
                const ssize_t n = ::send(c.peer.fd(), bytes.data() + sent, bytes.size() - sent,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    sent += static_cast<std::size_t>(n);
                return sent == bytes.size();
            },
            2000));
        QVERIFY(lab.show_until([&] { return c.window->hisedit()->text_length() >= shown.size(); }));
        QCOMPARE(c.window->hisedit()->toPlainText(), shown);
    }

    // Ten conversations receive at once while the user types in one of
    // them: every key reaches its peer, in order, and every pane ends up
    // with all its peer sent.
    void keys_go_out_while_ten_windows_receive() {
        settings.auto_wrap_col = 0;
        SessionLab lab;
        QVERIFY(lab.ok());
        std::vector<std::unique_ptr<Conversation>> talks;
        for (std::size_t i = 0; i < 10; ++i) {
            talks.push_back(std::make_unique<Conversation>(lab)); // scripts the daemon for its peer
            QVERIFY(talks.back()->start());
        }
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < 10; ++i) {
            std::string text;
            for (int line = 0; text.size() < 256 * 1024; ++line)
                text += "window " + std::to_string(i) + " line " + std::to_string(line) + " caf\xc3\xa9\n";
            texts.push_back(text);
        }
        std::vector<std::size_t> sent(10, 0);
        const QString typed = QStringLiteral("the quick brown fox jumps over the lazy dog, twice: "
                                             "the quick brown fox jumps over the lazy dog");
        TalkEdit* my = talks[0]->window->myedit();
        for (int round = 0; round < 2000; ++round) {
            bool all_sent = true;
            for (std::size_t i = 0; i < 10; ++i) {
                const std::size_t chunk = std::min<std::size_t>(4096, texts[i].size() - sent[i]);
                const ssize_t n = chunk ? ::send(talks[i]->peer.fd(), texts[i].data() + sent[i], chunk,
                                                 MSG_NOSIGNAL | MSG_DONTWAIT)
                                        : 0;
                if (n > 0)
                    sent[i] += static_cast<std::size_t>(n);
                all_sent = all_sent && sent[i] == texts[i].size();
            }
            if (round < typed.size())
                QTest::keyClick(my, typed[round].toLatin1());
            lab.settle();
            lab.clock.advance(FrameClock::FRAME_MS);
            if (all_sent && round >= typed.size())
                break;
        }
        QCOMPARE(QByteArray::fromStdString(talks[0]->peer.read(static_cast<std::size_t>(typed.size()))),
                 typed.toLatin1());
        QCOMPARE(my->toPlainText(), typed);
        for (std::size_t i = 0; i < 10; ++i) {
            const QString shown = QString::fromStdString(texts[i]);
            QVERIFY(lab.show_until([&] { return talks[i]->window->hisedit()->toPlainText() == shown; }));
        }
    }

    // A box of one conversation is modal to its window alone: while one
    // window's "Timeout waiting for talk initialization" box is up, keys
    // typed into another talk window still reach that window's peer.
    void a_box_of_one_window_leaves_the_others_talking() {
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation quiet(lab); // its peer never sends its edit characters
        quiet.window = new TalkWindow(quiet.answered_call(remote_host_ip));
        const QWidget* quiet_window = quiet.window;
        QVERIFY(quiet.ok && quiet.peer.accept_one());
        QCOMPARE(quiet.peer.read(3), std::string("\x08\x15\x17", 3));
        Conversation other(lab);
        QVERIFY(other.start());
        QVERIFY(other.window->windowHandle());

        WidgetsUserInterface widgets;
        UserInterface* recorder = install_user_interface(&widgets);
        QString box_text;
        QWidget* box_parent = nullptr;
        std::string reached;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            box_text = box->text();
            box_parent = box->parentWidget();
            // Typed as the window system delivers keys: a blocked window drops them.
            for (const char c : {'h', 'i'})
                QTest::keyClick(other.window->windowHandle(), c);
            reached = other.peer.read(2, 100);
            box->button(QMessageBox::Ok)->click();
        });
        poll.start();
        lab.clock.advance(10'000); // the quiet window's wait for edit characters ends
        install_user_interface(recorder);
        QCOMPARE(box_text, QStringLiteral("Timeout waiting for talk initialization"));
        QCOMPARE(QByteArray::fromStdString(reached), QByteArray("hi"));
        QCOMPARE(other.window->myedit()->toPlainText(), QStringLiteral("hi"));
        QVERIFY(box_parent == quiet_window); // the quiet window has closed since
    }

    // Keys on myedit leave as bytes, one at a time, and show there.
    void keys_leave_as_bytes() {
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        TalkEdit* my = c.window->myedit();
        QTest::keyClicks(my, QStringLiteral("hi there"));
        QTest::keyClick(my, Qt::Key_Backspace);
        QTest::keyClick(my, Qt::Key_Return);
        QTest::sendKeyEvent(QTest::Click, my, Qt::Key_Eacute, QString::fromUtf8("é"), Qt::NoModifier);
        QTest::keyClick(my, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClicks(my, QStringLiteral("ab"));
        QTest::keyClick(my, Qt::Key_U, Qt::ControlModifier);
        QTest::keyClick(my, Qt::Key_Z);
        const std::string expected("hi there\x08\n\xc3\xa9\x17" "ab\x15z");
        QCOMPARE(QByteArray::fromStdString(c.peer.read(expected.size())), QByteArray::fromStdString(expected));
        QCOMPARE(my->toPlainText(), QStringLiteral("hi ther\nz"));
    }

    // With the auto-wrap setting at 10 the peer's screen gets the word on a new line.
    void typing_wraps_for_the_peer() {
        settings.auto_wrap_col = 10;
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        QTest::keyClicks(c.window->myedit(), QStringLiteral("hello worl"));
        const std::string expected("hello worl\x08\x08\x08\x08\x08\nworl");
        QCOMPARE(QByteArray::fromStdString(c.peer.read(expected.size())), QByteArray::fromStdString(expected));
        QCOMPARE(c.window->myedit()->toPlainText(), QStringLiteral("hello worl"));
    }

    // Paste is enabled while the conversation runs and sends the wrapped block.
    void paste_sends_the_wrapped_block() {
        settings.auto_wrap_col = 10;
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        QGuiApplication::clipboard()->setText(QStringLiteral("hello world foo"));
        c.window->update_commands();
        QVERIFY(c.window->command_action(TalkWindow::ID_PASTE)->isEnabled());
        QVERIFY(c.window->command_action(TalkWindow::ID_CLOSE_CONNECTION)->isEnabled());
        c.window->run_command(TalkWindow::ID_PASTE);
        const std::string expected("hello\nworld foo");
        QCOMPARE(QByteArray::fromStdString(c.peer.read(expected.size())), QByteArray::fromStdString(expected));
        QCOMPARE(c.window->myedit()->toPlainText(), QStringLiteral("hello world foo"));
    }

    // The peer's close: CONNECTED goes blank, myedit takes no keys, Try again is offered.
    void peer_close_ends_the_conversation() {
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        QVERIFY(c.peer.write("bye \xc3"));
        lab.settle();
        c.peer.close();
        QVERIFY(lab.settle_until([&] { return !c.window->connected_indicator(); }));
        QCOMPARE(c.window->status_text(), QStringLiteral("Connection closed..."));
        QVERIFY(c.window->myedit()->isReadOnly());
        QVERIFY(c.window->command_action(TalkWindow::ID_TRY_AGAIN)->isEnabled());
        QVERIFY(!c.window->command_action(TalkWindow::ID_PASTE)->isEnabled());
        // The byte held back for a sequence that never completed still shows.
        QCOMPARE(c.window->hisedit()->toPlainText(), QString::fromUtf8("bye Ã"));
        QTest::keyClicks(c.window->myedit(), QStringLiteral("x"));
        QCOMPARE(c.window->myedit()->toPlainText(), QString());
    }

    // After the peer hung up, "Try again" reaches it anew: both panes get a
    // line of their own below the old call's text saying when the new call
    // began (the locale's short time), and the new call's text goes below
    // it. The peer's erase, word-erase and kill, and the user's, cannot take
    // it; it is not sent. Save keeps both calls and the lines; Copy of a
    // selection across it takes it as a line.
    void try_again_starts_below_a_new_call_line_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("line");
        // The virtual clock's calendar starts at 08:00:00 UTC.
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << QStringLiteral("── New call, 08:00 ──");
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                    << QStringLiteral("── New call, 8:00 AM ──");
    }
    void try_again_starts_below_a_new_call_line() {
        QFETCH(QLocale, locale);
        QFETCH(QString, line);
        QLocale::setDefault(locale);
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        TalkEdit* my = c.window->myedit();
        ReceivedPane* his = c.window->hisedit();
        QVERIFY(c.peer.write("old words"));
        QVERIFY(lab.show_until([&] { return his->toPlainText() == QLatin1String("old words"); }));
        QTest::keyClicks(my, QStringLiteral("my old"));
        QCOMPARE(QByteArray::fromStdString(c.peer.read(6)), QByteArray("my old"));
        c.peer.close();
        QVERIFY(lab.settle_until([&] { return !c.window->connected_indicator(); }));

        c.window->run_command(TalkWindow::ID_TRY_AGAIN);
        QVERIFY(c.peer.accept_one());
        QCOMPARE(c.peer.read(3), std::string("\x08\x15\x17", 3));
        QVERIFY(c.peer.write("\x7f\x15\x17"));
        QVERIFY(lab.settle_until([&] { return c.window->connected_indicator(); }));
        QCOMPARE(his->toPlainText(), QStringLiteral("old words\n") + line + u'\n');
        QCOMPARE(my->toPlainText(), QStringLiteral("my old\n") + line + u'\n');

        // Erases of every kind, more than the line holds, on both sides.
        QVERIFY(c.peer.write("ab\x7f\x7f\x7f\x7f\x7f" "cd\x17\x17\x17" "ef\x15\x15" "new\nthere"));
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(my, Qt::Key_Backspace);
        QTest::keyClick(my, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(my, Qt::Key_U, Qt::ControlModifier);
        QTest::keyClicks(my, QStringLiteral("hi"));
        const QString his_text = QStringLiteral("old words\n") + line + QStringLiteral("\nnew\nthere");
        QVERIFY(lab.show_until([&] { return his->toPlainText() == his_text; }));
        QCOMPARE(my->toPlainText(), QStringLiteral("my old\n") + line + QStringLiteral("\nhi"));
        // Only the keys went out, none of the line.
        const std::string sent("\x08\x08\x08\x08\x17\x15hi");
        QCOMPARE(QByteArray::fromStdString(c.peer.read(sent.size())), QByteArray::fromStdString(sent));
        QCOMPARE(QByteArray::fromStdString(c.peer.read(1, 20)), QByteArray());

        // Copy of a selection from the old call into the new one.
        his->setFocus();
        his->select({0, 4}, {his->lines().last_number() - 1, 3});
        c.window->run_command(TalkWindow::ID_COPY);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("words\n") + line + QStringLiteral("\nnew"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chat.txt"));
        lab.boxes.save_answers.push_back(path);
        QVERIFY2(c.window->save_conversation(),
                 lab.boxes.boxes.empty() ? "not asked" : qPrintable(lab.boxes.boxes.back().text));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        const qsizetype mine = lines.indexOf(QStringLiteral("=== kim (here) ==="));
        QVERIFY(mine >= 0);
        QCOMPARE(lines.mid(mine + 1, 3), (QStringList{QStringLiteral("my old"), line, QStringLiteral("hi")}));
        const qsizetype theirs = lines.indexOf(QRegularExpression(QStringLiteral("^=== alice@.* ===$")));
        QVERIFY(theirs > mine);
        QCOMPARE(lines.mid(theirs + 1, 4), (QStringList{QStringLiteral("old words"), line,
                                                        QStringLiteral("new"), QStringLiteral("there")}));
        // A line of the window's own is nothing new to save.
        c.window->add_notice_line(ReceivedLines::Kind::Warning, QStringLiteral("not encrypted"));
        QVERIFY(!c.window->has_unsaved_text());
    }

    // A first call has no "New call" line, and a new call after one that
    // left both panes empty has none either.
    void a_call_without_text_before_gets_no_line() {
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        QCOMPARE(c.window->hisedit()->lines().end_number(), 1);
        c.peer.close();
        QVERIFY(lab.settle_until([&] { return !c.window->connected_indicator(); }));
        c.window->run_command(TalkWindow::ID_TRY_AGAIN);
        QVERIFY(c.peer.accept_one());
        QCOMPARE(c.peer.read(3), std::string("\x08\x15\x17", 3));
        QVERIFY(c.peer.write("\x7f\x15\x17"));
        QVERIFY(lab.settle_until([&] { return c.window->connected_indicator(); }));
        QVERIFY(c.window->myedit()->is_empty());
        QVERIFY(c.window->hisedit()->is_empty());
    }
};

QTEST_MAIN(TestTalkConversation)
#include "test_talk_conversation.moc"

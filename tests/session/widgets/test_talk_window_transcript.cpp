// "Save conversation..." of the talk window: it asks where, writes both
// panes there as UTF-8, writes nothing when the user cancels, and says so
// when the file cannot be written. Closing a window with text not saved
// since it came asks "Save conversation?" (Save, Discard, Cancel).
#include "session/widgets/talk_window.h"

#include "config/settings.h"
#include "session/widgets/talk_edit.h"
#include "support/talk_window_lab.h"
#include "testing/message_box_recorder.h"
#include "testing/scripted_resolver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;

class TestTalkWindowTranscript : public QObject, public zk::test::TalkWindowLab {
    Q_OBJECT
    TalkWindow* window = nullptr;

    QStringList files() const {
        QStringList names = QDir(dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("zandrik.ini"));
        return names;
    }

private Q_SLOTS:
    void init() {
        make_lab();
        window = open_window(bob_call());
        window->myedit()->setPlainText(QStringLiteral("Grüße aus Köln, 日本語も"));
        const QByteArray received = QStringLiteral("Ζαντρικ – ça va\n").toUtf8();
        window->show_received(received.constData(), static_cast<int>(received.size()));
        window->hisedit()->flush_received(); // not waiting for its frame
    }
    void cleanup() {
        end_lab();
    }

    void the_file_menu_offers_it() {
        QAction* action = window->command_action(TalkWindow::ID_SAVE_CONVERSATION);
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("&Save conversation..."));
        QVERIFY(action->isEnabled());
        QMenu* file = window->menuBar()->actions().front()->menu();
        QVERIFY(file->actions().contains(action));
    }

    void both_panes_are_written_where_the_user_chose() {
        QCOMPARE(window->hisedit()->toPlainText(), QStringLiteral("Ζαντρικ – ça va\n"));
        const QString path = dir->filePath(QStringLiteral("chat.txt"));
        boxes->save_answers.push_back(path);
        window->run_command(TalkWindow::ID_SAVE_CONVERSATION);
        QCOMPARE(boxes->save_asks.size(), std::size_t{1});
        QCOMPARE(boxes->save_asks[0].caption, QStringLiteral("Save conversation"));
        const QString offered = QFileInfo(boxes->save_asks[0].initial).fileName();
        QVERIFY2(offered.startsWith(QStringLiteral("talk-bob@unixhost-")) &&
                     offered.endsWith(QStringLiteral(".txt")),
                 qPrintable(offered));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const QStringList lines = text.split(u'\n');
        QVERIFY(lines.contains(QStringLiteral("Between: alice (here) and bob@unixhost")));
        const qsizetype mine = lines.indexOf(QStringLiteral("=== alice (here) ==="));
        const qsizetype theirs = lines.indexOf(QStringLiteral("=== bob@unixhost ==="));
        QVERIFY(mine >= 0 && theirs > mine);
        QCOMPARE(lines[mine + 1], QStringLiteral("Grüße aus Köln, 日本語も"));
        QCOMPARE(lines[theirs + 1], QStringLiteral("Ζαντρικ – ça va"));
        QVERIFY(boxes->boxes.empty());
    }

    void nothing_is_written_when_the_user_cancels() {
        window->run_command(TalkWindow::ID_SAVE_CONVERSATION); // no answer scripted: cancelled
        QCOMPARE(boxes->save_asks.size(), std::size_t{1});
        QCOMPARE(files(), QStringList());
        QVERIFY(boxes->boxes.empty());
    }

    void a_file_that_cannot_be_written_is_reported() {
        const QString path = dir->filePath(QStringLiteral("no-such-folder/chat.txt"));
        boxes->save_answers.push_back(path);
        window->run_command(TalkWindow::ID_SAVE_CONVERSATION);
        QCOMPARE(boxes->boxes.size(), std::size_t{1});
        QVERIFY(boxes->boxes[0].text.startsWith(
            QStringLiteral("Zandrik couldn't save the conversation to ") + path + u':'));
        QVERIFY(boxes->boxes[0].owner == window); // modal to this window alone
        QVERIFY(!QFile::exists(path));
    }

    // The user's close (the close box or Exit) of a window with unsaved text:
    // Save writes the file and closes; a save the user cancels keeps the
    // window; Discard closes; Cancel keeps it.
    void closing_with_unsaved_text_asks_data() {
        QTest::addColumn<bool>("by_exit");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("save_path_given");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("close box, Save") << false << IDYES << true << true << true;
        QTest::newRow("Exit, Save") << true << IDYES << true << true << true;
        QTest::newRow("Save, then the save cancelled") << false << IDYES << false << false << false;
        QTest::newRow("Discard") << false << IDNO << false << true << false;
        QTest::newRow("Exit, Discard") << true << IDNO << false << true << false;
        QTest::newRow("Cancel") << false << IDCANCEL << false << false << false;
        QTest::newRow("Exit, Cancel") << true << IDCANCEL << false << false << false;
    }
    void closing_with_unsaved_text_asks() {
        QFETCH(bool, by_exit);
        QFETCH(int, answer);
        QFETCH(bool, save_path_given);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        QVERIFY(window->has_unsaved_text());
        boxes->answers.push_back(answer);
        const QString path = dir->filePath(QStringLiteral("chat.txt"));
        if (save_path_given)
            boxes->save_answers.push_back(path);
        if (by_exit)
            window->run_command(TalkWindow::ID_EXIT);
        else
            window->close();
        QCOMPARE(boxes->boxes.size(), std::size_t{1});
        QCOMPARE(boxes->boxes[0].text, QStringLiteral("Save conversation?"));
        QCOMPARE(boxes->boxes[0].caption, QStringLiteral("Talk with bob@unixhost"));
        QCOMPARE(boxes->boxes[0].style & 0xFu, MB_SAVEDISCARDCANCEL);
        QCOMPARE(boxes->boxes[0].owner, static_cast<QObject*>(window));
        QCOMPARE(talk_windows.empty(), closes);
        QCOMPARE(files().contains(QStringLiteral("chat.txt")), written);
        if (!closes)
            QVERIFY(window->isVisible());
    }

    // Nothing to save: the window closes at once, asking nothing. Text that
    // was saved, or panes that are empty again, count as nothing to save;
    // text that comes after a save counts again.
    void closing_with_nothing_to_save_asks_nothing() {
        boxes->save_answers.push_back(dir->filePath(QStringLiteral("chat.txt")));
        window->run_command(TalkWindow::ID_SAVE_CONVERSATION);
        QVERIFY(!window->has_unsaved_text());
        const QByteArray more("more\n");
        window->show_received(more.constData(), static_cast<int>(more.size()));
        window->hisedit()->flush_received();
        QVERIFY(window->has_unsaved_text());

        auto* empty = open_window(bob_call());
        QVERIFY(!empty->has_unsaved_text());
        empty->myedit()->setPlainText(QStringLiteral("typed"));
        empty->myedit()->clear();
        QVERIFY(!empty->has_unsaved_text());
        empty->close();
        QCOMPARE(talk_windows, std::vector<TalkWindow*>{window});
        QVERIFY(boxes->boxes.empty());
        // The program's own close (its shutdown, a failed start) never asks.
        window->close_window();
        QVERIFY(talk_windows.empty());
        QVERIFY(boxes->boxes.empty());
    }
};

QTEST_MAIN(TestTalkWindowTranscript)
#include "test_talk_window_transcript.moc"

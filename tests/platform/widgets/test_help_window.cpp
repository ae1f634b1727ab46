// The help window: the help file is found in the build tree, each context
// number opens its page in the one window, and Back and Contents work.
#include "platform/help.h"
#include "platform/widgets/help_window.h"
#include "testing/message_box_recorder.h"

#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace zk;

// Checks the help text on two levels. The first tests work on the resource tree alone: they load
// it with load_help_file(), turn context numbers into paths and follow the links in the pages'
// source. The later ones each build a HelpWindow of their own, ask it for a page by context number
// and read the result back through current_page(), browser() and the window's geometry. The last
// group is about lifetime: who the window's parent is while modal dialogs come and go, and how
// long keep_open_until_closed() blocks. Loaded resources are shared by the whole process, so tests
// that read them directly load them first and can run alone.
class TestHelpWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_help_file_loads_from_the_build_tree() {
        QVERIFY(load_help_file());
        QVERIFY(load_help_file()); // a second call is harmless
        // A true result alone would not show where the pages ended up; everything below relies on
        // the prefix :/help/.
        QVERIFY(QFile::exists(QStringLiteral(":/help/index.html")));
    }

    void every_page_of_the_table_is_in_the_help_file_data() {
        QTest::addColumn<unsigned>("context");
        QTest::addColumn<QString>("page");
        // Values are stored under their own type, which must be the column's, so the numbers are
        // unsigned: 0x20000u + 1000 stays unsigned and is 132072. The page is a bare file name;
        // the test puts :/help/ before it.
        QTest::newRow("contents") << HELP_CONTENTS_CONTEXT << QStringLiteral("index.html");
        QTest::newRow("help key") << 57670u << QStringLiteral("index.html");
        QTest::newRow("using help") << 57668u << QStringLiteral("using_help.html");
        QTest::newRow("host name") << HELP_HOSTNAME_PROBLEM << QStringLiteral("hostname.html");
        QTest::newRow("general configuration") << HELP_GENERAL_CONFIG
                                               << QStringLiteral("general.html");
        QTest::newRow("local users") << 0x1000u << QStringLiteral("local_users.html");
        QTest::newRow("hotlist") << 0x1001u << QStringLiteral("hotlist.html");
        QTest::newRow("open talk dialog") << 0x20000u + 1000 << QStringLiteral("open_talk.html");
        QTest::newRow("window style dialog") << 0x20000u + 3669 << QStringLiteral("window_style.html");
        QTest::newRow("answer list") << 0x20000u + 4000 << QStringLiteral("answering.html");
        // A number with no page of its own leads to the contents page, not to an empty path.
        QTest::newRow("unknown number") << 0x12345u << QStringLiteral("index.html");
    }
    void every_page_of_the_table_is_in_the_help_file() {
        QFETCH(unsigned, context);
        QFETCH(QString, page);
        QVERIFY(load_help_file());
        const QString path = help_page_for_context(context);
        QCOMPARE(path, QStringLiteral(":/help/") + page);
        // The comparison above only proves the text of the path; a page renamed in the help file
        // is caught here.
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }

    void every_link_leads_to_a_page_with_a_title() {
        QVERIFY(load_help_file());
        // Lists one level only and every kind of file, so whatever lies directly in :/help is held
        // to the rule of having a title.
        const QStringList pages = QDir(QStringLiteral(":/help")).entryList(QDir::Files);
        // A missing directory gives an empty list, and the loop would then pass without checking
        // anything.
        QVERIFY(pages.size() > 5);
        // Takes all that stands between the quotes as a file name in :/help. A link with a
        // fragment, such as hostname.html#top, would be looked up under that whole name and fail,
        // so the pages may only link to whole pages beside them.
        const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
        for (const QString& page : pages) {
            QFile file(QStringLiteral(":/help/") + page);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(page));
            for (auto match = link.globalMatch(html); match.hasNext();) {
                const QString target = match.next().captured(1);
                QVERIFY2(QFile::exists(QStringLiteral(":/help/") + target),
                         qPrintable(page + QStringLiteral(" -> ") + target));
            }
        }
    }

    void contexts_open_their_pages_in_one_window() {
        MessageBoxRecorder boxes;
        HelpWindow window;
        window.show_help(HELP_HOSTNAME_PROBLEM);
        QVERIFY(window.isVisible());
        // The window reports a qrc:/ URL where help_page_for_context() gives a :/ path; both name
        // the same resource.
        QCOMPARE(window.current_page(), QUrl(QStringLiteral("qrc:/help/hostname.html")));
        QVERIFY(window.browser()->toPlainText().contains(QStringLiteral("/etc/hosts")));
        QVERIFY(window.windowTitle().contains(QStringLiteral("host name")));

        window.show_help(0x1001);
        QCOMPARE(window.current_page(), QUrl(QStringLiteral("qrc:/help/hotlist.html")));
        QVERIFY(window.browser()->toPlainText().contains(QStringLiteral("VIP")));

        // The buttons are found by object name, so these names are part of what the window must
        // keep.
        auto* back = window.findChild<QPushButton*>(QStringLiteral("back"));
        auto* contents = window.findChild<QPushButton*>(QStringLiteral("contents"));
        QVERIFY(back && contents);
        QVERIFY(back->isEnabled());
        // The history now holds hostname.html and then hotlist.html, so one step back is the host
        // name page. That only works when both requests went to the same browser.
        back->click();
        QCOMPARE(window.current_page(), QUrl(QStringLiteral("qrc:/help/hostname.html")));
        contents->click();
        QCOMPARE(window.current_page(), QUrl(QStringLiteral("qrc:/help/index.html")));
        QVERIFY(boxes.boxes.empty());
        window.close();
    }

    void links_between_pages_are_followed() {
        MessageBoxRecorder boxes;
        HelpWindow window;
        window.show_help(HELP_CONTENTS_CONTEXT);
        // The keyboard way of following the contents page's first link.
        QTextBrowser* browser = window.browser();
        // In a text browser Tab selects the next link and Return follows it, but only with the
        // focus there. The page expected below is therefore the first link of index.html;
        // reordering the contents page changes this test's answer.
        browser->setFocus();
        QTest::keyClick(browser, Qt::Key_Tab);
        QTest::keyClick(browser, Qt::Key_Return);
        QCOMPARE(window.current_page(), QUrl(QStringLiteral("qrc:/help/getting_started.html")));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("local user name")));
        window.close();
    }

    void escape_closes_the_window() {
        MessageBoxRecorder boxes;
        HelpWindow window;
        window.show_help(HELP_CONTENTS_CONTEXT);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The key goes to the browser, which has the focus when a user reads, so Escape must work
        // from inside the child. The waits above matter because Qt matches shortcuts only in the
        // active window.
        QTest::keyClick(window.browser(), Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    void the_window_shows_fully_on_the_screen() {
        MessageBoxRecorder boxes;
        HelpWindow window;
        const QRect available = window.screen()->availableGeometry();
        window.show_help(HELP_CONTENTS_CONTEXT);
        QVERIFY(available.contains(window.frameGeometry()));
        // Centred before its frame was known: off by the frame's width at most.
        QVERIFY((window.frameGeometry().center() - available.center()).manhattanLength() <= 4);

        // Left past the bottom right corner, it comes back inside at the next request.
        window.move(available.right() - 100, available.bottom() - 50);
        window.show_help(HELP_HOSTNAME_PROBLEM);
        QVERIFY(available.contains(window.frameGeometry()));
        // Touching the bottom edge exactly shows that the window was pulled back just as far as
        // needed and not centred again.
        QCOMPARE(window.frameGeometry().bottom(), available.bottom());

        // Made larger than the screen, it shrinks to the screen.
        window.resize(available.width() + 300, available.height() + 300);
        // With a free area of 1280x994 the window was asked to be 1580x1294, so moving it alone
        // could never make it fit.
        window.show_help(HELP_CONTENTS_CONTEXT);
        QVERIFY(available.contains(window.frameGeometry()));
        window.close();
    }

    // Help from a modal dialog (its Help button): the window stays above
    // the dialog and is used while it runs; it stays once the dialog goes,
    // closed or deleted, and follows a modal dialog still open under it.
    void help_from_a_modal_dialog_can_be_read_and_used_while_it_runs_data() {
        QTest::addColumn<bool>("nested");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("one dialog, closed") << false << false;
        QTest::newRow("one dialog, deleted while shown") << false << true;
        // There is no nested row with deletion: the nested branch returns before it looks at that
        // flag.
        QTest::newRow("a dialog over another") << true << false;
    }
    void help_from_a_modal_dialog_can_be_read_and_used_while_it_runs() {
        QFETCH(bool, nested);
        QFETCH(bool, deleted);
        MessageBoxRecorder boxes;
        HelpWindow window;
        window.show_help(HELP_CONTENTS_CONTEXT); // open before, as it may be
        // On the heap and watched, because one row deletes the dialog while it is shown; the
        // pointer then turns null.
        QPointer<QDialog> outer = new QDialog;
        QPointer<QDialog> inner = nested ? new QDialog(outer) : nullptr;
        QDialog* asking = nested ? inner.data() : outer.data();
        bool usable = false;
        bool above = false;
        // Only the nested branch sets this, so the other rows start with it already true.
        bool back_above_outer = !nested;
        // Queued before exec() is called, so it runs inside the dialog's own event loop, as a
        // press of its Help button would.
        QTimer::singleShot(0, asking, [&] {
            if (nested) {
                // Runs one loop deeper, once inner->exec() below has started.
                QTimer::singleShot(0, inner, [&] {
                    window.show_help(HELP_GENERAL_CONFIG);
                    // The transient parent is what a window manager goes by when it keeps one
                    // window above another.
                    above = window.windowHandle()->transientParent() == inner->windowHandle();
                    auto* contents = window.findChild<QPushButton*>(QStringLiteral("contents"));
                    QTest::mouseClick(contents, Qt::LeftButton);
                    // The request above moved the window from the contents page to general.html,
                    // so being on index.html again proves that the click arrived.
                    usable = window.current_page() == QUrl(QStringLiteral("qrc:/help/index.html"));
                    inner->reject();
                });
                inner->exec();
                // Back above the dialog still open.
                back_above_outer = window.isVisible() && window.dialog_above() == outer.data();
                outer->reject();
                return;
            }
            window.show_help(HELP_GENERAL_CONFIG);
            above = window.windowHandle()->transientParent() == outer->windowHandle();
            auto* contents = window.findChild<QPushButton*>(QStringLiteral("contents"));
            QTest::mouseClick(contents, Qt::LeftButton);
            usable = window.current_page() == QUrl(QStringLiteral("qrc:/help/index.html"));
            // A Qt parent deletes its children, and the help window lives on the stack, so it must
            // not still be the dialog's child when the dialog is destroyed.
            if (deleted)
                delete outer.data();
            else
                outer->reject();
        });
        outer->exec();
        // Checked only now because a failing QVERIFY inside the lambda would leave just the
        // lambda, with the dialog still running.
        QVERIFY(above);
        QVERIFY(usable);
        QVERIFY(back_above_outer);
        // Takes the inner dialog with it; in the deleted row the pointer is null and this does
        // nothing.
        delete outer.data();
        QVERIFY(window.isVisible());
        QCOMPARE(window.parentWidget(), nullptr);
        QCOMPARE(window.dialog_above(), nullptr);
        window.close();
    }

    void the_window_can_outlive_the_program_until_closed() {
        MessageBoxRecorder boxes;
        HelpWindow window;
        window.keep_open_until_closed(); // not shown: returns at once
        window.show_closing_help(HELP_HOSTNAME_PROBLEM);
        bool open_meanwhile = false;
        // Can only fire while keep_open_until_closed() runs events. Had that call returned at
        // once, open_meanwhile would still be false.
        QTimer::singleShot(20, &window, [&] {
            open_meanwhile = window.isVisible();
            window.close();
        });
        window.keep_open_until_closed();
        QVERIFY(open_meanwhile);
        QVERIFY(!window.isVisible());
    }

    // Help opened long before the program closed kept the process alive
    // with no icon, daemon or hand-over socket; it closes with the program.
    void other_help_closes_with_the_program() {
        MessageBoxRecorder boxes;
        HelpWindow window;
        window.show_help(HELP_CONTENTS_CONTEXT);
        QVERIFY(window.isVisible());
        bool closed = false;
        connect(&window, &HelpWindow::closed, [&] { closed = true; });
        QTimer guard; // should it wait after all, the test still ends, failing
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &window, &QWidget::close);
        guard.start(5000);
        window.keep_open_until_closed();
        // Still running means the wait ended before the 5000 ms were up, so the window was not
        // closed by the guard.
        QVERIFY(guard.isActive());
        // Being hidden is not enough: the window must also have sent its closed signal.
        QVERIFY(closed);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestHelpWindow)
#include "test_help_window.moc"

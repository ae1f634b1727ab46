// Where talk windows open and how they read: a new window cascades from the
// last open one and stays on the screen; the default size keeps its share
// of the screen relative to the text at any scale factor (the suite runs
// this file at 1 and 2); the panes' default colours stay readable under a
// dark palette.
#include "config/load_settings.h"
#include "config/settings.h"
#include "config/system_palette.h"
#include "platform/widgets/qt_desktop.h"
#include "session/widgets/talk_edit.h"
#include "session/widgets/talk_window.h"
#include "support/talk_window_lab.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

using namespace zk;

namespace {

COLORREF colorref(const QColor& c) {
    return rgb(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
               static_cast<unsigned>(c.blue()));
}

QPalette dark_palette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    return dark;
}

} // namespace

class TestTalkWindowPlacement : public QObject, public zk::test::TalkWindowLab {
    Q_OBJECT

    QtDesktop screen_desktop;
    Desktop* previous_desktop = nullptr;
    QPalette original_palette;

    // The settings of a fresh file (with a local user), read with the real desktop.
    void load_fresh_settings() {
        QFile file(ini_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Zandrik]\nusernames=alice:\n");
        file.close();
        QVERIFY(LoadSettings());
    }

private Q_SLOTS:
    void init() {
        make_lab();
        previous_desktop = install_desktop(&screen_desktop);
        original_palette = QApplication::palette();
    }
    void cleanup() {
        end_lab();
        QApplication::setPalette(original_palette);
        install_desktop(previous_desktop);
    }

    // The second window opens one step down and right of the first, the
    // third of the second; one that would reach past the screen starts
    // again at its top left corner, fully on the screen.
    void a_new_window_cascades_from_the_last_open_one() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        settings.talk_window_rect = {area.x() + 40, area.y() + 30, area.x() + 440, area.y() + 330};
        auto* first = open_window(bob_call());
        auto* second = open_window(bob_call());
        auto* third = open_window(bob_call());
        const QPoint step = second->geometry().topLeft() - first->geometry().topLeft();
        QVERIFY(step.x() > 0 && step.x() == step.y());
        QCOMPARE(third->geometry().topLeft(), second->geometry().topLeft() + step);
        QCOMPARE(second->geometry().size(), first->geometry().size());
        // Closing the last one cascades the next from the one now last.
        third->close_window();
        auto* fourth = open_window(bob_call());
        QCOMPARE(fourth->geometry().topLeft(), second->geometry().topLeft() + step);

        close_all();
        const int right = area.right() + 1;
        const int bottom = area.bottom() + 1;
        // Small enough that starting again at the top left hides nothing of it.
        settings.talk_window_rect = {right - 210, bottom - 160, right - 10, bottom - 10};
        auto* corner = open_window(bob_call());
        auto* wrapped = open_window(bob_call());
        QVERIFY(area.contains(corner->frameGeometry()));
        QVERIFY(area.contains(wrapped->frameGeometry()));
        QCOMPARE(wrapped->frameGeometry().topLeft(), area.topLeft());
        QCOMPARE(wrapped->geometry().size(), corner->geometry().size());
    }

    // A rectangle stored at another scale factor or on a larger screen, as
    // large as the free area or more, is pulled inside it with room left
    // for the title bar: the whole window stays within reach.
    void a_stored_rectangle_larger_than_the_screen_is_fitted() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        settings.talk_window_rect = {area.x() + 300, area.y() + 250,
                                     area.x() + 300 + area.width(), area.y() + 250 + area.height()};
        auto* window = open_window(bob_call());
        QVERIFY(area.contains(window->frameGeometry()));
        QVERIFY(window->geometry().top() >= area.top() + window->fontMetrics().height());
        QVERIFY(window->geometry().height() < area.height());
    }

    // Windows about as large as the screen (a size kept from scale factor 1
    // at 2, or from a tiling desktop): the answering window does not start
    // again over the calling one's title bar, hiding it; it goes a step down
    // and right, smaller, and stays on the screen.
    void a_window_as_large_as_the_screen_cascades_smaller() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        settings.talk_window_rect = {area.x(), area.y(), area.x() + area.width(),
                                     area.y() + area.height()};
        auto* first = open_window(bob_call());
        auto* second = open_window(bob_call());
        const QPoint step = second->geometry().topLeft() - first->geometry().topLeft();
        QVERIFY2(step.x() > 0 && step.y() > 0, qPrintable(QStringLiteral("%1,%2").arg(step.x()).arg(step.y())));
        QVERIFY(area.contains(second->frameGeometry()));
        QVERIFY(second->geometry().width() < first->geometry().width());
        QVERIFY(second->geometry().height() < first->geometry().height());
    }

    // A window of the default size takes the same share of the screen (in
    // device-independent pixels) at a scale factor of 2 as at 1, so it
    // does not fill the screen there, and has room for its status line.
    void the_default_window_has_room_for_its_status_line() {
        load_fresh_settings();
        auto* window = open_window(bob_call());
        const QScreen* screen = window->screen();
        const QSize device = screen->size();
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        const QSize wanted = (QSize(device.width() / 4 * 3, device.height() / 4 * 3) -
                              QSize(device.width() / 4, device.height() / 4))
                                 .boundedTo(screen->availableGeometry().size() - frame);
        const QRect area = screen->availableGeometry();
        if (wanted.height() + 2 * window->fontMetrics().height() < area.height()) {
            QCOMPARE(window->geometry().size(), wanted);
        } else {
            // As large as the free area: it gives up the room its title bar needs.
            QVERIFY(area.contains(window->frameGeometry()));
            QVERIFY(window->geometry().top() >= area.top() + window->fontMetrics().height());
            QVERIFY(window->geometry().width() >= wanted.width() * 9 / 10);
            QVERIFY(window->geometry().height() >= wanted.height() * 9 / 10);
        }
        window->show_status(QStringLiteral("Scanning for remote talk daemon..."));
        QCoreApplication::processEvents();
        auto* message = window->statusBar()->findChildren<QLabel*>().front();
        QVERIFY(message->width() >=
                message->fontMetrics().horizontalAdvance(QStringLiteral("Scanning for remote talk daemon...")));
    }

    // Under a light and a dark palette both panes' default text stands out
    // from its background by at least 4.5:1; the remote pane keeps its light
    // blue and so its dark text.
    void the_default_pane_colours_stay_readable_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }
    void the_default_pane_colours_stay_readable() {
        QFETCH(bool, dark);
        if (dark)
            QApplication::setPalette(dark_palette());
        load_fresh_settings();
        auto* window = open_window(bob_call());
        // Also while another window has the focus (the inactive colours).
        for (QWidget* pane : std::initializer_list<QWidget*>{window->myedit(), window->hisedit()})
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                const QPalette palette = pane->palette();
                const double ratio = contrast_ratio(colorref(palette.color(group, QPalette::Text)),
                                                    colorref(palette.color(group, QPalette::Base)));
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 (group %2): %3:1")
                                                      .arg(pane->objectName())
                                                      .arg(static_cast<int>(group))
                                                      .arg(ratio)));
            }
        QCOMPARE(resolve_color(window->their_back_color()), rgb(166, 202, 240));
        QCOMPARE(window->hisedit()->palette().color(QPalette::Base).lightness() > 128, true);
        if (dark)
            QCOMPARE(window->myedit()->palette().color(QPalette::Base), QColor(0x1e, 0x1e, 0x1e));
    }
};

QTEST_MAIN(TestTalkWindowPlacement)
#include "test_talk_window_placement.moc"

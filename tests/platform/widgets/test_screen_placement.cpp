// Fitting a window's frame into the screen's free area: kept where it
// fits, pulled back over the edge it crosses, shrunk when it is larger.
#include "platform/widgets/screen_placement.h"

#include <QScreen>
#include <QWidget>
#include <QtTest>

using namespace zk;

class TestScreenPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_frame_is_fitted_inside_the_free_area_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        // The free area is 1280x994 below a 30-pixel panel.
        QTest::newRow("inside stays") << QRect(100, 100, 620, 520) << QRect(100, 100, 620, 520);
        QTest::newRow("touching the corner stays")
            << QRect(660, 504, 620, 520) << QRect(660, 504, 620, 520);
        QTest::newRow("below the bottom") << QRect(300, 800, 620, 520) << QRect(300, 504, 620, 520);
        QTest::newRow("past the right") << QRect(1000, 40, 620, 520) << QRect(660, 40, 620, 520);
        QTest::newRow("above and left") << QRect(-50, 0, 620, 520) << QRect(0, 30, 620, 520);
        QTest::newRow("taller than the screen")
            << QRect(10, 10, 620, 1200) << QRect(10, 30, 620, 994);
        QTest::newRow("larger both ways") << QRect(-5, -5, 2000, 2000) << QRect(0, 30, 1280, 994);
    }
    void a_frame_is_fitted_inside_the_free_area() {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        const QRect available(0, 30, 1280, 994);
        QCOMPARE(fit_rect_inside(frame, available), fitted);
        QVERIFY(available.contains(fit_rect_inside(frame, available)));
    }

    // A window larger than the free area (a size stored at another scale
    // factor) that the window manager has not framed yet keeps room above
    // it for the title bar it is about to get; a frameless one takes the
    // whole area; one that fits stays where it is, even at the very edge.
    void a_window_not_framed_yet_keeps_room_for_its_title_bar() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget framed;
        framed.setGeometry(area.adjusted(200, 150, 400, 300));
        fit_on_screen(framed);
        QVERIFY(area.contains(framed.geometry()));
        QVERIFY(framed.geometry().top() >= area.top() + framed.fontMetrics().height());
        QVERIFY(framed.geometry().left() > area.left());

        QWidget centred;
        centred.resize(area.size() + QSize(100, 100));
        centre_on_screen(centred);
        QVERIFY(area.contains(centred.geometry()));
        QVERIFY(centred.geometry().top() >= area.top() + centred.fontMetrics().height());

        QWidget bare(nullptr, Qt::FramelessWindowHint);
        bare.setGeometry(area.adjusted(200, 150, 400, 300));
        fit_on_screen(bare);
        QCOMPARE(bare.geometry(), area);

        QWidget fitting;
        fitting.setGeometry(QRect(area.topLeft(), QSize(200, 100)));
        fit_on_screen(fitting);
        QCOMPARE(fitting.geometry(), QRect(area.topLeft(), QSize(200, 100)));
    }

    void an_unknown_screen_leaves_the_frame_alone() {
        QCOMPARE(fit_rect_inside(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10));
    }
};

QTEST_MAIN(TestScreenPlacement)
#include "test_screen_placement.moc"

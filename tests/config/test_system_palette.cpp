// How readable a colour is on another: the contrast ratio against the
// guidelines' published values (each channel weighed on its own, so red and
// blue cannot swap places), and the text colour chosen for a background,
// which keeps the preferred one only when it is readable.
#include "config/system_palette.h"

#include <QTest>

using namespace zk;

class TestSystemPalette : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contrast_ratio_is_the_guidelines_measure_data() {
        QTest::addColumn<COLORREF>("a");
        QTest::addColumn<COLORREF>("b");
        QTest::addColumn<double>("ratio");
        const COLORREF black = rgb(0, 0, 0), white = rgb(255, 255, 255);
        QTest::newRow("black on white") << black << white << 21.0;
        QTest::newRow("white on black") << white << black << 21.0;
        QTest::newRow("the same colour") << rgb(0x80, 0x40, 0x20) << rgb(0x80, 0x40, 0x20) << 1.0;
        // The greys either side of 4.5:1 on white.
        QTest::newRow("#767676 on white") << rgb(0x76, 0x76, 0x76) << white << 4.54;
        QTest::newRow("#777777 on white") << rgb(0x77, 0x77, 0x77) << white << 4.48;
        QTest::newRow("red on black") << rgb(255, 0, 0) << black << 5.25;
        QTest::newRow("green on black") << rgb(0, 255, 0) << black << 15.30;
        QTest::newRow("blue on black") << rgb(0, 0, 255) << black << 2.44;
        // A palette entry is measured by the colour it shows (entry 0 is black).
        QTest::newRow("palette black on white") << palette_index(0) << white << 21.0;
    }
    void contrast_ratio_is_the_guidelines_measure() {
        QFETCH(COLORREF, a);
        QFETCH(COLORREF, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(contrast_ratio(a, b) - ratio) < 0.01,
                 qPrintable(QStringLiteral("%1:1, not %2:1").arg(contrast_ratio(a, b)).arg(ratio)));
    }

    void the_text_colour_is_readable_on_its_background_data() {
        QTest::addColumn<COLORREF>("preferred");
        QTest::addColumn<COLORREF>("background");
        QTest::addColumn<COLORREF>("chosen");
        const COLORREF black = rgb(0, 0, 0), white = rgb(255, 255, 255);
        const COLORREF light_blue = rgb(166, 202, 240), dark_grey = rgb(0x1e, 0x1e, 0x1e);
        const COLORREF light_text = rgb(0xf0, 0xf0, 0xf0);
        QTest::newRow("dark text on light blue: kept") << black << light_blue << black;
        QTest::newRow("a dark palette's text on light blue: black")
            << light_text << light_blue << black;
        QTest::newRow("a dark palette's text on its own base: kept")
            << light_text << dark_grey << light_text;
        QTest::newRow("dark text on a dark base: white")
            << rgb(0x30, 0x30, 0x30) << dark_grey << white;
        QTest::newRow("just readable grey: kept")
            << rgb(0x76, 0x76, 0x76) << white << rgb(0x76, 0x76, 0x76);
        QTest::newRow("just unreadable grey: black") << rgb(0x77, 0x77, 0x77) << white << black;
    }
    void the_text_colour_is_readable_on_its_background() {
        QFETCH(COLORREF, preferred);
        QFETCH(COLORREF, background);
        QFETCH(COLORREF, chosen);
        QCOMPARE(readable_text_color(preferred, background), chosen);
        QVERIFY(contrast_ratio(readable_text_color(preferred, background), background) >= 4.5);
    }
};

QTEST_MAIN(TestSystemPalette)
#include "test_system_palette.moc"

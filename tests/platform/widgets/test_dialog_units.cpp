// Dialog units: template sizes round to the nearest pixel, as the
// platform's dialogs do, and follow the font.
#include "platform/widgets/dialog_units.h"

#include <QApplication>
#include <QtTest>

using namespace zk;

// Checks DialogUnits through its static scale() with a table of worked numbers, then through whole
// rectangles made from two fonts that differ only in pixel size. Qt Test fills the table from the
// _data slot and calls the slot of the same name once per row.
class TestDialogUnits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizes_round_to_the_nearest_pixel_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("per");
        QTest::addColumn<int>("pixels");
        QTest::newRow("exact") << 8 << 6 << 4 << 12;
        // Pixels are units * base / per: 3 * 6 / 4 is 4.5 and becomes 5.
        QTest::newRow("a half goes up") << 3 << 6 << 4 << 5;
        QTest::newRow("below a half goes down") << 1 << 5 << 4 << 1;
        QTest::newRow("above a half goes up") << 3 << 5 << 4 << 4;
        QTest::newRow("vertical") << 7 << 13 << 8 << 11;
        QTest::newRow("nothing") << 0 << 13 << 8 << 0;
        // This is -4.5. Adding a half and truncating would give -4, so negative values need
        // rounding of their own.
        QTest::newRow("negative halves away from zero") << -3 << 6 << 4 << -5;
    }
    void sizes_round_to_the_nearest_pixel() {
        QFETCH(int, units);
        QFETCH(int, base);
        QFETCH(int, per);
        QFETCH(int, pixels);
        QCOMPARE(DialogUnits::scale(units, base, per), pixels);
    }

    void a_larger_font_gives_larger_units() {
        QFont small = QApplication::font();
        small.setPixelSize(10);
        QFont large = small;
        large.setPixelSize(20);
        const QRect a = DialogUnits(small).to_pixels(4, 8, 100, 40);
        const QRect b = DialogUnits(large).to_pixels(4, 8, 100, 40);
        QVERIFY(a.width() > 0 && a.height() > 0);
        QVERIFY(b.width() > a.width());
        QVERIFY(b.height() > a.height());
        QCOMPARE(a.y(), DialogUnits(small).height(8));
    }
};

QTEST_MAIN(TestDialogUnits)
#include "test_dialog_units.moc"

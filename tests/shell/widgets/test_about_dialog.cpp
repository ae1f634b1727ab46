// The about box: the version and sockets texts land in controls 300 and
// 301 as plain text, a long description wraps inside its area, OK accepts,
// Escape cancels, and the box is centred over its owner or the screen.
#include "shell/widgets/about_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

using namespace zk;

namespace {

// Finds a label by its object name, which is the control id in decimal, so id 300 is looked up as
// "300". The result is null when no label has that name, so callers check it before use.
QLabel* control(const AboutDialog& dialog, int id) {
    return dialog.findChild<QLabel*>(QString::number(id));
}

} // namespace

// Every slot builds its own dialog, so no state passes from one test to the next.
class TestAboutDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_texts_go_into_their_controls_as_plain_text() {
        AboutDialog dialog(QStringLiteral("1.26, 64-bit"), QStringLiteral("<b>sockets</b>"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About Zandrik"));
        QLabel* version = control(dialog, AboutDialog::version_id);
        QLabel* winsock = control(dialog, AboutDialog::winsock_id);
        QVERIFY(version && winsock);
        QCOMPARE(version->text(), QStringLiteral("1.26, 64-bit"));
        QCOMPARE(winsock->text(), QStringLiteral("<b>sockets</b>"));
        // text() gives back the raw string even from a label that renders markup, so the
        // comparison above does not prove plain display. The format of each label is checked too:
        // Qt's default, AutoText, would show "<b>sockets</b>" in bold.
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
        QStringList texts;
        for (const QLabel* label : labels) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            texts << label->text();
        }
        QVERIFY(texts.contains(QStringLiteral("Zandrik (tm) - TALK for Linux")));
        QVERIFY(texts.contains(QStringLiteral("Version")));
        QVERIFY(texts.contains(QStringLiteral("Sockets:")));
        QVERIFY(dialog.has_picture());
    }

    void a_long_description_wraps_inside_its_area() {
        const QString description = QStringLiteral(
            "Linux IPv4 sockets (kernel 6.1.0-28-amd64, x86_64); error numbers are shown as "
            "WinSock 1.1 numbers, each with its Linux name");
        AboutDialog dialog(QStringLiteral("1.26, 64-bit"), description);
        QLabel* winsock = control(dialog, AboutDialog::winsock_id);
        QVERIFY(winsock->wordWrap());
        const QRect area = winsock->geometry();
        QVERIFY(QRect(QPoint(0, 0), dialog.size()).contains(area));
        // heightForWidth() is the height the wrapped text needs at the area's width. If it were
        // more than the area's height, the last lines would be cut off.
        QVERIFY(winsock->heightForWidth(area.width()) <= area.height());
        // Proves the sample is long enough: on one line it would be wider than the area. A short
        // text would meet the checks above without ever wrapping.
        QVERIFY(winsock->fontMetrics().horizontalAdvance(description) > area.width());
    }

    void ok_accepts_and_escape_cancels_data() {
        QTest::addColumn<bool>("press_ok");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << true << int(QDialog::Accepted);
        QTest::newRow("Escape") << false << int(QDialog::Rejected);
    }
    void ok_accepts_and_escape_cancels() {
        QFETCH(bool, press_ok);
        QFETCH(int, result);
        AboutDialog dialog(QStringLiteral("1.26, 64-bit"), QStringLiteral("sockets"));
        auto* ok = dialog.findChild<QPushButton*>(QString::number(AboutDialog::ok_id));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // exec() blocks in its own event loop, so the key or click has to be queued beforehand. A
        // zero timer fires once that loop runs.
        QTimer::singleShot(0, &dialog, [&] {
            if (press_ok)
                ok->click();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        // Bounded: a second shot ends a box that ignored the first.
        QTimer::singleShot(5000, &dialog, [&] { dialog.done(-1); });
        // exec() returns the code the box ended with, 1 for Accepted and 0 for Rejected. The -1 of
        // the bounding timer matches neither row, so a box that stays open fails the test and does
        // not hang it.
        QCOMPARE(dialog.exec(), result);
    }

    void the_box_is_centred_over_a_visible_owner_or_the_screen() {
        QWidget owner;
        owner.setGeometry(40, 60, 700, 500);
        owner.show();
        AboutDialog over_owner(QStringLiteral("1.26"), QStringLiteral("s"), &owner);
        // The box is never shown, so this reads the position its constructor gave it.
        const QPoint centre = QRect(over_owner.pos(), over_owner.size()).center();
        // The length is the sum of the distances in x and y, so 2 leaves a pixel of rounding on
        // each axis. Without a window frame the owner's centre is (389, 309).
        QVERIFY((centre - owner.frameGeometry().center()).manhattanLength() <= 2);

        // The hidden owner is still passed as the parent, yet its place must not count: the box
        // has to fall back to the screen's available area.
        owner.hide();
        AboutDialog on_screen(QStringLiteral("1.26"), QStringLiteral("s"), &owner);
        const QRect screen = owner.screen()->availableGeometry();
        const QPoint screen_centre = QRect(on_screen.pos(), on_screen.size()).center();
        QVERIFY((screen_centre - screen.center()).manhattanLength() <= 2);
    }
};

QTEST_MAIN(TestAboutDialog)
#include "test_about_dialog.moc"

// The window style dialog: "&Apply" only for a talk window, the samples
// laid out by orientation, the font dialog starting on the font's own
// style, "&Edit colors" growing and shrinking the dialog by the same
// amount, the palette's clicks, and "Set &Defaults" writing its keys in
// their order and format.
#include "config/settings.h"
#include "config/system_palette.h"
#include "platform/desktop.h"
#include "platform/help.h"
#include "session/widgets/pane_style.h"
#include "session/widgets/window_style_dialog.h"
#include "support/dialog_lab.h"
#include "support/modal_dialogs.h"
#include "testing/message_box_recorder.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace zk;
using namespace zk::test;

namespace {

// The dialog's controls have their numeric id as object name. An id without a button gives null,
// which the callers do not check, so pass only ids the dialog has.
QPushButton* button(const QWidget* dialog, int id) {
    return dialog->findChild<QPushButton*>(QString::number(id));
}

// A negative height is the character height in pixels, here 13. The settings file holds points
// instead: 13 * 72 / 96 is 9.75, in line with the "/9" expected further down.
LogFont ms_sans_serif() {
    LogFont font;
    font.face = QStringLiteral("MS Sans Serif");
    font.height = -13;
    font.charset = DEFAULT_CHARSET;
    return font;
}

// A dialog as a talk window opens it, on fixed colours.
std::unique_ptr<WindowStyleDialog> dialog_for(bool for_window, bool side_by_side = false) {
    // The colours go in as remote text, remote background, local text, local background. The tests
    // rely on this: local text starts red, and the remote side starts black on
    // THEIR_BACK_FALLBACK.
    auto dialog = std::make_unique<WindowStyleDialog>(rgb(0, 0, 0), THEIR_BACK_FALLBACK,
                                                      rgb(255, 0, 0), rgb(255, 255, 255),
                                                      ms_sans_serif(), side_by_side, nullptr,
                                                      for_window);
    return dialog;
}

// Only the press is sent, with no release, so the dialog has to act on the press.
void right_click(QWidget* widget, const QPoint& point) {
    send_mouse(widget, QEvent::MouseButtonPress, point, Qt::RightButton, Qt::RightButton);
}

} // namespace

class TestWindowStyleDialog : public QObject, public DialogLab {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        make_lab();
    }
    void cleanup() {
        end_lab();
    }

    // The two dialogs differ only in for_window, so the state of the Apply button follows from
    // that flag alone.
    void apply_is_offered_only_for_a_talk_window() {
        auto for_window = dialog_for(true);
        QCOMPARE(for_window->windowTitle(), QStringLiteral("Window Style"));
        QVERIFY(button(for_window.get(), WindowStyleDialog::apply_id)->isEnabled());
        auto defaults = dialog_for(false);
        QVERIFY(!button(defaults.get(), WindowStyleDialog::apply_id)->isEnabled());
        button(defaults.get(), WindowStyleDialog::help_id)->click();
        // Comparing the whole vector also checks that one click asks for help exactly once.
        QCOMPARE(help_recorder.contexts, std::vector<unsigned>{0x20000 + 3669});
        // Label 501 is the local sample and 502 the remote one, here and in the tests below.
        QCOMPARE(defaults->findChild<QLabel*>(QStringLiteral("501"))->text(),
                 QStringLiteral("A sample of local text"));
        QCOMPARE(defaults->findChild<QLabel*>(QStringLiteral("502"))->text(),
                 QStringLiteral("A sample of remote text"));
    }

    void the_samples_follow_the_orientation_data() {
        QTest::addColumn<bool>("side_by_side");
        QTest::newRow("one above the other") << false;
        QTest::newRow("side by side") << true;
    }
    // The expected rectangles are worked out from the frame around the samples, so the test holds
    // for whatever size the dialog gets from the fonts in use.
    void the_samples_follow_the_orientation() {
        QFETCH(bool, side_by_side);
        auto dialog = dialog_for(true, side_by_side);
        const QRect area = dialog->findChild<QFrame*>(QStringLiteral("301"))->geometry();
        const int x0 = area.left(), y0 = area.top();
        const int x1 = x0 + area.width(), y1 = y0 + area.height();
        // The samples keep 4 pixels from the frame's edge and 1 from the middle line on either
        // side. With x0 = 10 and a width of 200, x1 is 210 and mx is 110: side by side, the local
        // sample runs from 14 up to 109 and the remote one from 111 up to 206, each 95 wide.
        const int mx = x0 + (x1 - x0) / 2, my = y0 + (y1 - y0) / 2;
        // Right and bottom as the platform's rectangles give them: one past the last pixel.
        auto span = [](int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); };
        const QRect local = side_by_side ? span(x0 + 4, y0 + 4, mx - 1, y1 - 4)
                                         : span(x0 + 4, y0 + 4, x1 - 4, my - 1);
        const QRect remote = side_by_side ? span(mx + 1, y0 + 4, x1 - 4, y1 - 4)
                                          : span(x0 + 4, my + 1, x1 - 4, y1 - 4);
        QCOMPARE(dialog->local_sample_rect(), local);
        QCOMPARE(dialog->remote_sample_rect(), remote);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("501"))->geometry(), local);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("502"))->geometry(), remote);
        // Switching twice must give back exactly the first rectangles, so the layout may not drift
        // with repeated clicks.
        button(dialog.get(), WindowStyleDialog::switch_id)->click();
        QCOMPARE(dialog->side_by_side(), !side_by_side);
        QVERIFY(dialog->local_sample_rect() != local);
        button(dialog.get(), WindowStyleDialog::switch_id)->click();
        QCOMPARE(dialog->local_sample_rect(), local);
        QCOMPARE(dialog->remote_sample_rect(), remote);
    }

    void edit_colors_grows_and_shrinks_by_the_same_amount() {
        auto dialog = dialog_for(true);
        dialog->show();
        // Sizes and positions are read only after the window is exposed, since showing it may
        // still change them.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QSize before = dialog->size();
        std::vector<QPoint> places;
        // These four buttons sit below the place where the palette opens and have to move down;
        // the font button is measured too because it has to stay.
        const int moving[] = {WindowStyleDialog::apply_id, WindowStyleDialog::cancel_id,
                              WindowStyleDialog::defaults_id, WindowStyleDialog::help_id};
        for (int id : moving)
            places.push_back(button(dialog.get(), id)->pos());
        const QPoint style_button = button(dialog.get(), WindowStyleDialog::font_id)->pos();
        const int tm = dialog->fontMetrics().height();
        // A palette cell is a square of side w: ten columns share the width left by a 3 pixel
        // margin on each side. The dialog grows by two rows of cells, two text lines and 12
        // pixels. For a width of 406 and a text height of 16, w is 40 and d is 32 + 80 + 12 = 124.
        const int w = (before.width() - 6) / 10;
        const int d = 2 * tm + 2 * w + 12;

        button(dialog.get(), WindowStyleDialog::edit_colors_id)->click();
        QVERIFY(dialog->editing_colors());
        QCOMPARE(dialog->size(), QSize(before.width(), before.height() + d));
        // The palette opens at the height where the buttons stood, which is why they must move by
        // the full d.
        QCOMPARE(dialog->palette_rect(), QRect(3, places[0].y(), before.width() - 6, 2 * w));
        for (std::size_t i = 0; i < places.size(); ++i)
            QCOMPARE(button(dialog.get(), moving[i])->pos(), places[i] + QPoint(0, d));
        QCOMPARE(button(dialog.get(), WindowStyleDialog::font_id)->pos(), style_button);

        // Closing must subtract what opening added; a difference of one pixel would add up over
        // repeated clicks.
        button(dialog.get(), WindowStyleDialog::edit_colors_id)->click();
        QVERIFY(!dialog->editing_colors());
        QCOMPARE(dialog->size(), before);
        for (std::size_t i = 0; i < places.size(); ++i)
            QCOMPARE(button(dialog.get(), moving[i])->pos(), places[i]);
    }

    // A left click sets the text colour and a right click the background, in both cases for the
    // selected sample only.
    void palette_clicks_colour_the_selected_sample() {
        auto dialog = dialog_for(true);
        // Before the palette is open, clicks do nothing.
        press(dialog.get(), dialog->remote_sample_rect().center());
        // The local sample is selected from the start, and the press on the remote one has not
        // changed that because the palette is still closed.
        QVERIFY(dialog->local_selected());
        button(dialog.get(), WindowStyleDialog::edit_colors_id)->click();
        QVERIFY(dialog->local_selected());
        press(dialog.get(), dialog->palette_cell(0).center());
        right_click(dialog.get(), dialog->palette_cell(19).center());
        QCOMPARE(dialog->my_text_color(), palette_index(0));
        QCOMPARE(dialog->my_back_color(), palette_index(19));
        // The remote colours still have their starting values, so the two clicks reached the local
        // sample alone.
        QCOMPARE(dialog->their_text_color(), rgb(0, 0, 0));
        QCOMPARE(dialog->their_back_color(), THEIR_BACK_FALLBACK);
        // Cells by row and column: the second row starts at entry 10.
        press(dialog.get(), dialog->palette_cell(10).topLeft());
        QCOMPARE(dialog->my_text_color(), palette_index(10));
        // Cell 10 was hit at its first pixel and cell 9 is hit at its last, since
        // QRect::bottomRight() is still inside the rectangle. A hit test off by one would pick a
        // neighbouring cell or none.
        press(dialog.get(), dialog->palette_cell(9).bottomRight());
        QCOMPARE(dialog->my_text_color(), palette_index(9));

        // A click on the remote sample selects it; the palette then colours it.
        press(dialog.get(), dialog->remote_sample_rect().center());
        QVERIFY(!dialog->local_selected());
        press(dialog.get(), dialog->palette_cell(7).center());
        right_click(dialog.get(), dialog->palette_cell(13).center());
        QCOMPARE(dialog->their_text_color(), palette_index(7));
        QCOMPARE(dialog->their_back_color(), palette_index(13));
        QCOMPARE(dialog->my_text_color(), palette_index(9));
        // The remote sample shows its colours from the fixed palette.
        const QPalette shown = dialog->findChild<QLabel*>(QStringLiteral("502"))->palette();
        // The dialog keeps palette references, not colours, so the label has to resolve them:
        // entry 7 shows as light grey text and entry 13 as a red background.
        QCOMPARE(shown.color(QPalette::WindowText), QColor(192, 192, 192));
        QCOMPARE(shown.color(QPalette::Window), QColor(255, 0, 0));
        press(dialog.get(), dialog->local_sample_rect().center());
        QVERIFY(dialog->local_selected());
    }

    // Right to left the dialog is mirrored: the local sample on the right,
    // the palette's first cell at the right end, and clicks where they show.
    void right_to_left_mirrors_the_samples_and_the_palette() {
        // The direction is set before the dialog is made, so the dialog is laid out mirrored from
        // the start.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // A failing QVERIFY returns from the test at once; the guard still restores the direction
        // for the tests after it.
        const auto back = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        auto dialog = dialog_for(true, true);
        // The dialog reports its rectangles in left-to-right coordinates, and this turns them into
        // the places on the widget. QRect::right() is the last pixel inside, hence the extra 1: in
        // a dialog 400 wide, a rectangle at 10 with width 50 ends at 59 and is shown at 400 - 1 -
        // 59 = 340, again 10 pixels from the edge.
        const auto shown = [&](const QRect& ltr) {
            return QRect(dialog->width() - 1 - ltr.right(), ltr.top(), ltr.width(), ltr.height());
        };
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("501"))->geometry(),
                 shown(dialog->local_sample_rect()));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("502"))->geometry(),
                 shown(dialog->remote_sample_rect()));
        QVERIFY(button(dialog.get(), WindowStyleDialog::help_id)->x() <
                button(dialog.get(), WindowStyleDialog::apply_id)->x());
        button(dialog.get(), WindowStyleDialog::edit_colors_id)->click();
        // Clicks are sent where the cell is shown, so the dialog must mirror the point back before
        // it looks up the cell.
        press(dialog.get(), shown(dialog->palette_cell(0)).center());
        QCOMPARE(dialog->my_text_color(), palette_index(0));
        press(dialog.get(), shown(dialog->remote_sample_rect()).center());
        QVERIFY(!dialog->local_selected());
        right_click(dialog.get(), shown(dialog->palette_cell(19)).center());
        QCOMPARE(dialog->their_back_color(), palette_index(19));
    }

    // One colour is changed before the defaults are set, so the file must show the edited value
    // beside the untouched ones.
    void set_defaults_writes_the_keys_in_their_order() {
        auto dialog = dialog_for(false, true);
        button(dialog.get(), WindowStyleDialog::edit_colors_id)->click();
        right_click(dialog.get(), dialog->palette_cell(7).center());
        button(dialog.get(), WindowStyleDialog::defaults_id)->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Colours are decimal COLORREF values with red in the lowest byte, so 255 is pure red. The
        // high byte tells the kind: 16777223 is 0x01000007, palette entry 7, and 49334950 is
        // 0x02F0CAA6, the palette-relative colour (166, 202, 240). The whole text is compared, so
        // order and line ends count too.
        QCOMPARE(ini_text(), QByteArray("[Zandrik]\ndefault_font=MS Sans Serif/9\n"
                                        "orientation=side/side\ntheir_back_color=49334950\n"
                                        "my_back_color=16777223\ntheir_text_color=0\n"
                                        "my_text_color=255\n"));
        // The running settings change together with the file, so a new default applies without
        // loading the file again.
        QCOMPARE(settings.talk_font, ms_sans_serif());
        QVERIFY(settings.side_by_side);
        QCOMPARE(settings.my_back_color, palette_index(7));
        QCOMPARE(settings.my_text_color, rgb(255, 0, 0));
        QCOMPARE(settings.their_back_color, THEIR_BACK_FALLBACK);
        // Up/down written as such.
        auto again = dialog_for(false, false);
        // The file now exists from the first dialog; this one must replace the orientation written
        // there.
        button(again.get(), WindowStyleDialog::defaults_id)->click();
        QVERIFY(ini_text().contains("orientation=up/down\n"));
    }

    void cancel_changes_nothing() {
        // A copy taken before the dialog opens is what the settings are compared with after the
        // layout and a colour were changed in it.
        const Settings kept = settings;
        auto dialog = dialog_for(false);
        button(dialog.get(), WindowStyleDialog::switch_id)->click();
        button(dialog.get(), WindowStyleDialog::edit_colors_id)->click();
        press(dialog.get(), dialog->palette_cell(3).center());
        button(dialog.get(), WindowStyleDialog::cancel_id)->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // ini_text() gives this marker when there is no file, so cancelling must not even create
        // one.
        QCOMPARE(ini_text(), QByteArray("<absent>"));
        QCOMPARE(settings.my_text_color, kept.my_text_color);
        QCOMPARE(settings.side_by_side, kept.side_by_side);
    }

    void the_font_dialog_starts_on_the_fonts_own_style_data() {
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        // Weight 0 means that no weight was asked for, which differs from an explicit 400.
        QTest::newRow("regular") << 0 << false;
        QTest::newRow("bold") << 700 << false;
        QTest::newRow("bold italic") << 700 << true;
    }
    void the_font_dialog_starts_on_the_fonts_own_style() {
        QFETCH(int, weight);
        QFETCH(bool, italic);
        const QString face = QStringLiteral("DejaVu Sans");
        // Without this family Qt would offer a substitute, and the checks on family and style
        // would say nothing about the dialog.
        if (!QFontDatabase::families().contains(face))
            QSKIP("DejaVu Sans is not installed");
        LogFont start;
        start.face = face;
        start.height = -16;
        start.weight = weight;
        start.italic = italic;
        WindowStyleDialog dialog(rgb(0, 0, 0), rgb(255, 255, 255), rgb(0, 0, 0),
                                 rgb(255, 255, 255), start, false, nullptr, true);
        QFont offered;
        bool ran = false;
        // The handler is set up before the click because the click does not return until the font
        // dialog closes. A failing QVERIFY inside the lambda leaves only the lambda, so the flag
        // lets the test itself see whether the handler got that far.
        when_modal([&](QWidget* modal) {
            auto* fonts = qobject_cast<QFontDialog*>(modal);
            QVERIFY(fonts);
            ran = true;
            offered = fonts->currentFont();
            // Accepting without a change sends the offered font back through the conversion, which
            // must not alter it.
            fonts->accept();
        });
        button(&dialog, WindowStyleDialog::font_id)->click();
        QVERIFY(ran);
        QCOMPARE(offered.family(), face);
        QCOMPARE(offered.italic(), italic);
        // Weight 0 is offered as Normal, since a QFont needs a real weight.
        QCOMPARE(offered.weight(), weight == 0 ? int(QFont::Normal) : weight);
        QCOMPARE(dialog.font().italic, italic);
        // On the way back Normal must become 0 again for the regular row, so that accepting an
        // unchanged font leaves the stored one the same.
        QCOMPARE(dialog.font().weight, weight);
        QCOMPARE(dialog.font().face, face);
        QCOMPARE(dialog.font().height, -16);
        QCOMPARE(to_qfont(dialog.font()).italic(), italic);
    }

    void a_cancelled_font_dialog_keeps_the_font() {
        auto dialog = dialog_for(true);
        // Replacing choose_font avoids a real font dialog; an empty optional stands for a
        // cancelled one.
        dialog->choose_font = [](QWidget*, const QFont&) { return std::optional<QFont>(); };
        button(dialog.get(), WindowStyleDialog::font_id)->click();
        QCOMPARE(dialog->font(), ms_sans_serif());
        QFont courier(QStringLiteral("Courier New"));
        // The size is given in pixels, so 20 comes back as the height -20 without depending on the
        // screen's resolution.
        courier.setPixelSize(20);
        dialog->choose_font = [&](QWidget*, const QFont&) { return std::optional<QFont>(courier); };
        button(dialog.get(), WindowStyleDialog::font_id)->click();
        QCOMPARE(dialog->font().face, QStringLiteral("Courier New"));
        QCOMPARE(dialog->font().height, -20);
        // The choice must also reach the sample on show, not just the stored font.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("501"))->font().pixelSize(), 20);
    }
};

QTEST_MAIN(TestWindowStyleDialog)
#include "test_window_style_dialog.moc"

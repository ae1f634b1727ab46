// The installer's frame window and dialogs on the offscreen platform: the
// background and logo, the directory dialog with its picker, and whole
// installations answered through the real dialogs.
#include "setup/installer.h"
#include "setup/setup_platform.h"
#include "setup/widgets/directory_dialog.h"
#include "setup/widgets/setup_frame.h"
#include "setup/widgets/widgets_setup_dialogs.h"
#include "support/window_texts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zk;

namespace {

// False when the file can't be opened or when fewer bytes are taken than given. An existing file
// of that name is emptied first.
bool write_file(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Clicks the button of a dialog that bears this text.
bool click_button(QWidget* dialog, const QString& text) {
    // findChildren looks through all descendants, so buttons inside a button box are found too.
    // The text must match exactly, a mnemonic's "&" included. The search ends with the click,
    // because click() runs its handlers at once and may close the dialog.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisible()) {
            button->click();
            return true;
        }
    }
    return false;
}

// Answers each modal dialog as it opens with the next step of a script,
// and records the captions in order. A dialog with no step left is cancelled.
class DialogAnswerer : public QObject {
public:
    using Step = std::function<void(QWidget*)>;
    // Taken from the front, one for each dialog; a step gets the dialog as its argument and is
    // expected to close it.
    QList<Step> steps;
    QStringList captions;

    // exec() blocks the test but runs an event loop of its own, and this timer fires inside it.
    // That is how a dialog gets answered from the same thread, so the answerer must exist before
    // the dialog opens.
    DialogAnswerer() {
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, &DialogAnswerer::answer);
        timer_.start();
    }

private:
    // Runs on each tick and mostly finds nothing to do: no modal window, one already answered, or
    // one not yet on screen.
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_ || !modal->isVisible())
            return;
        // Set before the step runs. A step may itself run the event loop, and the next tick would
        // otherwise answer the same dialog again and use up a step meant for a later one.
        last_ = modal;
        captions << modal->windowTitle();
        if (steps.isEmpty()) {
            // Cancel is tried first; OK closes a notice that has no Cancel button. The caption is
            // recorded by now, so a surplus dialog still shows up in the comparison of captions.
            click_button(modal, QStringLiteral("Cancel")) || click_button(modal, QStringLiteral("OK"));
            return;
        }
        // The step leaves the list before it is called, so a dialog opened from within it gets the
        // step after it.
        steps.takeFirst()(modal);
        // A step that failed before answering must not leave the run waiting.
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->reject();
    }

    QTimer timer_;
    // A QPointer turns null when its dialog is deleted. With a plain pointer, a new dialog created
    // at the same address would be taken for the answered one and left waiting.
    QPointer<QWidget> last_;
};

// Steps: press OK, press Cancel, or enter a directory and press OK.
DialogAnswerer::Step press(const QString& text) {
    // A failing QVERIFY records the failure and leaves only this lambda, not the test function.
    // The answerer then rejects the dialog that is still open, and the test runs on to its own
    // checks.
    return [text](QWidget* dialog) { QVERIFY(click_button(dialog, text)); };
}
DialogAnswerer::Step enter(const QString& directory) {
    return [directory](QWidget* dialog) {
        // Found by object name, so renaming the field in the dialog breaks the steps that type a
        // directory.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("directory_edit"));
        QVERIFY(edit);
        edit->setText(directory);
        QVERIFY(click_button(dialog, QStringLiteral("OK")));
    };
}

// Presses the button of a dialog's button box that has this role,
// whatever language it speaks.
bool press_role(QWidget* dialog, QDialogButtonBox::ButtonRole role) {
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == role) {
                // Returns straight after the click, since the handlers may close the dialog and
                // the lists being walked are not needed again.
                button->click();
                return true;
            }
    return false;
}

// Captions are compared as whole strings, in the order the dialogs opened. The two blanks after
// the colon in missing_caption are part of the text.
const QString directory_caption = QStringLiteral("Zandrik installation directory");
const QString bad_caption = QStringLiteral("Zandrik Setup: Bad target directory!");
const QString missing_caption = QStringLiteral("Zandrik Setup:  Couldn't read file!");
const QString finished_caption = QStringLiteral("Zandrik Setup Finished!");
const QString failed_caption = QStringLiteral("Installation Failed!");

} // namespace

// The tests share one temporary directory. Its source folder holds the program and its GUI part
// from the start, while the help file is written or removed by each installing row. Each such row
// installs into a target of its own, so no row finds what another left.
class TestSetupWidgets : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

private Q_SLOTS:
    // Runs once before the other tests. The help file is left out on purpose here: the installing
    // tests decide row by row whether it exists.
    void initTestCase() {
        // The frame's closing must not end the test run.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("source")));
        QVERIFY(write_file(path(QStringLiteral("source/zndrk32")), "program"));
        QVERIFY(write_file(path(QStringLiteral("source/zndrk32-desktop.so")), "its GUI part"));
    }

    // Browse's own dialog (Qt's, offscreen) keeps no history file:
    // setup writes nothing but the installed files.
    void the_directory_picker_leaves_no_file_behind() {
        // An empty directory of its own, so that whatever is found in it afterwards was written
        // while the picker was open.
        QTemporaryDir config;
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        bool shown = false;
        DialogAnswerer answerer;
        answerer.steps << [&](QWidget* picker) {
            shown = qobject_cast<QFileDialog*>(picker) != nullptr;
            if (auto* dialog = qobject_cast<QDialog*>(picker))
                dialog->reject();
        };
        // Blocks until the step above rejects the picker; a rejected picker gives an empty string.
        QCOMPARE(DirectoryDialog::pick_with_file_dialog(nullptr, dir.path()), QString());
        // Put back before the checks below, because a failing QVERIFY leaves the function at once.
        // A variable that was unset comes back empty, which the XDG rules treat alike.
        qputenv("XDG_CONFIG_HOME", saved);
        // Without this the test would also pass if no file dialog had opened, since nothing would
        // have been written then either.
        QVERIFY(shown);
        // Hidden entries count too, as settings files often begin with a dot. On failure the
        // message lists the names found.
        const QStringList left = QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

    void directory_dialog_returns_whole_text_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("ok");
        // An empty "entered" stands for pressing OK on the text the dialog opened with.
        QTest::newRow("default kept") << QString() << true;
        // Two blanks before and one after must come back as typed: the result is the whole text,
        // not a trimmed path.
        QTest::newRow("blanks kept") << QStringLiteral("  /opt/my zandrik/ ") << true;
        QTest::newRow("cancel") << QStringLiteral("/elsewhere") << false;
    }
    void directory_dialog_returns_whole_text() {
        QFETCH(QString, entered);
        QFETCH(bool, ok);
        DirectoryDialog dialog(QStringLiteral("/home/user/zandrik/"));
        QCOMPARE(dialog.windowTitle(), directory_caption);
        QCOMPARE(dialog.directory_edit()->text(), QStringLiteral("/home/user/zandrik/"));
        QCOMPARE(dialog.browse_button()->text(), QStringLiteral("&Browse..."));
        // Read before exec(), while the field still holds its opening text.
        const QString expected = entered.isEmpty() ? dialog.directory_edit()->text() : entered;
        DialogAnswerer answerer;
        answerer.steps << (ok ? (entered.isEmpty() ? press(QStringLiteral("OK")) : enter(entered))
                              : press(QStringLiteral("Cancel")));
        QCOMPARE(dialog.exec(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (ok)
            QCOMPARE(dialog.result_text(), expected);
    }

    // The picked directory is named in a box and goes into the field; the
    // picker opens at the field's directory or its nearest existing parent.
    void browse_fills_field_data() {
        // "field" is the text the dialog opens with, "picked" what the picker returns, "start" the
        // directory the picker must be given, and "after" the field's text at the end.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("after");
        const QString base = dir.path();
        // Neither "new" nor "new/deeper" exists, so the search climbs to the base directory. The
        // slash at the end of the picked path is dropped, both in the field and in the box.
        QTest::newRow("picked") << base + QStringLiteral("/new/deeper/") << QStringLiteral("/opt/picked/")
                                << base << QStringLiteral("/opt/picked");
        QTest::newRow("existing field") << base + QStringLiteral("/source") << base
                                        << base + QStringLiteral("/source") << base;
        // An empty pick means the picker was cancelled: the field keeps its text. With no /x on
        // the machine, the nearest existing parent is the root.
        QTest::newRow("cancelled") << QStringLiteral("/x/y") << QString() << QStringLiteral("/")
                                   << QStringLiteral("/x/y");
    }
    void browse_fills_field() {
        QFETCH(QString, field);
        QFETCH(QString, picked);
        QFETCH(QString, start);
        QFETCH(QString, after);
        DirectoryDialog dialog(field);
        QString started_at;
        // Stands in for the real file dialog, so no picker window opens and the directory it was
        // asked to start from can be checked.
        dialog.set_picker([&](QWidget* parent, const QString& from) {
            // QCOMPARE contains a bare return, which does not compile in a lambda that returns a
            // QString. The inner lambda returns nothing and so can hold it.
            [&] { QCOMPARE(parent, static_cast<QWidget*>(&dialog)); }();
            started_at = from;
            return picked;
        });
        QString box_text;
        DialogAnswerer answerer;
        answerer.steps << [&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            QVERIFY(message);
            // As plain text, a directory name with "<" or "&" in it is shown literally and not
            // read as markup.
            QCOMPARE(message->textFormat(), Qt::PlainText);
            box_text = message->text();
            message->button(QMessageBox::Ok)->click();
        };
        // click() returns only when the picker has answered and the box, if there was one, is
        // closed, so the results can be compared right away.
        dialog.browse_button()->click();
        QCOMPARE(started_at, start);
        QCOMPARE(dialog.directory_edit()->text(), after);
        // For a cancelled pick the text must still be empty, which shows that no box opened; the
        // step then stays unused.
        QCOMPARE(box_text,
                 picked.isEmpty() ? QString() : QStringLiteral("Selected directory is ") + after);
    }

    // The rectangle 20,20 - 600,400 is the outer window, frame included,
    // not the client area (which would leave the window larger by its frame).
    void frame_rectangle_is_the_outer_window() {
        SetupPlatform platform;
        WidgetsSetupDialogs dialogs;
        Installer installer(platform, dialogs);
        SetupFrame frame(installer);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // This QRect constructor takes both corners as inside the rectangle: 20 to 599 is 580
        // pixels wide and 20 to 399 is 380 high. The comparison is retried, as the window system
        // may settle the geometry after the window is shown.
        QTRY_COMPARE(frame.frameGeometry(), QRect(QPoint(20, 20), QPoint(599, 399)));
        // The desktop draws a frame here, so the client area is the smaller.
        QVERIFY(frame.geometry() != frame.frameGeometry());
        QVERIFY(frame.frameGeometry().contains(frame.geometry()));
        frame.close();
    }

    // Band i is blue 255 - i, each height / 256 + 1 pixels high; the logo
    // shows where its mask is black, the background elsewhere.
    void frame_paints_bands_and_logo_data() {
        QTest::addColumn<int>("height");
        // 380 / 256 + 1 gives bands of 2 pixels, so 190 bands fit and the last is blue 66. At 255
        // the bands are 1 pixel high and end at blue 1; at 900 they are 4 high, 225 of them,
        // ending at blue 31.
        QTest::newRow("as opened") << 380;
        QTest::newRow("one-pixel bands") << 255;
        QTest::newRow("tall") << 900;
    }
    void frame_paints_bands_and_logo() {
        QFETCH(int, height);
        SetupPlatform platform;
        WidgetsSetupDialogs dialogs;
        Installer installer(platform, dialogs);
        SetupFrame frame(installer);
        QCOMPARE(frame.windowTitle(), QStringLiteral("Zandrik Setup"));
        frame.resize(580, height);
        // grab() renders the window into a pixmap without it being shown, so no frame or desktop
        // takes part.
        const QImage painted = frame.grab().toImage();
        QCOMPARE(painted.height(), height);
        const int band = height / 256 + 1;
        // Checks the first and last pixel row of each band at the right edge. At height 380, band
        // 189 covers rows 378 and 379. The min() keeps a band cut off by the lower edge from being
        // read outside the image.
        for (int i = 0; i < 256 && i * band < height; ++i) {
            for (int y : {i * band, std::min(height, (i + 1) * band) - 1})
                QCOMPARE(QColor(painted.pixel(579, y)), QColor(0, 0, 255 - i));
        }

        const QImage logo(QStringLiteral(":/setup/images/logo.png"));
        const QImage mask(QStringLiteral(":/setup/images/logo_mask.png"));
        // An image that failed to load has no size, and the loops below would then compare
        // nothing.
        QVERIFY(!logo.isNull());
        QCOMPARE(mask.size(), logo.size());
        int logo_pixels = 0;
        int background_pixels = 0;
        // Every third pixel in both directions is enough of a sample and keeps the number of
        // comparisons down.
        for (int y = 0; y < logo.height(); y += 3) {
            for (int x = 0; x < logo.width(); x += 3) {
                const bool shape = qGray(mask.pixel(x, y)) < 128;
                // y / band is the number of the band this row lies in: with bands of 2 pixels, row
                // 7 is in band 3 and must be blue 252.
                const QRgb expected = shape ? logo.pixel(x, y) : qRgb(0, 0, 255 - y / band);
                // Building a QColor from a QRgb ignores alpha, so only the red, green and blue
                // parts are compared.
                QCOMPARE(QColor(painted.pixel(x, y)).rgb(), QColor(expected).rgb());
                ++(shape ? logo_pixels : background_pixels);
            }
        }
        // Both kinds of pixel must turn up in number. A mask all black or all white would leave
        // one of the two rules untested.
        QVERIFY(logo_pixels > 100);
        QVERIFY(background_pixels > 100);
    }

    void installs_through_real_dialogs_data() {
        // An empty "help" means the source folder has no help file. A script word is the text of a
        // button to press, apart from "missing", which enters a directory that does not exist, and
        // "name", which checks the file named in the notice.
        QTest::addColumn<QString>("help");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("done");
        QTest::newRow("finished")
            << QStringLiteral("help") << QStringList{QStringLiteral("OK"), QStringLiteral("OK")}
            << QStringList{directory_caption, finished_caption} << true;
        // The files are in place when the last notice opens, so cancelling that notice must not
        // turn the result into a failure.
        QTest::newRow("finished, closed with Cancel")
            << QStringLiteral("help") << QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}
            << QStringList{directory_caption, finished_caption} << true;
        QTest::newRow("cancelled") << QStringLiteral("help")
                                   << QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}
                                   << QStringList{directory_caption, failed_caption} << false;
        // The second directory dialog is answered with a plain OK, yet the files must end up in
        // the default target. So it has to offer the default again, not the refused path.
        QTest::newRow("bad directory, then the default")
            << QStringLiteral("help")
            << QStringList{QStringLiteral("missing"), QStringLiteral("OK"), QStringLiteral("OK"),
                           QStringLiteral("OK")}
            << QStringList{directory_caption, bad_caption, directory_caption, finished_caption}
            << true;
        QTest::newRow("missing help")
            << QString()
            << QStringList{QStringLiteral("OK"), QStringLiteral("name"), QStringLiteral("OK")}
            << QStringList{directory_caption, missing_caption, failed_caption} << false;
    }
    void installs_through_real_dialogs() {
        QFETCH(QString, help);
        QFETCH(QStringList, script);
        QFETCH(QStringList, captions);
        QFETCH(bool, done);
        const QString help_file = path(QStringLiteral("source/zndrk32.hlp"));
        // An earlier row or test may have left the help file, and a row without help needs it
        // gone.
        QFile::remove(help_file);
        if (!help.isEmpty())
            QVERIFY(write_file(help_file, help.toUtf8()));
        // The row's tag names its target, as in "missing_help". The check for the installed file
        // at the end can then not be met by another row's installation.
        const QString target = path(QString::fromUtf8(QTest::currentDataTag()).replace(
            QLatin1Char(' '), QLatin1Char('_')));

        SetupPlatform platform;
        platform.set_search_path({path(QStringLiteral("source"))});
        platform.set_default_directory(target + QLatin1Char('/'));
        WidgetsSetupDialogs dialogs;
        Installer installer(platform, dialogs);
        QVERIFY(installer.choose_file_set());
        SetupFrame frame(installer);
        dialogs.set_frame(&frame);

        DialogAnswerer answerer;
        for (const QString& step : script) {
            if (step == QLatin1String("missing"))
                answerer.steps << enter(path(QStringLiteral("no/such/dir")));
            else if (step == QLatin1String("name"))
                answerer.steps << [](QWidget* dialog) {
                    // The notice keeps the file name in a label of its own, found by object name.
                    // It must be the bare name, without the source path.
                    auto* name = dialog->findChild<QLabel*>(QStringLiteral("file_name"));
                    QVERIFY(name);
                    QCOMPARE(name->text(), QStringLiteral("zndrk32.hlp"));
                    QVERIFY(click_button(dialog, QStringLiteral("OK")));
                };
            else
                answerer.steps << press(step);
        }
        frame.show();
        frame.post_install();
        // The frame hiding is the sign that the installation has ended, in success or failure. The
        // wait runs the event loop, so the answerer's timer goes on firing.
        QTRY_VERIFY_WITH_TIMEOUT(!frame.isVisible(), 20000);
        QCOMPARE(answerer.captions, captions);
        QCOMPARE(frame.installed(), done);
        // Looks on disk as well, so installed() can't claim a result the files don't bear out. A
        // failed run must leave no help file in the target.
        QCOMPARE(QFile::exists(target + QStringLiteral("/zndrk32.hlp")), done);
    }

    // Under a pseudo-translation every window of an installation shows its
    // texts marked, none cut: the directory question, the notices, the frame.
    void every_window_is_translated_and_fits_data() {
        QTest::addColumn<bool>("help");
        QTest::addColumn<QStringList>("script");
        // Four windows: the directory dialog with a bad path, the notice about it, the directory
        // dialog again, now cancelled, and the notice of failure.
        QTest::newRow("a bad directory, then cancelled")
            << true
            << QStringList{QStringLiteral("missing"), QStringLiteral("accept"),
                           QStringLiteral("reject"), QStringLiteral("accept")};
        QTest::newRow("finished") << true
                                  << QStringList{QStringLiteral("accept"),
                                                 QStringLiteral("accept")};
        QTest::newRow("a file missing")
            << false
            << QStringList{QStringLiteral("accept"), QStringLiteral("accept"),
                           QStringLiteral("accept")};
    }
    void every_window_is_translated_and_fits() {
        QFETCH(bool, help);
        QFETCH(QStringList, script);
        // Installed before the windows are built, so that the texts they look up while being set
        // up go through it.
        test::PseudoTranslator pseudo;
        QCoreApplication::installTranslator(&pseudo);
        // Declared after the translator and so run before it is destroyed, also when a failing
        // check leaves early. Left in place, it would mark the texts that other tests compare in
        // English.
        const auto back = qScopeGuard([&] { QCoreApplication::removeTranslator(&pseudo); });
        const QString help_file = path(QStringLiteral("source/zndrk32.hlp"));
        QFile::remove(help_file);
        if (help)
            QVERIFY(write_file(help_file, "help"));
        // The prefix keeps these targets apart from those of installs_through_real_dialogs, which
        // also has a row tagged "finished".
        const QString target = path(
            QStringLiteral("pseudo_") +
            QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        test::WindowTextRules rules;
        // Paths and file names are shown as they are, so the check has to know them as data and
        // not as untranslated text.
        rules.data = {target, path(QStringLiteral("no/such/dir")), QStringLiteral("zndrk32.hlp")};

        SetupPlatform platform;
        platform.set_search_path({path(QStringLiteral("source"))});
        platform.set_default_directory(target + QLatin1Char('/'));
        WidgetsSetupDialogs dialogs;
        Installer installer(platform, dialogs);
        QVERIFY(installer.choose_file_set());
        SetupFrame frame(installer);
        dialogs.set_frame(&frame);

        // Faults are gathered over the whole run and reported together, so one bad window does not
        // hide those after it.
        QStringList faults;
        DialogAnswerer answerer;
        for (const QString& step : script)
            answerer.steps << [&, step](QWidget* dialog) {
                // Looked at before anything is entered or pressed, while the dialog stands as it
                // opened.
                faults << test::untranslated_or_cut(dialog, rules);
                if (step == QLatin1String("missing"))
                    dialog->findChild<QLineEdit*>(QStringLiteral("directory_edit"))
                        ->setText(path(QStringLiteral("no/such/dir")));
                // Chosen by role, since the texts on the buttons are altered by the translator
                // here.
                QVERIFY(press_role(dialog, step == QLatin1String("reject")
                                               ? QDialogButtonBox::RejectRole
                                               : QDialogButtonBox::AcceptRole));
            };
        frame.show();
        // The frame is checked while it is on screen and before the installation starts, because
        // it is hidden once that ends.
        faults << test::untranslated_or_cut(&frame, rules);
        frame.post_install();
        QTRY_VERIFY_WITH_TIMEOUT(!frame.isVisible(), 20000);
        // Only the number of dialogs is compared, as their captions are translated too. A surplus
        // or absent dialog shows up here.
        QCOMPARE(answerer.captions.size(), script.size());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

// Creates a QApplication, which widgets need, and runs the test slots.
QTEST_MAIN(TestSetupWidgets)
#include "test_setup_widgets.moc"

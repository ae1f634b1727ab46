// The general configuration dialog: its controls filled from the settings,
// the announce boxes that keep one checked, the sound list with "Choo&se..."
// and "&Play", and OK writing exactly its keys in its order (the whole
// settings file compared before and after), Cancel writing nothing.
#include "config/local_user_list.h"
#include "config/settings.h"
#include "config/autostart_entry.h"
#include "platform/desktop.h"
#include "config/widgets/general_config_dialog.h"
#include "platform/help.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "support/dialog_lab.h"
#include "testing/recording_sound.h"
#include "support/wave_files.h"
#include "testing/message_box_recorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace zk;
using namespace zk::test;

namespace {


// Finds a control by its object name, which is the decimal text of its number:
// control<QCheckBox>(&dialog, 203) looks for a QCheckBox named "203" anywhere below the dialog. A
// control of another widget type under that name counts as not found, so the template argument is
// checked as well.
template <class Widget>
Widget* control(const QWidget* dialog, int id) {
    Widget* found = dialog->findChild<Widget*>(QString::number(id));
    // Callers use the result without a null check, and QVERIFY can't be used in a function that
    // returns a value, so a missing control ends the whole test program here.
    if (!found)
        qFatal("no control %d", id);
    return found;
}

// Gives the texts in list order, so one comparison checks the content, the order and the number of
// entries.
QStringList items(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Chooses the list item with this text, as the user would.
void pick(QComboBox* list, const QString& text) {
    // findText matches the whole text with its case by default and gives -1 when there is no such
    // item. A failed check leaves just this function; the calling test runs on with the old
    // choice, already marked as failed.
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // Setting the index from code doesn't emit activated(), which Qt keeps for choices made by the
    // user, so the signal is sent by hand. The index is set first so that a slot reading the
    // list's current item sees the new choice.
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
}

} // namespace

// Runs each test against a fresh lab folder and settings file. The usual path is load(), a dialog
// built from the settings, clicks on its controls, then a look at the file, the settings and the
// recorders. QObject has to stay the first base class, because moc requires that with multiple
// inheritance.
class TestGeneralConfigDialog : public QObject, public DialogLab {
    Q_OBJECT

    std::unique_ptr<zk::test::RecordingSound> sounds;
    // The settings file's bytes as load() left them. with_lines() builds the expected file from
    // them and the Cancel test compares against them, so a test has to call load() before either
    // use.
    QByteArray before;

    // Hides the base class's load() to add the snapshot and the check that reading a file leaves
    // it byte for byte the same.
    void load(const QByteArray& text) {
        DialogLab::load(text);
        // A failed check inside the base load() returns just from that function, so the failure
        // has to be asked for here; otherwise the snapshot would be taken from a half-prepared
        // lab.
        if (QTest::currentTestFailed())
            return;
        before = ini_text();
        QCOMPARE(before, text); // loading writes nothing
    }
    // The file after OK: what it held with these lines added after the
    // section's last key (the profile writer's place for new keys).
    QByteArray with_lines(const QByteArray& lines) const {
        // With "[Zandrik]\nusernames=kim:\n[Other]\n" the search finds the line break at 24, so
        // section_end is 25. The last '=' before it is at 19, its line ends at 24, and the new
        // lines go in at 25. A comment line after the last key therefore ends up below the new
        // lines. The loaded text needs an "[Other]" section, at least one key before it, and no
        // '=' in a comment after that key.
        QByteArray text = before;
        const qsizetype section_end = text.indexOf("\n[Other]") + 1;
        const qsizetype last_key = text.lastIndexOf('=', section_end);
        text.insert(text.indexOf('\n', last_key) + 1, lines);
        return text;
    }
    // The name is relative to the test folder and may include subfolders, as in
    // "data/zandrik/sounds/bell.wav". The returned path is what a test hands to the dialog as the
    // chosen file.
    QString sound_file(const QString& name, const WaveShape& shape = {}) const {
        const QString path = dir->filePath(name);
        write_file(path, wave_image(shape));
        return path;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. make_lab() comes first
    // because the paths below are built from dir. The two environment variables are set before a
    // test makes its dialog, which keeps the tests away from the user's own autostart and data
    // folders.
    void init() {
        make_lab();
        sounds = std::make_unique<zk::test::RecordingSound>();
        sounds->output = true;
        // The autostart folder of these tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->filePath(QStringLiteral("config"))));
        // The program's own sounds for these tests.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir->filePath(QStringLiteral("data"))));
        // mkpath makes the missing parent folders too, so sound_file() can put shipped sounds here
        // without further preparation.
        QDir().mkpath(dir->filePath(QStringLiteral("data/zandrik/sounds")));
    }
    // Also runs after a failed test, which may have returned before its own close_log(). The log
    // is closed before end_lab() because its file lies in the lab folder, and the level goes back
    // to 0 so that the next test starts without logging.
    void cleanup() {
        sounds.reset();
        close_log();
        log_level = 0;
        end_lab();
    }

    // The loaded values for the answer mode, the response, the time-out and the ring style differ
    // from what a section without these keys gives (Enabled, Refuse, 0, Not here and No in the
    // next test), so a control left at its default would be noticed.
    void the_controls_show_the_settings() {
        load("[Zandrik]\nusernames=kim:\nannounce=Sound_Only\nanswer=users\nauto_wrap_col=60\n"
             "default-answer-mode=Disabled\ndisabled-response=Not here\nring-timeout=45\n"
             "timeout-action=Refuse\nsysmodal-rings=Yes\n[Other]\n");
        settings.default_answer_mode = ANSWER_MODE_DISABLED; // the icon window's part of the load
        GeneralConfigDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Zandrik Configuration"));
        QVERIFY(control<QCheckBox>(&dialog, 203)->isChecked());
        QVERIFY(!control<QCheckBox>(&dialog, 204)->isChecked());
        // With Sound_Only the pop-up box is off, and this list is disabled along with it. It must
        // still show the stored choice, "System modal" for sysmodal-rings=Yes.
        QVERIFY(!control<QComboBox>(&dialog, 1059)->isEnabled());
        QCOMPARE(items(control<QComboBox>(&dialog, 1059)), QStringList({QStringLiteral("Normal"),
                                                                        QStringLiteral("System modal")}));
        QCOMPARE(control<QComboBox>(&dialog, 1059)->currentText(), QStringLiteral("System modal"));
        QVERIFY(control<QRadioButton>(&dialog, 202)->isChecked());
        QCOMPARE(control<QLineEdit>(&dialog, 200)->text(), QStringLiteral("60"));
        QVERIFY(control<QRadioButton>(&dialog, 1035)->isChecked());
        QVERIFY(control<QRadioButton>(&dialog, 1039)->isChecked());
        QCOMPARE(control<QLineEdit>(&dialog, 1063)->text(), QStringLiteral("45"));
        QVERIFY(control<QRadioButton>(&dialog, 1065)->isChecked());
        control<QPushButton>(&dialog, 1004)->click();
        // Comparing with a vector of one element checks both the context number and that a single
        // click asks for help just once.
        QCOMPARE(help_recorder.contexts, std::vector<unsigned>{0x30001});
    }

    // Five keys are written even when nothing was touched; the keys for announce, answer, wrap
    // column and sound stay out because their values did not change. The ring-timeout=9 under
    // [Other] must be neither read nor replaced: the section gets its own ring-timeout=0. The
    // comment line must survive as well.
    void ok_untouched_writes_only_the_keys_it_always_writes() {
        load("[Zandrik]\nusernames=kim:\n; kept as it is\n[Other]\nring-timeout=9\n");
        GeneralConfigDialog dialog;
        control<QPushButton>(&dialog, 102)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(ini_text(), with_lines("timeout-action=Not here\nring-timeout=0\n"
                                        "default-answer-mode=Enabled\ndisabled-response=Refuse\n"
                                        "sysmodal-rings=No\n"));
    }

    // Changes the choices behind nine keys, so that those written on change and those written
    // regardless appear together. The whole file is compared, which fixes the position of each
    // key: announce comes before the always written timeout-action, while answer, auto_wrap_col
    // and ring_sound stand between ring-timeout and default-answer-mode.
    void ok_writes_every_changed_choice_in_its_order() {
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        GeneralConfigDialog dialog;
        control<QCheckBox>(&dialog, 203)->click(); // sound off: the pop-up alone
        control<QRadioButton>(&dialog, 202)->click();
        control<QLineEdit>(&dialog, 200)->setText(QStringLiteral("0"));
        control<QRadioButton>(&dialog, 1035)->click();
        control<QRadioButton>(&dialog, 1039)->click();
        control<QLineEdit>(&dialog, 1063)->setText(QStringLiteral("30"));
        control<QRadioButton>(&dialog, 1065)->click();
        // Index 1 is "System modal" and ends up as sysmodal-rings=Yes. No activated() signal is
        // sent here, unlike with pick() below, so the dialog cannot depend on that signal for this
        // list.
        control<QComboBox>(&dialog, 1059)->setCurrentIndex(1);
        pick(control<QComboBox>(&dialog, 1053), QStringLiteral("<System beep>"));
        control<QPushButton>(&dialog, 102)->click();
        // The sound is stored as "<system beep>" in lower case although the list shows "<System
        // beep>"; the settings value checked below has the lower-case form too.
        QCOMPARE(ini_text(), with_lines("announce=Dialog_Only\ntimeout-action=Refuse\n"
                                        "ring-timeout=30\nanswer=users\nauto_wrap_col=0\n"
                                        "ring_sound=<system beep>\n"
                                        "default-answer-mode=Disabled\n"
                                        "disabled-response=Not here\nsysmodal-rings=Yes\n"));
        // OK has to bring the settings in memory in line with the file, since the running program
        // goes on with them.
        QCOMPARE(settings.answer_flags, AF_DIALOG);
        QCOMPARE(settings.timeout_action, TIMEOUT_REFUSED);
        QCOMPARE(settings.ring_timeout, 30);
        QCOMPARE(settings.auto_wrap_col, 0);
        QCOMPARE(settings.ring_sound, QStringLiteral("<system beep>"));
        QCOMPARE(settings.default_answer_mode, ANSWER_MODE_DISABLED);
        QCOMPARE(settings.disabled_response, 1);
        QVERIFY(settings.sysmodal_rings);
    }

    // Goes through the entry's life with three dialogs: ticked and written, read back and removed,
    // then a write that fails. The first two dialogs are in blocks of their own, so each is gone
    // before the next one looks at the disk.
    void start_when_i_log_in_writes_and_removes_the_autostart_entry() {
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        const QString entry = dir->filePath(QStringLiteral("config/autostart/zandrik.desktop"));
        {
            GeneralConfigDialog dialog;
            auto* box = control<QCheckBox>(&dialog, GeneralConfigDialog::autostart_check_id);
            QCOMPARE(box->text(), QStringLiteral("Start when I log in"));
            QVERIFY(!box->isChecked());
            box->click();
            control<QPushButton>(&dialog, 102)->click();
        }
        // Opening the file doubles as the check that OK created the entry at this path. The Exec
        // line is compared with its quotes, since the program's path and the settings file's path
        // may contain spaces.
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // It starts this program with the settings file in use.
        QVERIFY(file.readAll().contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() +
                                        "\" /i \"" + ini_file.toUtf8() + "\"\n"));
        file.close();
        {
            GeneralConfigDialog dialog; // shows what is on disk
            auto* box = control<QCheckBox>(&dialog, GeneralConfigDialog::autostart_check_id);
            QVERIFY(box->isChecked());
            box->click();
            control<QPushButton>(&dialog, 102)->click();
        }
        QVERIFY(!QFile::exists(entry));
        // No box may have appeared while writing and removing worked. This also makes the count of
        // one further down belong to the failing write alone.
        QVERIFY(boxes->boxes.empty());

        // A folder that cannot be made: a box says so; the dialog still closes with OK.
        QVERIFY(QDir(dir->filePath(QStringLiteral("config/autostart"))).removeRecursively());
        // A plain file now has the folder's name, so neither the folder nor an entry in it can be
        // made. This works for any user, whereas taking away write permission would not stop root.
        write_file(dir->filePath(QStringLiteral("config/autostart")), "not a folder");
        GeneralConfigDialog dialog;
        control<QCheckBox>(&dialog, GeneralConfigDialog::autostart_check_id)->click();
        control<QPushButton>(&dialog, 102)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(boxes->boxes.size(), size_t{1});
        // Just the start of the text is compared, because what follows it is not part of this
        // check.
        QVERIFY(boxes->boxes[0].text.startsWith(
            QStringLiteral("Zandrik couldn't write the autostart entry ")));
    }

    // An entry that starts another settings file is not this file's: the
    // tick is off, and ticking it makes the entry start this one.
    void the_autostart_tick_follows_the_settings_file() {
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        const QString other = dir->filePath(QStringLiteral("other.ini"));
        // Puts an entry for other.ini into the same default folder before the dialog is built, so
        // the dialog finds an entry that exists but names another settings file.
        AutostartEntry(AutostartEntry::default_folder(), QString(), other).enable();
        GeneralConfigDialog dialog;
        auto* box = control<QCheckBox>(&dialog, GeneralConfigDialog::autostart_check_id);
        QVERIFY(!box->isChecked());
        box->click();
        control<QPushButton>(&dialog, 102)->click();
        // The two checks belong together: the entry now counts as enabled for the settings file in
        // use and no longer for other.ini, so ticking replaced the entry instead of adding a
        // second one.
        QVERIFY(AutostartEntry().enabled());
        QVERIFY(!AutostartEntry(AutostartEntry::default_folder(), QString(), other).enabled());
    }

    // A program run from its build folder: the tick says the entry would
    // break at the next build; an installed one shows no such note.
    void a_program_in_its_build_folder_is_noted_beside_the_autostart_tick() {
        // Both program files are empty and have the same name, so the answer can't come from them.
        // The folders differ in their names and in the CMakeCache.txt that build/ holds.
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("build")));
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("usr/bin")));
        write_file(dir->filePath(QStringLiteral("build/CMakeCache.txt")), "# a build folder\n");
        write_file(dir->filePath(QStringLiteral("build/zndrk32")), "");
        write_file(dir->filePath(QStringLiteral("usr/bin/zndrk32")), "");
        struct Case {
            const char* program;
            bool noted;
        };
        const Case cases[] = {
            {"build/zndrk32", true},
            {"usr/bin/zndrk32", false},
            {"", false},
        };
        // One dialog serves all the rows. The note that the first row brings up must therefore
        // disappear again for the second, which a new dialog for each row would not show.
        GeneralConfigDialog dialog;
        // This test itself runs from below a build folder's root, not in it.
        QVERIFY(!dialog.autostart_note()->isVisibleTo(&dialog));
        for (const Case& row : cases) {
            const QString program = *row.program ? dir->filePath(QLatin1String(row.program)) : QString();
            QCOMPARE(GeneralConfigDialog::program_in_build_tree(program), row.noted);
            dialog.set_autostart_program(program);
            // The dialog is never shown here, so isVisible() would be false in each row.
            // isVisibleTo(&dialog) tells whether the note would appear if the dialog were shown.
            QVERIFY2(dialog.autostart_note()->isVisibleTo(&dialog) == row.noted, row.program);
        }
        QVERIFY(dialog.autostart_note()->text().contains(QStringLiteral("next build")));
    }

    // Without a notification area "tray_only" does nothing: its box is
    // disabled and says why, unless it is on (it can still be turned off).
    void the_tray_only_box_needs_a_notification_area_data() {
        // Rows one and two differ in the tray alone, rows two and three in the stored value alone,
        // so each condition is tested by itself.
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("a tray") << true << QByteArray("no") << true;
        QTest::newRow("no tray") << false << QByteArray("no") << false;
        QTest::newRow("no tray, on") << false << QByteArray("yes") << true;
    }
    void the_tray_only_box_needs_a_notification_area() {
        QFETCH(bool, tray);
        QFETCH(QByteArray, value);
        QFETCH(bool, enabled);
        load("[Zandrik]\nusernames=kim:\ntray_only=" + value + "\n[Other]\n");
        FixedDesktop screen;
        screen.tray = tray;
        Desktop* previous = install_desktop(&screen);
        GeneralConfigDialog dialog;
        install_desktop(previous);
        auto* box = control<QCheckBox>(&dialog, GeneralConfigDialog::tray_only_check_id);
        QCOMPARE(box->isEnabled(), enabled);
        // An enabled box must have an empty tool tip; the explanation appears together with the
        // disabled state.
        QCOMPARE(box->toolTip(), enabled ? QString() : GeneralConfigDialog::no_tray_tip());
    }

    // "tray_only" is shown as the file holds it and written only when changed
    // (it is read at the next start).
    void the_tray_only_box_writes_its_key_when_changed() {
        // The dialog writes this value with a capital, as "No" at the end shows, so the lower-case
        // "yes" still being there after the first OK tells that the key was not rewritten.
        load("[Zandrik]\nusernames=kim:\ntray_only=yes\n[Other]\n");
        {
            GeneralConfigDialog dialog;
            auto* box = control<QCheckBox>(&dialog, GeneralConfigDialog::tray_only_check_id);
            QVERIFY(box->isChecked());
            control<QPushButton>(&dialog, 102)->click();
        }
        QVERIFY(ini_text().contains("tray_only=yes\n"));
        GeneralConfigDialog dialog;
        control<QCheckBox>(&dialog, GeneralConfigDialog::tray_only_check_id)->click();
        control<QPushButton>(&dialog, 102)->click();
        QVERIFY(ini_text().contains("tray_only=No\n"));
    }

    // Tab enters each group of radio buttons at its checked one, and the
    // arrow keys move on within the group.
    void tab_enters_each_radio_group_at_its_checked_button() {
        load("[Zandrik]\nusernames=kim:\nanswer=all\ndefault-answer-mode=Disabled\n"
             "disabled-response=Not here\ntimeout-action=Refuse\n[Other]\n");
        settings.default_answer_mode = ANSWER_MODE_DISABLED;
        GeneralConfigDialog dialog;
        dialog.show();
        // Key presses go to the widget with the focus, and QApplication::focusWidget() is null
        // while none of the program's windows is active, so the test has to wait here.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QStringList visited;
        control<QCheckBox>(&dialog, 203)->setFocus();
        // Stops once four radio buttons have been seen. The limit of 30 Tabs keeps a broken focus
        // order from looping for ever; the comparison below then fails with the names found so
        // far.
        for (int i = 0; i < 30 && visited.size() < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Names are noted in the order of the first visit. If Tab also stopped at an unchecked
            // button of a group, its name would be in the list and the comparison would fail.
            if (auto* radio = qobject_cast<QRadioButton*>(QApplication::focusWidget()))
                if (!visited.contains(radio->objectName()))
                    visited << radio->objectName();
        }
        // One button for each of the four loaded choices, in the order in which Tab reaches the
        // groups.
        QCOMPARE(visited, QStringList({QStringLiteral("201"), QStringLiteral("1035"),
                                       QStringLiteral("1039"), QStringLiteral("1065")}));
        // The arrow keys move to the other button and check it; Tab then enters there.
        auto* refuse = control<QRadioButton>(&dialog, 1065);
        refuse->setFocus();
        QTest::keyClick(refuse, Qt::Key_Right);
        QVERIFY(control<QRadioButton>(&dialog, 1066)->isChecked());
        QCOMPARE(QApplication::focusWidget(), control<QRadioButton>(&dialog, 1066));
        // Now unchecked, this button has left the Tab order, but Qt::ClickFocus still lets a mouse
        // click give it the focus.
        QCOMPARE(refuse->focusPolicy(), Qt::ClickFocus);
    }

    // The whole dialog fits the screen's free area, the 1280 x 1024 screen
    // at scale factor 2 included (the suite runs this file there too).
    void the_dialog_fits_on_the_screen() {
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        GeneralConfigDialog dialog;
        dialog.show();
        // The window frame's size is known only after the window system has shown the window;
        // before that frameGeometry() may leave the frame out and the check would pass too easily.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect area = dialog.screen()->availableGeometry();
        QVERIFY2(area.contains(dialog.frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(dialog.frameGeometry().width())
                                .arg(dialog.frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));
        // Nothing is squeezed below what it needs.
        QVERIFY(dialog.size().expandedTo(dialog.minimumSizeHint()) == dialog.size());
    }

    // The new key comes after the five that OK writes regardless. Those are the same as in the
    // untouched case, so clicking this box affects nothing else in the file.
    void the_notification_box_writes_its_key_when_changed() {
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        GeneralConfigDialog dialog;
        auto* box = control<QCheckBox>(&dialog, GeneralConfigDialog::notifications_check_id);
        QVERIFY(box->isChecked()); // on by default
        box->click();
        control<QPushButton>(&dialog, 102)->click();
        QCOMPARE(ini_text(), with_lines("timeout-action=Not here\nring-timeout=0\n"
                                        "default-answer-mode=Enabled\ndisabled-response=Refuse\n"
                                        "sysmodal-rings=No\ndesktop-notifications=No\n"));
        QVERIFY(!settings.desktop_notifications);
        // Built without loading the file again, so it shows that the changed value in memory is
        // what the next dialog starts from.
        GeneralConfigDialog again;
        QVERIFY(!control<QCheckBox>(&again, GeneralConfigDialog::notifications_check_id)->isChecked());
    }

    // The file keeps the typed text while the settings hold the number read from its start: "abc"
    // gives 0 and "12x" gives 12. Changes to the wrap column are judged by the number, so typing
    // 12 over a stored 12x leaves the file's text alone.
    void numbers_are_written_as_typed() {
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        GeneralConfigDialog dialog;
        control<QLineEdit>(&dialog, 1063)->setText(QStringLiteral("abc"));
        control<QLineEdit>(&dialog, 200)->setText(QStringLiteral("12x"));
        control<QPushButton>(&dialog, 102)->click();
        QVERIFY(ini_text().contains("ring-timeout=abc\n"));
        QVERIFY(ini_text().contains("auto_wrap_col=12x\n"));
        QCOMPARE(settings.ring_timeout, 0);
        QCOMPARE(settings.auto_wrap_col, 12);
        // The same number again, typed differently, is no change.
        GeneralConfigDialog again;
        control<QLineEdit>(&again, 200)->setText(QStringLiteral("12"));
        control<QPushButton>(&again, 102)->click();
        QVERIFY(ini_text().contains("auto_wrap_col=12x\n"));
    }

    void an_unknown_time_out_action_checks_neither_button() {
        const QString log = dir->filePath(QStringLiteral("zandrik.log"));
        // Logging has to be on before the dialog is built and closed with OK, because the message
        // checked at the end is written while the dialog is in use.
        log_level = 1;
        QVERIFY(open_log(log, true));
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        // Set directly in memory after loading, to a value that matches neither of the two
        // buttons. OK must then leave out timeout-action, a key it otherwise writes even when
        // untouched, and must leave the 3 in place.
        settings.timeout_action = 3;
        GeneralConfigDialog dialog;
        QVERIFY(!control<QRadioButton>(&dialog, 1065)->isChecked());
        QVERIFY(!control<QRadioButton>(&dialog, 1066)->isChecked());
        control<QPushButton>(&dialog, 102)->click();
        QVERIFY(!ini_text().contains("timeout-action"));
        QCOMPARE(settings.timeout_action, 3);
        // Closed before the file is read, so that nothing is still waiting in a buffer.
        close_log();
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Bad timeout action (3)!"));
    }

    // Each row gives the stored value, the box that is clicked and the expected state of both
    // boxes. In the two "stays" rows the click hits the only checked box, and that box must be
    // checked again afterwards so that a ring is always announced somehow.
    void the_announce_boxes_keep_one_checked_data() {
        QTest::addColumn<QByteArray>("announce");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("popup");
        // Stored in lower case, so a rewrite of the same choice would show.
        QTest::newRow("both, sound off") << QByteArray("both") << 203 << false << true;
        QTest::newRow("both, pop-up off") << QByteArray("both") << 204 << true << false;
        QTest::newRow("sound only, sound stays") << QByteArray("sound_only") << 203 << true << false;
        QTest::newRow("sound only, pop-up on") << QByteArray("sound_only") << 204 << true << true;
        QTest::newRow("dialog only, pop-up stays") << QByteArray("dialog_only") << 204 << false << true;
        QTest::newRow("dialog only, sound on") << QByteArray("dialog_only") << 203 << true << true;
    }
    void the_announce_boxes_keep_one_checked() {
        QFETCH(QByteArray, announce);
        QFETCH(int, clicked);
        QFETCH(bool, sound);
        QFETCH(bool, popup);
        load("[Zandrik]\nusernames=kim:\nannounce=" + announce + "\n[Other]\n");
        GeneralConfigDialog dialog;
        control<QCheckBox>(&dialog, clicked)->click();
        QCOMPARE(control<QCheckBox>(&dialog, 203)->isChecked(), sound);
        QCOMPARE(control<QCheckBox>(&dialog, 204)->isChecked(), popup);
        // The ring style list applies to the pop-up, so it must follow the pop-up box on each
        // change and not just when the dialog opens.
        QCOMPARE(control<QComboBox>(&dialog, 1059)->isEnabled(), popup);
        control<QPushButton>(&dialog, 102)->click();
        // Works out what the file should hold. For "both" with 203 clicked, sound is false and
        // popup true, which gives "Dialog_Only", a change. For "sound_only" with 203 clicked, the
        // result is "Sound_Only", equal but for case, so the file must keep its own "sound_only".
        const QByteArray chosen = sound && popup ? "Both" : sound ? "Sound_Only" : "Dialog_Only";
        const bool changed = announce.toLower() != chosen.toLower();
        QVERIFY(ini_text().contains("announce=" + (changed ? chosen : announce) + "\n"));
        QCOMPARE((settings.answer_flags & AF_SOUND) != 0, sound);
        QCOMPARE((settings.answer_flags & AF_DIALOG) != 0, popup);
    }

    // The sound in use comes first, then the other shipped sounds, and the beep last. With
    // ding.wav in use the list is ding, bell, beep, and ding.wav is not repeated among the shipped
    // ones. With the beep in use the shipped sounds are sorted by name, and the beep is selected
    // at its usual last place.
    void the_sound_list_offers_the_sound_in_use_the_shipped_ones_and_the_beep() {
        sound_file(QStringLiteral("data/zandrik/sounds/bell.wav"));
        sound_file(QStringLiteral("data/zandrik/sounds/ding.wav"));
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        {
            GeneralConfigDialog dialog;
            auto* list = control<QComboBox>(&dialog, 1053);
            QCOMPARE(items(list), QStringList({QStringLiteral("ding.wav"), QStringLiteral("bell.wav"),
                                               QStringLiteral("<System beep>")}));
            QCOMPARE(list->currentIndex(), 0);
            pick(list, QStringLiteral("bell.wav"));
            control<QPushButton>(&dialog, 102)->click();
            QCOMPARE(settings.ring_sound, QStringLiteral("bell.wav")); // found among the shipped sounds
        }
        {
            // Set in memory in capitals to check that the beep is recognised whatever its case,
            // and that OK doesn't replace this spelling with the lower-case one.
            settings.ring_sound = QStringLiteral("<SYSTEM BEEP>");
            GeneralConfigDialog dialog;
            auto* list = control<QComboBox>(&dialog, 1053);
            QCOMPARE(items(list), QStringList({QStringLiteral("bell.wav"), QStringLiteral("ding.wav"),
                                               QStringLiteral("<System beep>")}));
            QCOMPARE(list->currentText(), QStringLiteral("<System beep>"));
            // The first dialog's OK has already worked on this file, so the presence of the key is
            // compared with the state just before this OK and not with a fixed answer.
            const QByteArray held = ini_text();
            control<QPushButton>(&dialog, 102)->click();
            QCOMPARE(settings.ring_sound, QStringLiteral("<SYSTEM BEEP>")); // untouched: not written
            QCOMPARE(ini_text().contains("ring_sound"), held.contains("ring_sound"));
        }
    }

    void a_chosen_wave_file_goes_first_and_is_stored_with_its_path() {
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        const QString ring = sound_file(QStringLiteral("RING.WAV"));
        const QString chime = sound_file(QStringLiteral("chime.wav"), {1, 2, 44100, 8, 16, {}});
        GeneralConfigDialog dialog;
        QStringList answers{ring, chime};
        QStringList asked;
        // Takes the place of the real file dialog, which would block the test. It notes the folder
        // and file offered as "folder|file" and hands out the prepared answers in turn; after the
        // two are used up it returns an empty name, which stands for a cancelled dialog.
        dialog.choose_file = [&](QWidget*, const QString& folder, const QString& file) {
            asked << folder + QLatin1Char('|') + file;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        auto* list = control<QComboBox>(&dialog, 1053);
        control<QPushButton>(&dialog, 108)->click();
        QCOMPARE(items(list), QStringList({QStringLiteral("RING.WAV"), QStringLiteral("ding.wav"),
                                           QStringLiteral("<System beep>")}));
        QCOMPARE(list->currentIndex(), 0);
        // A second choice takes the place of the first one.
        control<QPushButton>(&dialog, 108)->click();
        QCOMPARE(items(list), QStringList({QStringLiteral("chime.wav"), QStringLiteral("ding.wav"),
                                           QStringLiteral("<System beep>")}));
        // The first request starts in the home folder with the default sound's name; the second
        // starts in the folder of the file chosen before, with that file's name. So a choice
        // counts for the next request before OK is pressed.
        QCOMPARE(asked.at(0), QDir::homePath() + QStringLiteral("|ding.wav"));
        QCOMPARE(asked.at(1), dir->path() + QStringLiteral("|RING.WAV"));
        // A cancelled file dialog changes nothing.
        control<QPushButton>(&dialog, 108)->click();
        QCOMPARE(list->count(), 3);
        QVERIFY(boxes->boxes.empty());
        control<QPushButton>(&dialog, 102)->click();
        // The list shows just "chime.wav", but the setting needs the full path, as the file is not
        // in the sounds folder.
        QCOMPARE(settings.ring_sound, chime);
        QVERIFY(ini_text().contains("ring_sound=" + QFile::encodeName(chime) + "\n"));

        // The next time the list starts with it, by its file name.
        GeneralConfigDialog again;
        QCOMPARE(control<QComboBox>(&again, 1053)->currentText(), QStringLiteral("chime.wav"));
        // The tool tip carries the full path, because the file name alone doesn't tell which
        // folder the sound is in.
        QVERIFY(control<QComboBox>(&again, 1053)->itemData(0, Qt::ToolTipRole).toString().contains(chime));
    }

    // One row is a wave file whose sample size is not supported, the other is not a wave file at
    // all. The reasons differ, so the message must come from looking at the file's content, not
    // from its name, which is bad.wav in both rows.
    void a_wave_file_that_cannot_be_played_is_refused_when_chosen_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("24 bits") << wave_image({1, 1, 8000, 24, 16, {}})
                                 << "it has 24 bits per sample (only 8 and 16 play)";
        QTest::newRow("not a wave file") << QByteArray("ID3 tags of an mp3") << "it is not a wave file";
    }
    void a_wave_file_that_cannot_be_played_is_refused_when_chosen() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        const QString bad = dir->filePath(QStringLiteral("bad.wav"));
        QVERIFY(write_file(bad, bytes));
        GeneralConfigDialog dialog;
        dialog.choose_file = [&](QWidget*, const QString&, const QString&) { return bad; };
        control<QPushButton>(&dialog, 108)->click();
        // Counted before OK is pressed, so the refusal has to come at the moment of choosing.
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QCOMPARE(boxes->boxes[0].text,
                 QStringLiteral("The sound file \"%1\" cannot be played: %2. Please choose another "
                                "file.")
                     .arg(bad, reason));
        QCOMPARE(boxes->boxes[0].style, MB_OK | MB_ICONERROR);
        // The refused file must leave no trace: it isn't in the list, OK writes no ring_sound, and
        // the setting is still ding.wav.
        QCOMPARE(items(control<QComboBox>(&dialog, 1053)),
                 QStringList({QStringLiteral("ding.wav"), QStringLiteral("<System beep>")}));
        control<QPushButton>(&dialog, 102)->click();
        QVERIFY(!ini_text().contains("ring_sound"));
        QCOMPARE(settings.ring_sound, QStringLiteral("ding.wav"));
    }

    void play_and_choose_follow_the_audio_output() {
        const QString bell = sound_file(QStringLiteral("data/zandrik/sounds/bell.wav"));
        load("[Zandrik]\nusernames=kim:\nring_sound=bell.wav\n[Other]\n");
        {
            // Set before the dialog is built, so that the dialog finds no audio output from the
            // start. The "Choo&se..." button (108) is then disabled, while "&Play" (109) still
            // works and beeps instead of playing bell.wav.
            sounds->output = false;
            GeneralConfigDialog dialog;
            QVERIFY(!control<QPushButton>(&dialog, 108)->isEnabled());
            control<QPushButton>(&dialog, 109)->click();
            QCOMPARE(sounds->beeps, 1);
            QVERIFY(sounds->played.empty());
        }
        sounds->output = true;
        GeneralConfigDialog dialog;
        QVERIFY(control<QPushButton>(&dialog, 108)->isEnabled());
        control<QPushButton>(&dialog, 109)->click();
        // The setting holds just "bell.wav"; what is played must be the absolute path of the file
        // in the sounds folder.
        QCOMPARE(sounds->played, std::vector<QString>{QFileInfo(bell).absoluteFilePath()});
        pick(control<QComboBox>(&dialog, 1053), QStringLiteral("<System beep>"));
        control<QPushButton>(&dialog, 109)->click();
        // The counters run on from the first dialog: one beep there and one here make 2. The list
        // of played files stays at one entry, so choosing the beep played no file as well.
        QCOMPARE(sounds->beeps, 2);
        QCOMPARE(sounds->played.size(), std::size_t{1});
    }

    void cancel_changes_nothing() {
        load("[Zandrik]\nusernames=kim:\n[Other]\n");
        const QString ring = sound_file(QStringLiteral("ring.wav"));
        // A copy of the settings as loaded, to compare with after the dialog has closed.
        const Settings kept = settings;
        GeneralConfigDialog dialog;
        dialog.choose_file = [&](QWidget*, const QString&, const QString&) { return ring; };
        // Makes changes of several kinds first: a chosen file, a check box, a radio button and a
        // number. A control that wrote its value at once, without waiting for OK, would be caught
        // below.
        control<QPushButton>(&dialog, 108)->click();
        control<QCheckBox>(&dialog, 204)->click();
        control<QRadioButton>(&dialog, 1035)->click();
        control<QLineEdit>(&dialog, 1063)->setText(QStringLiteral("30"));
        control<QPushButton>(&dialog, 103)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Compares the whole file, so a key that was added, reordered or merely respelled would
        // fail too.
        QCOMPARE(ini_text(), before);
        QCOMPARE(settings.ring_sound, kept.ring_sound);
        QCOMPARE(settings.answer_flags, kept.answer_flags);
        QCOMPARE(settings.ring_timeout, kept.ring_timeout);
        QCOMPARE(settings.default_answer_mode, kept.default_answer_mode);
    }
};

QTEST_MAIN(TestGeneralConfigDialog)
#include "test_general_config_dialog.moc"

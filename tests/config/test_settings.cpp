// The settings load with its defaults and parsing rules, the first-run
// prompt, and the writers that keep memory and file in step.
#include "config/hot_list.h"
#include "config/load_settings.h"
#include "config/local_user_list.h"
#include "config/settings.h"
#include "platform/desktop.h"
#include "platform/profile_file.h"
#include "recording_ui.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;
using zk::test::RecordingUi;

namespace {

// The recorded form of a message box: the word box, then title, text and flags, joined by bars.
// Tests compare the whole string, so a change to the wording of the prompt, or to its flags, needs
// the same change here.
const QString first_box = QStringLiteral(
    "box|Zandrik|Zandrik requires at least one local username, to be used as the default 'from' "
    "name - please click 'OK' and then enter a username in the dialog box.|0");
const QString abort_box = QStringLiteral("box|Zandrik|No usernames configured.  Aborting.|0");

// Eight digits keep the high byte visible, so palette entry 0x01000007 cannot pass for the plain
// colour 0x00000007. Red is in the low byte: rgb(1, 2, 3) comes out as 0x00030201.
QString hex(COLORREF color) { return QStringLiteral("0x%1").arg(color, 8, 16, QLatin1Char('0')); }

QString yes(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

// One field of settings as text, so a table can name what it expects.
QString field_text(const QString& field) {
    // A reference to the global settings, so the text shows what LoadSettings or a writer last
    // left there, not a copy taken earlier.
    const Settings& s = settings;
    if (field == QLatin1String("ring_sound"))
        return s.ring_sound;
    if (field == QLatin1String("ring_timeout"))
        return QString::number(s.ring_timeout);
    if (field == QLatin1String("timeout_action"))
        return QString::number(s.timeout_action);
    if (field == QLatin1String("update_hotlist"))
        return yes(s.update_hotlist);
    if (field == QLatin1String("update_locals"))
        return yes(s.update_locals);
    if (field == QLatin1String("sysmodal_rings"))
        return yes(s.sysmodal_rings);
    if (field == QLatin1String("desktop_notifications"))
        return yes(s.desktop_notifications);
    if (field == QLatin1String("side_by_side"))
        return yes(s.side_by_side);
    // The masked bit is turned into a bool on the way into yes(), so the numeric value of the flag
    // doesn't matter.
    if (field == QLatin1String("anyone"))
        return yes(s.answer_flags & AF_ANYONE);
    // Two independent bits give four texts. "none" is kept apart from "dialog" so that a test can
    // tell cleared flags from the dialog fallback.
    if (field == QLatin1String("announce")) {
        const bool sound = s.answer_flags & AF_SOUND, dialog = s.answer_flags & AF_DIALOG;
        return sound && dialog ? QStringLiteral("both")
               : sound         ? QStringLiteral("sound")
               : dialog        ? QStringLiteral("dialog")
                               : QStringLiteral("none");
    }
    // Face, height, charset and weight. The charset helps to show where a font came from: in these
    // tests the stock font has 0 and a font parsed from the file has 1, even if both heights are
    // -16.
    if (field == QLatin1String("talk_font"))
        return QStringLiteral("%1|%2|%3|%4")
            .arg(s.talk_font.face)
            .arg(s.talk_font.height)
            .arg(s.talk_font.charset)
            .arg(s.talk_font.weight);
    if (field == QLatin1String("disabled_response"))
        return QString::number(s.disabled_response);
    if (field == QLatin1String("my_text_color"))
        return hex(s.my_text_color);
    if (field == QLatin1String("my_back_color"))
        return hex(s.my_back_color);
    if (field == QLatin1String("their_text_color"))
        return hex(s.their_text_color);
    if (field == QLatin1String("their_back_color"))
        return hex(s.their_back_color);
    if (field == QLatin1String("auto_wrap_col"))
        return QString::number(s.auto_wrap_col);
    // The order is left, top, right, bottom, which differs from the file, where win_top comes
    // before win_left.
    if (field == QLatin1String("talk_window_rect"))
        return QStringLiteral("%1,%2,%3,%4")
            .arg(s.talk_window_rect.left)
            .arg(s.talk_window_rect.top)
            .arg(s.talk_window_rect.right)
            .arg(s.talk_window_rect.bottom);
    if (field == QLatin1String("auto_hotlist"))
        return yes(s.auto_hotlist);
    if (field == QLatin1String("auto_locals"))
        return yes(s.auto_locals);
    if (field == QLatin1String("private_conversations"))
        return yes(s.private_conversations);
    // A misspelled field name yields a text that no row expects, so the comparison fails and shows
    // the name.
    return QStringLiteral("unknown field ") + field;
}

} // namespace

// The tests work on globals: settings, local_users, hotlist and ini_file. A load test writes the
// file, runs LoadSettings and looks at the globals; a writer test calls the writer first, then
// checks the file and the globals, and may load again. init() gives each test function and data
// row fresh state, so none may rely on what another left behind.
class TestSettings : public QObject {
    Q_OBJECT
private:
    // One directory serves the whole run and is deleted with the test object. Files in it outlive
    // a single test, which is why init() removes the settings file.
    QTemporaryDir dir;
    // Stands in for the real screen, so that default colours, the stock font, the window size and
    // the font scaling don't depend on the machine.
    FixedDesktop screen;
    // Kept so that cleanupTestCase() can put it back; screen is a member and must not stay
    // installed after this object is gone.
    Desktop* previous_desktop = nullptr;

    // Puts the section header in front, so body holds just key lines, each with its own newline.
    // Truncate makes a second call replace the file. The QFile closes on return, which flushes the
    // text before LoadSettings reads it.
    void write_ini(const QByteArray& body) {
        QFile file(ini_file);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Zandrik]\n" + body);
    }
    // The default "<absent>" tells a missing key from one stored with an empty value, which would
    // come back as an empty string.
    QString stored(const QString& key) {
        return get_profile_string(settings_section, key, QStringLiteral("<absent>"), 2000, ini_file);
    }
    // The key of the settings table named name.
    static SettingKey key_named(const QString& name) {
        // Walks the enumeration by number, so the keys must run from 0 without gaps and
        // DefaultAnswerMode must stay the last one. A key added after it would not be found here.
        for (int k = 0; k <= static_cast<int>(SettingKey::DefaultAnswerMode); ++k)
            if (setting_name(static_cast<SettingKey>(k)) == name)
                return static_cast<SettingKey>(k);
        // qFatal ends the program, so no return value is needed after it. A wrong name is a
        // mistake in a test table, not a result to compare.
        qFatal("no settings key %s", qPrintable(name));
    }
    // Opened without text translation, so comparisons see the exact bytes, including key order,
    // comments and line ends. A file that can't be opened gives an empty array.
    QByteArray file_bytes() {
        QFile file(ini_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() {
        // System colours and the stock font unlike any stored value.
        screen.text = rgb(1, 2, 3);
        screen.background = rgb(250, 251, 252);
        screen.font = StockFont{QStringLiteral("Stock Face"), -16};
        // Installed once for the whole run. Tests change the members of screen afterwards, and the
        // code under test sees the new values through the same pointer.
        previous_desktop = install_desktop(&screen);
    }
    void cleanupTestCase() { install_desktop(previous_desktop); }
    void init() {
        // The reset must come first: it also sets ini_file back to its bare default name, so a
        // path assigned before it would be lost and the test would use a file in the working
        // directory.
        reset_config_state();
        // Set again for each test because window_default_follows_the_screen changes the size, and
        // 96 dpi is what the expected font heights below are worked out for.
        screen.width = 640;
        screen.height = 480;
        screen.dpi = 96;
        ini_file = dir.filePath(QStringLiteral("zandrik.ini"));
        QFile::remove(ini_file);
    }
    void cleanup() { reset_config_state(); }

    // A row holds the lines to put in the file, the field to look at and its expected text. Empty
    // lines test the default for an absent key.
    void loads_values_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, const char* lines, const char* field, const QString& expected) {
            QTest::newRow(name) << QByteArray(lines) << QString::fromLatin1(field) << expected;
        };
        row("ring_sound default", "", "ring_sound", QStringLiteral("ding.wav"));
        row("ring_sound path", "ring_sound=C:\\SOUNDS\\RING.WAV\n", "ring_sound",
            QStringLiteral("C:\\SOUNDS\\RING.WAV"));
        row("ring-timeout default", "", "ring_timeout", QStringLiteral("0"));
        // The number is read from the leading digits: "30s" gives 30, and "abc", with no digits at
        // all, gives 0. The row with " -5" shows that a leading blank is skipped and the sign
        // kept.
        row("ring-timeout=30s", "ring-timeout=30s\n", "ring_timeout", QStringLiteral("30"));
        row("ring-timeout=abc", "ring-timeout=abc\n", "ring_timeout", QStringLiteral("0"));
        row("ring-timeout negative", "ring-timeout= -5\n", "ring_timeout", QStringLiteral("-5"));
        row("timeout-action default", "", "timeout_action", QStringLiteral("5"));
        // "refuse" in any case maps to 0. An absent key and an unknown word both end at 5, so a
        // typing error in the file behaves like the default.
        row("timeout-action=refuse", "timeout-action=refuse\n", "timeout_action", QStringLiteral("0"));
        row("timeout-action=other", "timeout-action=whatever\n", "timeout_action", QStringLiteral("5"));
        row("update-hotlist default", "", "update_hotlist", QStringLiteral("true"));
        // The word is matched without regard to case. An absent key gives the default, but a
        // present value has to say yes: "y" turns update_locals off although its default is on.
        row("update-hotlist=No", "update-hotlist=No\n", "update_hotlist", QStringLiteral("false"));
        row("update-hotlist=YES", "update-hotlist=YES\n", "update_hotlist", QStringLiteral("true"));
        row("update-locals=y", "update-locals=y\n", "update_locals", QStringLiteral("false"));
        row("sysmodal-rings default", "", "sysmodal_rings", QStringLiteral("false"));
        row("sysmodal-rings=yes", "sysmodal-rings=yes\n", "sysmodal_rings", QStringLiteral("true"));
        row("desktop-notifications default", "", "desktop_notifications", QStringLiteral("true"));
        row("desktop-notifications=no", "desktop-notifications=no\n", "desktop_notifications",
            QStringLiteral("false"));
        row("orientation default", "", "side_by_side", QStringLiteral("false"));
        row("orientation=UP/DOWN", "orientation=UP/DOWN\n", "side_by_side", QStringLiteral("false"));
        // An unknown word doesn't fall back to the default here. A missing key means up/down, but
        // a text other than up/down, such as "sideways", gives side by side.
        row("orientation=sideways", "orientation=sideways\n", "side_by_side", QStringLiteral("true"));
        row("answer default", "", "anyone", QStringLiteral("true"));
        row("answer=Users", "answer=Users\n", "anyone", QStringLiteral("false"));
        // "none" clears the anyone flag just as "users" does, while "everyone" leaves it set.
        row("answer=none", "answer=none\n", "anyone", QStringLiteral("false"));
        row("answer=everyone", "answer=everyone\n", "anyone", QStringLiteral("true"));
        row("announce default", "", "announce", QStringLiteral("both"));
        row("announce=sound_only", "announce=sound_only\n", "announce", QStringLiteral("sound"));
        row("announce=Dialog_Only", "announce=Dialog_Only\n", "announce", QStringLiteral("dialog"));
        // There is no silent setting: "none" reads as dialog. write_announce(false, false) stores
        // Dialog_Only to match.
        row("announce=none", "announce=none\n", "announce", QStringLiteral("dialog"));
        row("default_font absent", "", "talk_font", QStringLiteral("Stock Face|-16|0|0"));
        // Points become a negative pixel height: 10 * 96 / 72 is 13.33, rounded to -13. The
        // 11-point row gives 14.67 and rounds up to -15, which plain truncation would miss.
        row("default_font=Courier New/10", "default_font=Courier New/10\n", "talk_font",
            QStringLiteral("Courier New|-13|1|0"));
        row("default_font rounds to nearest", "default_font=Times/11pt\n", "talk_font",
            QStringLiteral("Times|-15|1|0"));
        // Without a slash there is no size, so the whole value is dropped and the stock font is
        // used, face included.
        row("default_font without slash", "default_font=Courier New\n", "talk_font",
            QStringLiteral("Stock Face|-16|0|0"));
        // An empty face is accepted. The height -16 (12 * 96 / 72) equals that of the stock font,
        // but charset 1 shows that the value was parsed.
        row("default_font=/12", "default_font=/12\n", "talk_font", QStringLiteral("|-16|1|0"));
        // The face has 36 characters and is cut to 31, the 26 letters and five digits, which
        // leaves room for the terminator in a 32-character face name.
        row("default_font face cut to 31",
            "default_font=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/10\n", "talk_font",
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234|-13|1|0"));
        // The split is at the first slash: the face is "A" and the size is read from "B/9". That
        // doesn't start with a digit, so the height is 0.
        row("default_font first slash", "default_font=A/B/9\n", "talk_font",
            QStringLiteral("A|0|1|0"));
        row("disabled-response default", "", "disabled_response", QStringLiteral("0"));
        row("disabled-response=NOT HERE", "disabled-response=NOT HERE\n", "disabled_response",
            QStringLiteral("1"));
        row("disabled-response=maybe", "disabled-response=maybe\n", "disabled_response",
            QStringLiteral("0"));
        row("my_text_color default", "", "my_text_color", hex(rgb(1, 2, 3)));
        // -1 stands for "use the system colour", so the result is the background of screen and not
        // 0xFFFFFFFF. The -2 row below shows that other negative numbers are taken as they are.
        row("my_back_color=-1", "my_back_color=-1\n", "my_back_color", hex(rgb(250, 251, 252)));
        // 255 is 0x000000FF, and the low byte is red.
        row("my_back_color=255", "my_back_color=255\n", "my_back_color", hex(rgb(255, 0, 0)));
        row("their_text_color default", "", "their_text_color", hex(rgb(1, 2, 3)));
        // 16777223 is 0x01000007. The high byte 1 marks a palette index, here 7, and must survive
        // loading.
        row("their_text_color palette", "their_text_color=16777223\n", "their_text_color",
            hex(0x01000007));
        row("their_text_color=-2", "their_text_color=-2\n", "their_text_color", hex(0xFFFFFFFE));
        // This colour has its own fallback instead of a system colour. 0x02F0CAA6 is 49334950 in
        // decimal, the number used in the next row, and its low three bytes are red 166, green
        // 202, blue 240.
        row("their_back_color absent", "", "their_back_color", hex(0x02F0CAA6));
        row("their_back_color stored", "their_back_color=49334950\n", "their_back_color",
            hex(0x02F0CAA6));
        // A value that isn't a number reads as 0, plain black; the fallback is for an absent key.
        row("their_back_color=junk", "their_back_color=junk\n", "their_back_color", hex(0));
        row("auto_wrap_col default", "", "auto_wrap_col", QStringLiteral("75"));
        // A stored 0 must stay 0 and not be mistaken for an absent key, whose default is 75. Text
        // without digits also ends at 0.
        row("auto_wrap_col=0", "auto_wrap_col=0\n", "auto_wrap_col", QStringLiteral("0"));
        row("auto_wrap_col=abc", "auto_wrap_col=abc\n", "auto_wrap_col", QStringLiteral("0"));
        // A quarter of the 640 by 480 screen is left free on each side: 640 / 4 is 160 and 480 / 4
        // is 120, and the far edges lie at three times that.
        row("window default", "", "talk_window_rect", QStringLiteral("160,120,480,360"));
        // Stored edges are used as they are, even a negative top, which puts the window partly
        // above the screen.
        row("window stored", "win_top=-20\nwin_left=5\nwin_right=700\nwin_bottom=500\n",
            "talk_window_rect", QStringLiteral("5,-20,700,500"));
        row("auto-hotlist default", "", "auto_hotlist", QStringLiteral("true"));
        row("auto-hotlist=No", "auto-hotlist=No\n", "auto_hotlist", QStringLiteral("false"));
        row("auto-locals=NO", "auto-locals=NO\n", "auto_locals", QStringLiteral("false"));
        row("auto-locals=Yes", "auto-locals=Yes\n", "auto_locals", QStringLiteral("true"));
        row("private-conversations default", "", "private_conversations", QStringLiteral("true"));
        row("private-conversations=No", "private-conversations=No\n", "private_conversations",
            QStringLiteral("false"));
        row("private-conversations=off", "private-conversations=off\n", "private_conversations",
            QStringLiteral("false"));
        row("private-conversations=YES", "private-conversations=YES\n", "private_conversations",
            QStringLiteral("true"));
    }
    void loads_values() {
        QFETCH(QByteArray, lines);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The stored name keeps LoadSettings from starting the first-run prompt, which would add
        // events and need an answer.
        write_ini("usernames=bob:\n" + lines);
        // Must exist before LoadSettings runs. It isn't passed in, yet the boxes and questions of
        // the load end up in its events and take their replies from its answers.
        RecordingUi ui;
        QVERIFY(LoadSettings());
        QVERIFY(ui.events.isEmpty());
        QCOMPARE(field_text(field), expected);
    }

    void a_file_from_before_the_offer_key_is_read_unchanged() {
        // A file of an earlier version: the offer is on, and loading writes nothing.
        const QByteArray before = "; mine\n[Zandrik]\nusernames=bob:\nauto-locals=No\n"
                                  "[Other]\nprivate-conversations=No\n";
        // Written by hand instead of with write_ini because the test needs a comment before the
        // section and a second section after it. The "No" under [Other] must not be taken for the
        // setting of the same name.
        QFile file(ini_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        // Closing flushes the text; LoadSettings opens the file on its own and would otherwise
        // find it empty.
        file.close();
        RecordingUi ui;
        QVERIFY(LoadSettings());
        QVERIFY(settings.private_conversations);
        QVERIFY(!settings.auto_locals);
        QCOMPARE(file_bytes(), before);
    }

    // An odd size shows how the edges are rounded: 1366 / 4 is cut to 341, and the right edge is
    // three times that, 1023, not 1366 * 3 / 4 cut to 1024. For the height, 192 and 576 come out
    // exactly.
    void window_default_follows_the_screen() {
        screen.width = 1366;
        screen.height = 768;
        write_ini("usernames=bob:\n");
        RecordingUi ui;
        QVERIFY(LoadSettings());
        QCOMPARE(field_text(QStringLiteral("talk_window_rect")), QStringLiteral("341,192,1023,576"));
    }

    void flags_see_only_their_buffer() {
        // "update-hotlist" is read into 200 bytes, "auto-hotlist" into 2000.
        const QByteArray padding(300, ' ');
        // A 200-byte buffer holds 199 characters and the terminator, so the 199 x's fill it and
        // the "yes" behind them is never seen. The second value, 303 characters long, fits in its
        // larger buffer.
        write_ini("usernames=bob:\nupdate-hotlist=" + QByteArray(199, 'x') + "yes\n" +
                  "auto-hotlist=yes" + padding + "\n");
        RecordingUi ui;
        QVERIFY(LoadSettings());
        QVERIFY(!settings.update_hotlist);
        QVERIFY(settings.auto_hotlist);
    }

    void empty_file_gives_defaults_and_asks_for_a_name() {
        RecordingUi ui;
        ui.answers = {QStringLiteral("alice")};
        QVERIFY(LoadSettings());
        // The question offers a name that depends on the machine, so it is taken from the event
        // itself: all text from the fourth bar-separated part on. value(1) gives an empty string,
        // not an assertion, if there was no second event.
        const QString login = ui.events.value(1).section(QLatin1Char('|'), 3);
        QCOMPARE(ui.events, QStringList({first_box,
                                         QStringLiteral("ask|Local usernames|New name:|") + login}));
        QVERIFY(!login.isEmpty());
        for (const auto& [field, expected] :
             std::initializer_list<std::pair<const char*, QString>>{
                 {"ring_sound", QStringLiteral("ding.wav")},
                 {"ring_timeout", QStringLiteral("0")},
                 {"timeout_action", QStringLiteral("5")},
                 {"update_hotlist", QStringLiteral("true")},
                 {"update_locals", QStringLiteral("true")},
                 {"auto_hotlist", QStringLiteral("true")},
                 {"auto_locals", QStringLiteral("true")},
                 {"sysmodal_rings", QStringLiteral("false")},
                 {"side_by_side", QStringLiteral("false")},
                 {"announce", QStringLiteral("both")},
                 {"anyone", QStringLiteral("true")},
                 {"talk_font", QStringLiteral("Stock Face|-16|0|0")},
                 {"disabled_response", QStringLiteral("0")},
                 {"my_text_color", hex(rgb(1, 2, 3))},
                 {"my_back_color", hex(rgb(250, 251, 252))},
                 {"their_text_color", hex(rgb(1, 2, 3))},
                 {"their_back_color", hex(0x02F0CAA6)},
                 {"auto_wrap_col", QStringLiteral("75")},
                 {"talk_window_rect", QStringLiteral("160,120,480,360")}})
            QCOMPARE(field_text(QString::fromLatin1(field)), expected);
        QCOMPARE(settings.default_answer_mode, ANSWER_MODE_ENABLED);
        QCOMPARE(local_users.count(), 1);
        QCOMPARE(local_users.at(0).name, QStringLiteral("alice"));
        // Saving the list writes three keys: the names, with a colon after the last one, and the
        // two flags that belong to the local users.
        QCOMPARE(stored(QStringLiteral("usernames")), QStringLiteral("alice:"));
        QCOMPARE(stored(QStringLiteral("update-locals")), QStringLiteral("Yes"));
        QCOMPARE(stored(QStringLiteral("auto-locals")), QStringLiteral("Yes"));
    }

    void first_run_without_a_name_aborts_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << QString() << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks only") << QStringLiteral("   ") << false;
    }
    void first_run_without_a_name_aborts() {
        QFETCH(QString, answer);
        QFETCH(bool, cancel);
        // Keys before the user lists are read, the ones after are not.
        write_ini("ring-timeout=30\nanswer=users\nannounce=Sound_Only\nauto_wrap_col=10\n");
        RecordingUi ui;
        // With no answer queued the question counts as cancelled, which is a different path from
        // an answer that is empty or blank.
        if (!cancel)
            ui.answers = {answer};
        QVERIFY(!LoadSettings());
        // First box, one question, abort box: a blank name ends the load at once, unlike a name
        // with a forbidden character, which is asked for again.
        QCOMPARE(ui.events.size(), 3);
        QCOMPARE(ui.events.first(), first_box);
        QVERIFY(ui.events.at(1).startsWith(QLatin1String("ask|")));
        QCOMPARE(ui.events.last(), abort_box);
        QVERIFY(local_users.empty());
        QCOMPARE(settings.ring_timeout, 30);
        // The file says users and Sound_Only, yet the default flags stand, and auto_wrap_col below
        // is 75 instead of 10, because the load stops before it reaches these keys.
        QCOMPARE(settings.answer_flags, AF_ANYONE | AF_SOUND | AF_DIALOG);
        QCOMPARE(settings.auto_wrap_col, 75);
        QCOMPARE(stored(QStringLiteral("usernames")), QStringLiteral("<absent>"));
    }

    // A colon or semicolon would be taken for a separator when the list is read back: "bob;T"
    // would return as "bob".
    void first_run_refuses_names_that_cannot_be_stored_data() {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("message");
        QTest::newRow("colon") << "bo:b" << "A local user name cannot contain ':' or ';'.";
        QTest::newRow("semicolon") << "bob;T" << "A local user name cannot contain ':' or ';'.";
        QTest::newRow("at sign") << "bob@host" << "Names must not contain '@' or spaces.";
        QTest::newRow("space") << " bob" << "Names must not contain '@' or spaces.";
        QTest::newRow("control character") << QStringLiteral("bo\tb")
                                           << "A local user name cannot contain control characters.";
    }
    void first_run_refuses_names_that_cannot_be_stored() {
        QFETCH(QString, bad);
        QFETCH(QString, message);
        RecordingUi ui;
        ui.answers = {bad, QStringLiteral("bob")};
        QVERIFY(LoadSettings());
        // First box, question, error box, question again. The second question offers the refused
        // text, so the user can correct it instead of typing it anew.
        QCOMPARE(ui.events.size(), 4);
        QCOMPARE(ui.events.at(2), QStringLiteral("box|Bad username|%1|%2").arg(message).arg(MB_ICONERROR));
        QCOMPARE(ui.events.at(3), QStringLiteral("ask|Local usernames|New name:|") + bad);
        QCOMPARE(local_users.count(), 1);
        QCOMPARE(local_users.at(0).name, QStringLiteral("bob"));
        QCOMPARE(stored(QStringLiteral("usernames")), QStringLiteral("bob:"));
    }

    void first_run_keeps_the_stored_list_flags() {
        // An emptied list: saving the new name must not reset the user's flags.
        write_ini("update-locals=No\nauto-locals=No\n");
        RecordingUi ui;
        ui.answers = {QStringLiteral("bob")};
        // Saving the new name also writes both flags from settings, so the load has to read them
        // from the file before it asks. Otherwise the defaults would replace the stored "No".
        QVERIFY(LoadSettings());
        QVERIFY(!settings.update_locals);
        QVERIFY(!settings.auto_locals);
        QCOMPARE(stored(QStringLiteral("usernames")), QStringLiteral("bob:"));
        QCOMPARE(stored(QStringLiteral("update-locals")), QStringLiteral("No"));
        QCOMPARE(stored(QStringLiteral("auto-locals")), QStringLiteral("No"));
    }

    // The writer number selects a case of the switch in the test function below, so rows and cases
    // must be changed together. Writers 0 and 1 serve several keys; key names the entry, text what
    // the file must hold, and expected what memory must hold.
    void writers_store_exact_texts_data() {
        QTest::addColumn<int>("writer");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("yes") << 0 << "update-hotlist" << "No" << "update_hotlist" << "false";
        QTest::newRow("sysmodal") << 1 << "sysmodal-rings" << "Yes" << "sysmodal_rings" << "true";
        QTest::newRow("private off") << 0 << "private-conversations" << "No"
                                     << "private_conversations" << "false";
        QTest::newRow("private on") << 1 << "private-conversations" << "Yes"
                                    << "private_conversations" << "true";
        QTest::newRow("answer users") << 2 << "answer" << "users" << "anyone" << "false";
        QTest::newRow("answer all") << 3 << "answer" << "all" << "anyone" << "true";
        QTest::newRow("announce both") << 4 << "announce" << "Both" << "announce" << "both";
        QTest::newRow("announce sound") << 5 << "announce" << "Sound_Only" << "announce" << "sound";
        QTest::newRow("announce dialog") << 6 << "announce" << "Dialog_Only" << "announce" << "dialog";
        QTest::newRow("announce neither") << 7 << "announce" << "Dialog_Only" << "announce" << "dialog";
        QTest::newRow("orientation side") << 8 << "orientation" << "side/side" << "side_by_side" << "true";
        QTest::newRow("orientation up") << 9 << "orientation" << "up/down" << "side_by_side" << "false";
        QTest::newRow("disabled not here") << 10 << "disabled-response" << "Not here"
                                           << "disabled_response" << "1";
        QTest::newRow("disabled refuse") << 11 << "disabled-response" << "Refuse"
                                         << "disabled_response" << "0";
        QTest::newRow("timeout refuse") << 12 << "timeout-action" << "Refuse" << "timeout_action" << "0";
        QTest::newRow("timeout not here") << 13 << "timeout-action" << "Not here" << "timeout_action" << "5";
        // The file keeps the text as typed while memory holds the parsed number, so "30 sec" is
        // stored whole and counts as 30.
        QTest::newRow("ring-timeout as typed") << 14 << "ring-timeout" << "30 sec" << "ring_timeout" << "30";
        QTest::newRow("auto_wrap_col as typed") << 15 << "auto_wrap_col" << "x" << "auto_wrap_col" << "0";
        QTest::newRow("font") << 16 << "default_font" << "MS Sans Serif/9" << "talk_font"
                              << "MS Sans Serif|-13|1|0";
        QTest::newRow("colour fallback") << 17 << "their_back_color" << "49334950"
                                         << "their_back_color" << hex(0x02F0CAA6);
        QTest::newRow("colour palette") << 18 << "my_text_color" << "16777223" << "my_text_color"
                                        << hex(0x01000007);
        // Written as a signed decimal, so 0xFFFFFFFE appears as -2, the same form the loader
        // accepts.
        QTest::newRow("colour negative") << 19 << "my_back_color" << "-2" << "my_back_color"
                                         << hex(0xFFFFFFFE);
        QTest::newRow("ring sound") << 20 << "ring_sound" << "<system beep>" << "ring_sound"
                                    << "<system beep>";
    }
    void writers_store_exact_texts() {
        QFETCH(int, writer);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The defaults have these bits set already; starting from 0 shows that the writer sets the
        // ones it should.
        settings.answer_flags = 0;
        LogFont font;
        font.height = -13;
        font.face = QStringLiteral("MS Sans Serif");
        font.charset = DEFAULT_CHARSET;
        // Stays false if a row names a number with no case, so the check after the switch fails.
        bool written = false;
        switch (writer) {
        case 0: written = write_yes_no(key_named(key), false); break;
        case 1: written = write_yes_no(key_named(key), true); break;
        case 2: written = write_answer(false); break;
        case 3: written = write_answer(true); break;
        case 4: written = write_announce(true, true); break;
        case 5: written = write_announce(true, false); break;
        case 6: written = write_announce(false, true); break;
        case 7: written = write_announce(false, false); break;
        case 8: written = write_orientation(true); break;
        case 9: written = write_orientation(false); break;
        case 10: written = write_disabled_response(1); break;
        case 11: written = write_disabled_response(0); break;
        case 12: written = write_timeout_action(TIMEOUT_REFUSED); break;
        case 13: written = write_timeout_action(TIMEOUT_NOT_HERE); break;
        case 14: written = write_ring_timeout(QStringLiteral("30 sec")); break;
        case 15: written = write_auto_wrap_col(QStringLiteral("x")); break;
        case 16: written = write_talk_font(font); break;
        case 17: written = write_color(key_named(key), THEIR_BACK_FALLBACK); break;
        case 18: written = write_color(key_named(key), 0x01000007); break;
        case 19: written = write_color(key_named(key), 0xFFFFFFFE); break;
        case 20: written = write_ring_sound(QStringLiteral("<system beep>")); break;
        }
        QVERIFY(written);
        QCOMPARE(stored(key), text);
        QCOMPARE(field_text(field), expected);

        // What was written reads back the same way; the font loses a pixel.
        settings = Settings{};
        // The file holds just what the writer stored. Without a name in it the load would stop to
        // ask for one.
        write_setting(QStringLiteral("usernames"), QStringLiteral("bob:"));
        RecordingUi ui;
        QVERIFY(LoadSettings());
        // The font is stored as 9 points, and 9 * 96 / 72 is 12, so the height comes back as -12
        // instead of -13.
        QCOMPARE(field_text(field), writer == 16 ? QStringLiteral("MS Sans Serif|-12|1|0") : expected);
    }

    void font_points_round_trip_is_lossy() {
        LogFont font;
        font.height = -13;
        // 13 * 72 / 96 is 9.75 and is cut to 9, whereas the way back from points to pixels rounds
        // to nearest.
        QCOMPARE(font_points(font, 96), 9);
        font.height = 13; // a cell height gives the same points
        QCOMPARE(font_points(font, 96), 9);
        QCOMPARE(make_point_font(QString(), 9, 96).height, -12);
        // At 120 dpi, 10 points are 16.67 pixels, rounded to 17; 17 * 72 / 120 is 10.2, cut to 10,
        // so this size survives the round trip.
        QCOMPARE(font_points(make_point_font(QString(), 10, 120), 120), 10);
        // -14.67 goes to -15 and, in the next line, 1.5 goes to 2: rounding is to nearest, with
        // halves away from zero. A zero divisor yields -1 instead of a division.
        QCOMPARE(mul_div(-11, 96, 72), -15);
        QCOMPARE(mul_div(3, 1, 2), 2);
        QCOMPARE(mul_div(1, 1, 0), -1);
    }

    void window_rect_written_in_order() {
        // The initializer runs left, top, right, bottom. Comparing the whole file fixes the order
        // of the lines and shows that no other key is written.
        QVERIFY(write_window_rect(WindowRect{10, -20, 630, 470}));
        QCOMPARE(file_bytes(),
                 QByteArray("[Zandrik]\nwin_top=-20\nwin_left=10\nwin_right=630\nwin_bottom=470\n"));
        QCOMPARE(settings.talk_window_rect, (WindowRect{10, -20, 630, 470}));
    }

    void answer_mode_written_by_name() {
        QVERIFY(write_default_answer_mode(ANSWER_MODE_DISABLED));
        QCOMPARE(stored(QStringLiteral("default-answer-mode")), QStringLiteral("Disabled"));
        QCOMPARE(settings.default_answer_mode, ANSWER_MODE_DISABLED);
        QVERIFY(write_default_answer_mode(ANSWER_MODE_ENABLED));
        QCOMPARE(stored(QStringLiteral("default-answer-mode")), QStringLiteral("Enabled"));
    }

    void failed_write_keeps_memory_and_reports_it() {
        // A plain file where the settings directory should be.
        const QString blocker = dir.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The path leads through a plain file, so no file can be created there, whatever rights
        // the user running the test has.
        ini_file = blocker + QStringLiteral("/zandrik.ini");
        // The writer changes memory even when the file can't be written. The return value is what
        // tells the caller that the choice will not last.
        QVERIFY(!write_orientation(true));
        QVERIFY(settings.side_by_side);
    }

    void reset_puts_everything_back() {
        write_ini("usernames=bob:\ndefault_addrs=a@h;T:\norientation=side/side\n");
        RecordingUi ui;
        QVERIFY(LoadSettings());
        QVERIFY(settings.side_by_side);
        reset_config_state();
        // The bare name comes back, not the path of the test directory. The two lists lose their
        // entries but keep the keys they are stored under.
        QCOMPARE(ini_file, QStringLiteral("zandrik.ini"));
        QVERIFY(!settings.side_by_side);
        QVERIFY(local_users.empty());
        QVERIFY(hotlist.empty());
        QCOMPARE(local_users.key(), QStringLiteral("usernames"));
        QCOMPARE(hotlist.key(), QStringLiteral("default_addrs"));
    }
};

// Runs without a GUI application, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"

// The command-line reader and the target splitter: one table of command
// lines with the values and boxes each must give, plus the path helpers.
#include "shell/command_line.h"
#include "testing/message_box_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace zk;

namespace {

// Stands first because the two texts below are built from it, and objects in one file are
// initialised from top to bottom.
const QString usage = QStringLiteral("Usage is \"zandrik [/i inifile] [[/f fromname] user@host [tty#]]\"");
const QString no_host = QStringLiteral("Must include a hostname after the '@' sign!\n") + usage;
const QString no_user =
    QStringLiteral("Command Line: Must include a username before the '@' sign!\n") + usage;
const QString no_at =
    QStringLiteral("If you use a command-line username, it must be of the format <user>@<host>!");
// The box of a target file that cannot be read, naming it.
QString no_file(const char* name) {
    // The name goes in as the user typed it, without the directory it was looked up in.
    return QStringLiteral("Couldn't open data file, aborting.\n\nThe file \"%1\" could not be read "
                          "as a talk target.")
        .arg(QString::fromUtf8(name));
}
const QString at_in_from = QStringLiteral(
    "The character '@' is not allowed in 'From' names.  Ignoring command line options.");

// The values a command line should give.
struct Expected {
    // The defaults are what an empty command line gives, so a row names only what differs. Rows
    // use designated initialisers, which must follow the order of these members; moving a member
    // breaks the rows that set it.
    bool ok = true;
    // The path after complete_ini_path(), which depends on XDG_CONFIG_HOME being /cfg as
    // initTestCase() sets it.
    QString ini_path = QStringLiteral("/cfg/zandrik/zandrik.ini");
    QString log_file{};
    int log_level = 0;
    bool clear_log = false;
    QString from_name{};
    QString target{};
    QString user{}, host{}, tty{};
    // Texts in the order shown. A box does not imply ok == false: some mistakes are reported and
    // the line is still accepted.
    QStringList boxes{};
};

} // namespace

// Lets QTest carry the struct in a data column. The macro must stand at global scope, hence
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Expected)

class TestCommandLine : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Put back at the end, so the process does not stay in a directory that goes away with dir_.
    QString old_cwd_;
    std::unique_ptr<MessageBoxRecorder> boxes_;

    // A failing QVERIFY leaves only this helper; the caller goes on, but the test is marked as
    // failed. An existing file is overwritten.
    void write_file(const QString& name, const QByteArray& content) {
        QFile file(dir_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // A fixed place for the settings, so the expected paths do not depend on who runs the
        // test. The directory need not exist, as the tests only compare names.
        qputenv("XDG_CONFIG_HOME", "/cfg");
        // Target files are named bare, as a user would, relative to here.
        old_cwd_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
        write_file(QStringLiteral("talk.dat"), "kim@orbit\n");
        // The blank, tab, carriage returns and line ends after the tty must all be dropped,
        // leaving "kim@orbit ttyp1".
        write_file(QStringLiteral("tty.dat"), "kim@orbit ttyp1 \t\r\n\r\n");
        write_file(QStringLiteral("nouser.dat"), "kim\n");
        write_file(QStringLiteral("empty.dat"), "");
        // One byte over the limit, the smallest file that must be refused for its size.
        write_file(QStringLiteral("big.dat"), QByteArray(TARGET_FILE_ROOM + 1, 'x'));
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
        // Opening a FIFO for reading normally blocks until a writer comes, so code that simply
        // opened it would hang the run instead of failing a check.
        QCOMPARE(::mkfifo(QFile::encodeName(dir_.filePath(QStringLiteral("pipe.dat"))).constData(),
                          0600),
                 0);
        // A link, so looking at the directory entry alone is not enough: what it leads to is a
        // device and not a regular file.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir_.filePath(QStringLiteral("zero.dat"))));
        boxes_ = std::make_unique<MessageBoxRecorder>();
    }

    void cleanupTestCase() {
        // Ends the recording before the other clean-up; the recorder spans all tests, which is why
        // they clear it themselves.
        boxes_.reset();
        QDir::setCurrent(old_cwd_);
    }

    // The texts of the boxes shown so far, each checked for caption and style.
    QStringList shown_boxes() {
        QStringList texts;
        for (const RecordedBox& box : boxes_->boxes) {
            texts.append(box.text);
            // A wrong caption or style adds an extra entry, so the comparison with the expected
            // texts fails. The function returns a value and so can't use QVERIFY itself.
            if (box.caption != QLatin1String("Zandrik") || box.style != (MB_OK | MB_ICONWARNING))
                texts.append(QStringLiteral("(wrong caption or style)"));
        }
        return texts;
    }

    void reads_the_command_line_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Expected>("expected");
        // For each limit there is a value one character too long, and for two of them one that
        // just fits, so an error by one on either side is caught.
        const QString long_from(FROM_NAME_ROOM + 1, QLatin1Char('f'));
        const QString room_from(FROM_NAME_ROOM, QLatin1Char('f'));
        const QString long_ini(INI_FILE_ROOM + 1, QLatin1Char('i'));
        const QString long_log(LOG_FILE_ROOM + 1, QLatin1Char('l'));
        // The leading slash counts towards the length: 1 + (LOG_FILE_ROOM - 1) is exactly the
        // room.
        const QString room_log = QLatin1Char('/') + QString(LOG_FILE_ROOM - 1, QLatin1Char('l'));
        auto row = [](const char* name, const QString& text, Expected e) {
            QTest::newRow(name) << text << e;
        };
        // Reads the literals as UTF-8, which the row with the non-ASCII letter needs.
        auto s = [](const char* text) { return QString::fromUtf8(text); };

        row("empty line", s(""), {});
        row("only blanks and tabs", s(" \t \t"), {});
        row("/v3 kim@orbit", s("/v3 kim@orbit"),
            {.log_level = 3, .target = s("kim@orbit"), .user = s("kim"), .host = s("orbit")});
        // Option letters are taken in either case, and blanks and tabs before the option and
        // between it and its value are skipped.
        row("/V with blanks", s("  /V   3\tkim@orbit"),
            {.log_level = 3, .target = s("kim@orbit"), .user = s("kim"), .host = s("orbit")});
        // The word is used up as the option's value: the level stays 0, no box opens, and "abc" is
        // not tried as a target file.
        row("/v not a number", s("/v abc"), {});
        row("/v at the end", s("/v  "), {});
        row("/ln alone", s("/ln"), {.clear_log = true});
        row("/LN with a file", s("/LN /var/tmp/t.log /v2"),
            {.log_file = s("/var/tmp/t.log"), .log_level = 2, .clear_log = true});
        row("/l keeps the log", s("/l my.log"), {.log_file = s("my.log")});
        // An "n" right behind /l is always the flag that clears the log, so only "otes.log" is
        // left of the name.
        row("n right after /l clears", s("/lnotes.log"), {.log_file = s("otes.log"), .clear_log = true});
        row("/i at the end", s("/i"), {});
        // A name with a slash or backslash in it is a path and stays as given; a bare name, two
        // rows down, is put into the settings directory.
        row("/i absolute unchanged", s("/i /abs/x/talk.ini"), {.ini_path = s("/abs/x/talk.ini")});
        row("/i backslash unchanged", s("/i c:\\x\\talk.ini"), {.ini_path = s("c:\\x\\talk.ini")});
        row("/i bare name", s("/I my.ini"), {.ini_path = s("/cfg/zandrik/my.ini")});
        // /i takes the next word whatever it begins with. "/v3" becomes the settings file here,
        // and the log level stays 0.
        row("/i value may start with /", s("/i /v3 kim@orbit"),
            {.ini_path = s("/v3"), .target = s("kim@orbit"), .user = s("kim"), .host = s("orbit")});
        row("kim@orbit ttyp1", s("kim@orbit ttyp1"),
            {.target = s("kim@orbit"), .user = s("kim"), .host = s("orbit"), .tty = s("ttyp1")});
        // The text is split at its last blank, not its first: "b" is the tty, and the blank before
        // "a" stays inside the host.
        row("last blank splits", s("kim@orbit a b"),
            {.target = s("kim@orbit a"), .user = s("kim"), .host = s("orbit a"), .tty = s("b")});
        // Options are read only up to the first word that is not one. After that "/f" is plain
        // text and becomes part of the host, "me" becomes the tty, and no from-name is set.
        row("options after the target", s("kim@orbit /f me"),
            {.target = s("kim@orbit /f"), .user = s("kim"), .host = s("orbit /f"), .tty = s("me")});
        // Blanks at the end go before the split; otherwise the last blank would cut off an empty
        // tty.
        row("trailing blanks and tabs", s("kim@orbit \t "),
            {.target = s("kim@orbit"), .user = s("kim"), .host = s("orbit")});
        row("from-name", s("/f me kim@orbit"),
            {.from_name = s("me"), .target = s("kim@orbit"), .user = s("kim"), .host = s("orbit")});
        // A from-name ends at a slash as well as at a blank or tab, unlike the value of /i.
        // "/fme/v2" therefore holds two options.
        row("from-name ends at /", s("/fme/v2 kim@orbit"),
            {.log_level = 2, .from_name = s("me"), .target = s("kim@orbit"), .user = s("kim"),
             .host = s("orbit")});
        row("tab ends a value", s("/f me\tkim@orbit"),
            {.from_name = s("me"), .target = s("kim@orbit"), .user = s("kim"), .host = s("orbit")});
        row("empty from-name before an option", s("/F /v3"), {.log_level = 3});
        // Only the name is dropped. Reading goes on behind it, and the target is still found.
        row("@ in from-name", s("/f a@b kim@orbit"),
            {.target = s("kim@orbit"), .user = s("kim"), .host = s("orbit"), .boxes = {at_in_from}});
        row("from-name at its room", s("/f ") + room_from, {.from_name = room_from});
        // A value that is too long is skipped as a whole, never cut to fit, and what follows it is
        // read as usual.
        row("from-name too long", s("/f ") + long_from + s(" kim@orbit"),
            {.target = s("kim@orbit"), .user = s("kim"), .host = s("orbit"),
             .boxes = {s("The 'From' name given with /f is longer than 80 characters.  Ignoring it.")}});
        // The settings path falls back to the default, and the /v1 behind the dropped name still
        // counts.
        row("ini name too long", s("/i ") + long_ini + s(" /v1"),
            {.log_level = 1,
             .boxes = {s("The settings file name given with /i is longer than 80 characters.  "
                         "Ignoring it.")}});
        row("log name at its room", s("/l ") + room_log, {.log_file = room_log});
        // Clearing the log was asked for by the "n" and holds even though the name is dropped.
        row("log name too long", s("/ln ") + long_log,
            {.clear_log = true,
             .boxes = {s("The log file name given with /l is longer than 200 characters.  "
                         "Ignoring it.")}});
        // A word without "@" is tried as a file name, and the file's content then takes its place
        // as the target.
        row("target file", s("talk.dat"),
            {.target = s("kim@orbit"), .user = s("kim"), .host = s("orbit")});
        row("target file with tty and line ends", s("/v1 tty.dat"),
            {.log_level = 1, .target = s("kim@orbit"), .user = s("kim"), .host = s("orbit"),
             .tty = s("ttyp1")});
        // Failing on the target does not undo the options read before it: the level stays 2.
        row("missing target file", s("/v2 missing.dat"),
            {.ok = false, .log_level = 2, .boxes = {no_file("missing.dat")}});
        row("bare word without file", s("kim"), {.ok = false, .boxes = {no_file("kim")}});
        row("folder as target file", s("folder"), {.ok = false, .boxes = {no_file("folder")}});
        // Options begin with "/": a Unix-style one is told so.
        row("-v 3", s("-v 3"),
            {.ok = false,
             .boxes = {no_file("-v 3") +
                       s("  Zandrik's options begin with \"/\": /v 3, not -v 3.")}});
        // Gets the plain box, without the hint about options.
        row("--", s("--"), {.ok = false, .boxes = {no_file("--")}});
        // An existing file is the target file, though it begins with "/".
        const QString absolute = dir_.filePath(QStringLiteral("talk.dat"));
        row("absolute target file", absolute,
            {.target = s("kim@orbit"), .user = s("kim"), .host = s("orbit")});
        // The blank at the end must be gone before the file is looked up, or the name would not
        // match.
        row("options, then an absolute target file", s("/v1 ") + absolute + s(" "),
            {.log_level = 1, .target = s("kim@orbit"), .user = s("kim"), .host = s("orbit")});
        // With no such file the slash begins an option after all, and the first letter behind it
        // is the one reported.
        row("a path that is no file is an option", s("/nonexistent/talk.dat"),
            {.ok = false, .boxes = {s("Unknown option : /n\n") + usage}});
        row("a folder is no target file", s("/tmp"),
            {.ok = false, .boxes = {s("Unknown option : /t\n") + usage}});
        // Neither may hold start-up: a pipe without a writer, a device without end.
        row("pipe as target file", s("pipe.dat"), {.ok = false, .boxes = {no_file("pipe.dat")}});
        row("link to /dev/zero as target file", s("zero.dat"),
            {.ok = false, .boxes = {no_file("zero.dat")}});
        row("target file too large", s("big.dat"),
            {.ok = false, .boxes = {s("The data file is larger than 64 KB, aborting.")}});
        // The file was read, so the call succeeds, but its text has no "@". The box says so, the
        // target keeps the raw text, and user and host stay empty.
        row("target file without @", s("nouser.dat"), {.target = s("kim"), .boxes = {no_at}});
        // An empty command line is silent, while an empty target file gets the box: a target was
        // asked for and its text has no "@".
        row("empty target file", s("empty.dat"), {.boxes = {no_at}});
        row("kim@", s("kim@"), {.target = s("kim@"), .boxes = {no_host}});
        // The tty is cut from the target before the missing host is noticed, yet it is not
        // reported, since a failed parse leaves user, host and tty empty.
        row("kim@ with tty", s("kim@ ttyp1"), {.target = s("kim@"), .boxes = {no_host}});
        // The last blank splits here too, and it stands before the "@". The target is cut to
        // "john", which leaves no host, hence this box and not the one about the "@".
        row("blank before the @", s("john smith@orbit"), {.target = s("john"), .boxes = {no_host}});
        row("@orbit", s("@orbit"), {.target = s("@orbit"), .boxes = {no_user}});
        // An unknown option ends the reading, so the target behind it is not set.
        row("unknown option", s("/x kim@orbit"),
            {.ok = false, .boxes = {s("Unknown option : /x\n") + usage}});
        // Letters are matched without regard to case, but the box must show the letter as typed.
        // The level read before it stays.
        row("unknown option keeps its case", s("/v4 /Q"),
            {.ok = false, .log_level = 4, .boxes = {s("Unknown option : /Q\n") + usage}});
        row("slash at the end", s("/"), {.ok = false, .boxes = {s("Unknown option : /\n") + usage}});
        // The simple lower-case form of this letter in Unicode is a plain "i", so a match on the
        // lowered letter alone would take it for /i.
        row("non-ASCII letter is no option", s("/\u0130 x"),
            {.ok = false, .boxes = {s("Unknown option : /\u0130\n") + usage}});
    }

    void reads_the_command_line() {
        QFETCH(QString, text);
        QFETCH(Expected, expected);
        // One recorder serves all rows, so what the row before showed has to go first.
        boxes_->clear();
        CommandLine line;
        QCOMPARE(read_command_line(text, line), expected.ok);
        QCOMPARE(shown_boxes(), expected.boxes);
        // The path is completed here, in the test: line.ini_file holds the name as read, and an
        // unset one must lead to the default file.
        QCOMPARE(complete_ini_path(line.ini_file), expected.ini_path);
        QCOMPARE(line.log_file, expected.log_file);
        QCOMPARE(line.log_level, expected.log_level);
        QCOMPARE(line.clear_log, expected.clear_log);
        QCOMPARE(line.from_name, expected.from_name);
        QCOMPARE(line.command_line_target, expected.target);
        QCOMPARE(line.cmd_user, expected.user);
        QCOMPARE(line.cmd_host, expected.host);
        QCOMPARE(line.cmd_tty, expected.tty);
        // The flag must agree with the fields: it is set just when a user was split off.
        QCOMPARE(line.target_parsed, !expected.user.isEmpty());
    }

    // A line another process handed over: its relative names mean names in
    // that process's directory, not in this one's; bare settings names and
    // absolute paths stay as they are.
    void relative_names_mean_the_given_directory_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ini_path");
        QTest::addColumn<QString>("target");
        // Stands for the other process's directory. It lies below this process's own, so the two
        // give different results for the same name.
        const QString there = dir_.filePath(QStringLiteral("folder"));
        QTest::newRow("target file") << QStringLiteral("there.dat")
                                     << QStringLiteral("/cfg/zandrik/zandrik.ini")
                                     << QStringLiteral("lee@zunix");
        // "folder/../talk.dat" is the file in the directory above; read from this process's own
        // directory, the name would lead outside it.
        QTest::newRow("target file with a folder")
            << QStringLiteral("../talk.dat") << QStringLiteral("/cfg/zandrik/zandrik.ini")
            << QStringLiteral("kim@orbit");
        QTest::newRow("settings path") << QStringLiteral("/i sub/alt.ini kim@orbit")
                                       << there + QStringLiteral("/sub/alt.ini")
                                       << QStringLiteral("kim@orbit");
        // A backslash marks the name as a path, so it is joined to the given directory, but it
        // stays an ordinary character in the name.
        QTest::newRow("settings path with a backslash")
            << QStringLiteral("/i a\\b.ini kim@orbit") << there + QStringLiteral("/a\\b.ini")
            << QStringLiteral("kim@orbit");
        // Bare settings names belong to the settings directory, whichever process the line came
        // from.
        QTest::newRow("bare settings name") << QStringLiteral("/i alt.ini kim@orbit")
                                            << QStringLiteral("/cfg/zandrik/alt.ini")
                                            << QStringLiteral("kim@orbit");
        QTest::newRow("absolute settings path") << QStringLiteral("/i /etc/alt.ini kim@orbit")
                                                << QStringLiteral("/etc/alt.ini")
                                                << QStringLiteral("kim@orbit");
    }
    void relative_names_mean_the_given_directory() {
        QFETCH(QString, text);
        QFETCH(QString, ini_path);
        QFETCH(QString, target);
        // The file exists only inside the folder, which is what the last check of this test relies
        // on.
        write_file(QStringLiteral("folder/there.dat"), "lee@zunix\n");
        boxes_->clear();
        CommandLine line;
        QVERIFY(read_command_line(text, line, dir_.filePath(QStringLiteral("folder"))));
        QCOMPARE(shown_boxes(), QStringList{});
        QCOMPARE(complete_ini_path(line.ini_file), ini_path);
        QCOMPARE(line.command_line_target, target);
        // Read here, the same file name is not found.
        if (text == QLatin1String("there.dat")) {
            // A fresh object, so nothing from the first reading can help. Without the third
            // argument the name is looked up in the current directory.
            CommandLine here;
            QVERIFY(!read_command_line(text, here));
        }
    }

    // A later target (a hand-over) replaces the earlier parse, also when it fails.
    void failed_parse_forgets_the_earlier_target() {
        boxes_->clear();
        CommandLine line;
        // The first parse fills user, host and tty, so there is something for the second one to
        // forget.
        line.command_line_target = QStringLiteral("kim@orbit ttyp1");
        QVERIFY(parse_target(line));
        // parse_target() only splits text: "kim" is not tried as a file here, and the box is the
        // one about the missing "@".
        line.command_line_target = QStringLiteral("kim");
        QVERIFY(!parse_target(line));
        QVERIFY(!line.target_parsed);
        // Any field left over would pair the new, unusable target with the host or tty of the
        // earlier one.
        QVERIFY(line.cmd_user.isEmpty() && line.cmd_host.isEmpty() && line.cmd_tty.isEmpty());
        QCOMPARE(shown_boxes(), QStringList{no_at});
    }

    void joins_arguments_with_single_blanks() {
        QCOMPARE(join_arguments({}), QString());
        QCOMPARE(join_arguments({QStringLiteral("/v3"), QStringLiteral("kim@orbit"),
                                 QStringLiteral("ttyp1")}),
                 QStringLiteral("/v3 kim@orbit ttyp1"));
        // A quoted argument with a blank reads the same as two arguments.
        CommandLine line;
        // The shell has removed the quotes by now, and joining keeps no trace of where an argument
        // ended. The tty is found at the last blank all the same.
        QVERIFY(read_command_line(join_arguments({QStringLiteral("kim@orbit ttyp1")}), line));
        QCOMPARE(line.cmd_tty, QStringLiteral("ttyp1"));
    }

    void finds_config_and_log_places_data() {
        // The raw values of the two variables, and the two places that must follow from them.
        QTest::addColumn<QByteArray>("config_home");
        QTest::addColumn<QByteArray>("state_home");
        QTest::addColumn<QString>("config_dir");
        QTest::addColumn<QString>("log_path");
        const QString home = QDir::homePath();
        QTest::newRow("set") << QByteArray("/c") << QByteArray("/s") << QStringLiteral("/c/zandrik")
                             << QStringLiteral("/s/zandrik/zandrik.log");
        // A variable that is set but empty counts as not set, and the usual places below the home
        // directory apply.
        QTest::newRow("empty") << QByteArray() << QByteArray() << home + QStringLiteral("/.config/zandrik")
                               << home + QStringLiteral("/.local/state/zandrik/zandrik.log");
        // Relative values would move the settings with the current directory.
        QTest::newRow("relative") << QByteArray("cfg") << QByteArray("./state")
                                  << home + QStringLiteral("/.config/zandrik")
                                  << home + QStringLiteral("/.local/state/zandrik/zandrik.log");
        // Each variable is judged on its own. Nothing expands the "~" here, so that value is
        // relative and is passed over, while the other is used.
        QTest::newRow("relative config, absolute state")
            << QByteArray("~/.config") << QByteArray("/s") << home + QStringLiteral("/.config/zandrik")
            << QStringLiteral("/s/zandrik/zandrik.log");
    }

    void finds_config_and_log_places() {
        QFETCH(QByteArray, config_home);
        QFETCH(QByteArray, state_home);
        QFETCH(QString, config_dir);
        QFETCH(QString, log_path);
        // Set anew for each row, which works because the places are worked out on each call and
        // not remembered.
        qputenv("XDG_CONFIG_HOME", config_home);
        qputenv("XDG_STATE_HOME", state_home);
        QCOMPARE(config_directory(), config_dir);
        QCOMPARE(complete_ini_path(QStringLiteral("zandrik.ini")),
                 config_dir + QStringLiteral("/zandrik.ini"));
        QCOMPARE(default_log_path(), log_path);
        // Back to the value from initTestCase(), on which the expected settings paths of the other
        // tests rest.
        qputenv("XDG_CONFIG_HOME", "/cfg");
    }
};

// Runs with a QCoreApplication and so without a display; the boxes are recorded, not opened as
// windows.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"

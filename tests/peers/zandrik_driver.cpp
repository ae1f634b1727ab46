// zandrik_driver: a whole Zandrik program instance, built in-process the way
// the program's main builds it, for the tests against real talk peers.
//
// It runs the offscreen platform, the real resolver, the icon window with
// its daemon on the real ports 517 and 518 and the real answer dialogs;
// only message boxes are recorded (and written to standard error) instead
// of shown, so none can wait for a click that never comes. It writes its
// own settings file into the folder it is given and keeps its log there.
//
// Commands come one per line on standard input; each answer ends with a
// line "ok" or "error: <why>":
//   ready            "ready yes" once the daemon serves, else "ready no"
//   popups           "popup <caller text>" for every visible ring pop-up,
//                    oldest ring first
//   rings            "rings <number of calls ringing>"
//   press BUTTON     clicks Talk, Refuse or Ignore on the newest pop-up
//   mode MODE        sets the answer mode: Enabled or Disabled
//   call USER@HOST [FROM]  opens a calling window through the icon window;
//                    answers "window <N>"
//   answer USER@ADDRESS  opens an answering window for a call USER left at
//                    the daemon of ADDRESS (dotted), as Talk on a ring
//                    does; answers "window <N>"
//   windows          "window <N> <remote party>" for every open talk window;
//                    N counts the windows in the order they opened, from 1
//                    (a window answering a ring gets its number too)
//   status N         "status <text>": the window's status text
//   wrap N           "wrap <text>": the auto-wrap pane
//   title N          "title <text>": the window's title
//   privacy N        "privacy <text>": what the status says of the conversation's
//                    privacy (empty until known)
//   code N           "code <text>": the code to compare in its row (empty when
//                    the row is not shown)
//   verify N         presses "Mark as verified" (an error when it is not shown)
//   connected N      "connected yes|no" (the session), "indicator yes|no"
//                    (the status line's CONNECTED pane), "inviting yes|no",
//                    "retry yes|no" (whether "Try again" is available)
//   mine N, his N    "text <text>": the text of myedit or hisedit (with
//                    the received text that waits for its frame, which
//                    on the virtual clock comes only with "advance")
//   type N TEXT      types TEXT (escaped as below) into myedit, one real key
//                    event per character
//   key N KEY        presses Backspace, Ctrl+W, Ctrl+U or Enter in myedit
//   paste N TEXT     puts TEXT (escaped) on the clipboard and runs the
//                    window's "Paste"
//   focus N          raises the window and puts the keyboard in myedit;
//                    answers "xid <the window's X window id>"
//   watch N LINE     from now on notes when hisedit is first painted with
//                    LINE as its last line
//   watched N        "painted <CLOCK_MONOTONIC seconds>" once that paint
//                    came, else "painted none"
//   close N          the window's "Close connection"
//   retry N          the window's "Try again"
//   exit N           the window's "Exit" (the window closes)
//   boxes            "box <caption>: <text>" for every message box so far
//                    (escaped as below)
//   advance SECONDS  with --virtual-clock: moves the program's clock on
//   platform         "platform <name>": Qt's platform plugin (offscreen, wayland...)
//   quit             closes the program through its normal close path
// Texts in answers are escaped onto one line: "\\" for a backslash, "\n"
// for a line feed, "\xHH" for any other control byte; the rest is UTF-8.
// End of input counts as quit. With --bench no commands are read: it
// serves until SIGTERM or SIGINT, which also close it cleanly. Without
// --dir it works in a temporary folder that goes when it ends.
// --ntalk-port and --otalk-port move the daemon ports of a variant (for its
// own daemon and its requests), so a host can answer only one variant.
// --virtual-clock runs every timer of the program on a clock that moves
// only with "advance" (sockets and look-ups stay real).
//
//   zandrik_driver [--dir DIR] [--user NAME] [--loglevel N] [--set KEY=VALUE]...
//                  [--ntalk-port N] [--otalk-port N] [--virtual-clock] [--bench]
#include "daemon/talk_daemon.h"
#include "daemon/widgets/ring_dialog.h"
#include "daemon/widgets/widgets_ring_presenter.h"
#include "platform/desktop/canberra_sound.h"
#include "platform/desktop.h"
#include "platform/help.h"
#include "platform/sound.h"
#include "platform/widgets/qt_desktop.h"
#include "protocol/daemon_port.h"
#include "protocol/talk_codes.h"
#include "session/widgets/talk_edit.h"
#include "session/widgets/talk_window.h"
#include "session/widgets/verification_code_view.h"
#include "shell/app_globals.h"
#include "shell/widgets/talk_app.h"
#include "shell/widgets/talk_icon.h"
#include "testing/message_box_recorder.h"
#include "testing/virtual_clock.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <arpa/inet.h>
#include <ctime>
#include <map>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace zk;

namespace {

// Help requests have nowhere to go here.
struct NoHelp : Help {
    void show_help(unsigned) override {}
};

struct Options {
    QString dir;
    QString user;
    int log_level = -1; // -1: 7, or 0 with --bench
    QStringList extra_settings;
    int ntalk_port = 0; // 0: the standard port
    int otalk_port = 0;
    bool virtual_clock = false;
    bool bench = false;
};

int signal_pipe[2] = {-1, -1};
// Set with --virtual-clock; "advance" moves it.
VirtualClock* virtual_clock = nullptr;
MessageBoxRecorder* recorded_boxes = nullptr;
// The local user name the driver runs as (calls go out from it).
QString driver_user;
// Every talk window seen, in the order they opened; the number of a window
// is its place here plus one, and stays its number after others close.
std::vector<QPointer<TalkWindow>> known_windows;

// Writes one line of the answer to standard output at once.
void write_line(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Prints the usage and gives the exit code of a usage error.
int print_usage() {
    std::fputs("usage: zandrik_driver [--dir DIR] [--user NAME] [--loglevel N] "
               "[--set KEY=VALUE]... [--ntalk-port N] [--otalk-port N] [--virtual-clock] "
               "[--bench]\n",
               stderr);
    return 2;
}

// Reads the command line; false on a usage error.
bool read_options(const QStringList& arguments, Options& options) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool has_value = i + 1 < arguments.size();
        if (argument == QLatin1String("--bench")) {
            options.bench = true;
        } else if (argument == QLatin1String("--virtual-clock")) {
            options.virtual_clock = true;
        } else if ((argument == QLatin1String("--ntalk-port") ||
                    argument == QLatin1String("--otalk-port")) &&
                   has_value) {
            bool number = false;
            const int port = arguments[++i].toInt(&number);
            if (!number || port < 1 || port > 65535)
                return false;
            (argument == QLatin1String("--ntalk-port") ? options.ntalk_port : options.otalk_port) =
                port;
        } else if (argument == QLatin1String("--dir") && has_value) {
            options.dir = arguments[++i];
        } else if (argument == QLatin1String("--user") && has_value) {
            options.user = arguments[++i];
        } else if (argument == QLatin1String("--loglevel") && has_value) {
            bool number = false;
            options.log_level = arguments[++i].toInt(&number);
            if (!number || options.log_level < 0 || options.log_level > 7)
                return false;
        } else if (argument == QLatin1String("--set") && has_value &&
                   arguments[i + 1].contains(QLatin1Char('='))) {
            options.extra_settings.append(arguments[++i]);
        } else {
            return false;
        }
    }
    return true;
}

// Gives the name of the user this process runs as.
QString find_user_name() {
    const passwd* account = getpwuid(getuid());
    return account ? QString::fromLocal8Bit(account->pw_name) : QStringLiteral("kim");
}

// Writes the settings file: the local user, the log level and the log in dir.
bool write_settings(const Options& options, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString text = QStringLiteral("[Zandrik]\nusernames=%1:\nloglevel=%2\nlogfile=%3\n")
                       .arg(options.user)
                       .arg(options.log_level)
                       .arg(QDir(options.dir).filePath(QStringLiteral("zandrik.log")));
    for (const QString& line : options.extra_settings)
        text += line + QLatin1Char('\n');
    return file.write(text.toUtf8()) > 0;
}

// Gives the caller text that a pop-up shows.
QString read_caller_text(const RingDialog& popup) {
    const auto* label = popup.findChild<QLabel*>(QString::number(RingDialog::caller_id));
    return label ? label->text() : QString();
}

// Finds the visible ring pop-ups among the top-level windows, oldest ring
// first (a pop-up whose ring has gone, last).
std::vector<RingDialog*> find_visible_popups() {
    std::vector<RingDialog*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<RingDialog*>(widget); popup && popup->isVisible())
            found.push_back(popup);
    std::vector<Ring*> rings;
    if (main_icon)
        rings = main_icon->daemon().ringing();
    const auto position = [&rings](const RingDialog* popup) {
        return std::find(rings.begin(), rings.end(), popup->ring()) - rings.begin();
    };
    std::stable_sort(found.begin(), found.end(), [&](const RingDialog* a, const RingDialog* b) {
        return position(a) < position(b);
    });
    return found;
}

// Clicks the named button (Talk, Refuse, Ignore) of the newest pop-up.
QString press_button(const QString& name) {
    const std::vector<RingDialog*> popups = find_visible_popups();
    if (popups.empty())
        return QStringLiteral("error: no ring pop-up is open");
    for (QPushButton* button : popups.back()->findChildren<QPushButton*>()) {
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        if (text.compare(name, Qt::CaseInsensitive) == 0) {
            button->click();
            return QStringLiteral("ok");
        }
    }
    return QStringLiteral("error: the pop-up has no button %1").arg(name);
}

// Sets the answer mode by its menu text.
QString set_mode(const QString& name) {
    if (!main_icon)
        return QStringLiteral("error: no icon window");
    for (const AnswerModeRow& row : answer_modes)
        if (name.compare(QLatin1String(row.text), Qt::CaseInsensitive) == 0) {
            main_icon->run_command(row.command);
            return QStringLiteral("ok");
        }
    return QStringLiteral("error: no answer mode %1 (Enabled or Disabled)").arg(name);
}

// Puts a text on one line: backslash, line feed and other controls escaped.
QString escape_text(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F ||
                 (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Reads a text written on one line by the tests (the reverse of escape_text).
QString unescape_text(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (next == QLatin1Char('x') && i + 2 < text.size()) {
            bool number = false;
            const ushort code = text.mid(i + 1, 2).toUShort(&number, 16);
            out += number ? QChar(code) : QChar(QChar::ReplacementCharacter);
            i += 2;
        } else {
            out += next;
        }
    }
    return out;
}

// Adds the talk windows opened since the last look to the known ones.
void note_new_windows() {
    for (TalkWindow* window : talk_windows) {
        const bool known = std::any_of(known_windows.begin(), known_windows.end(),
                                       [window](const QPointer<TalkWindow>& seen) {
                                           return seen.data() == window;
                                       });
        if (!known)
            known_windows.emplace_back(window);
    }
}

// Finds an open talk window by its number; nullptr with the reason in why.
TalkWindow* find_window(const QString& number_text, QString& why) {
    note_new_windows();
    bool number = false;
    const int number_value = number_text.toInt(&number);
    if (!number || number_value < 1 || number_value > static_cast<int>(known_windows.size())) {
        why = QStringLiteral("error: no talk window %1").arg(number_text);
        return nullptr;
    }
    TalkWindow* window = known_windows[static_cast<std::size_t>(number_value - 1)].data();
    if (!window ||
        std::find(talk_windows.begin(), talk_windows.end(), window) == talk_windows.end()) {
        why = QStringLiteral("error: talk window %1 has closed").arg(number_value);
        return nullptr;
    }
    return window;
}

// Opens a talk window for CALL through the icon window and reports its number.
QString open_window(const TalkCall& call) {
    note_new_windows();
    const std::size_t before = known_windows.size();
    main_icon->open_talk_window(call);
    note_new_windows();
    if (known_windows.size() == before)
        return QStringLiteral("error: no talk window opened");
    write_line(QStringLiteral("window %1").arg(known_windows.size()));
    return QStringLiteral("ok");
}

// Opens a calling window for USER@HOST [FROM] through the icon window.
QString open_call(const QString& argument) {
    if (!main_icon || !main_icon->ready())
        return QStringLiteral("error: the program is not ready");
    const QString target = argument.section(QLatin1Char(' '), 0, 0);
    const QString from = argument.section(QLatin1Char(' '), 1, 1);
    const qsizetype at = target.indexOf(QLatin1Char('@'));
    if (at <= 0 || at + 1 >= target.size())
        return QStringLiteral("error: call needs USER@HOST");
    TalkCall call;
    call.remote_user = target.left(at);
    call.host = target.mid(at + 1);
    call.local_user = from.isEmpty() ? driver_user : from;
    call.initiator = true;
    return open_window(call);
}

// Opens an answering window for USER@ADDRESS, as the ring's Talk does.
QString open_answer(const QString& argument) {
    if (!main_icon || !main_icon->ready())
        return QStringLiteral("error: the program is not ready");
    const qsizetype at = argument.indexOf(QLatin1Char('@'));
    const std::uint32_t address = at > 0 ? inet_addr(argument.mid(at + 1).toLatin1().constData())
                                         : INADDR_NONE;
    if (at <= 0 || address == INADDR_NONE)
        return QStringLiteral("error: answer needs USER@ADDRESS");
    TalkCall call;
    call.variant = VARIANT_NTALK;
    call.remote_user = argument.left(at);
    call.local_user = driver_user;
    call.host = argument.mid(at + 1);
    call.remote_address = address;
    call.initiator = false;
    return open_window(call);
}

// Notes the first paint of a pane whose last line is a given text.
class PaintWatch : public QObject {
public:
    PaintWatch(ReceivedPane* pane, QString line) : QObject(pane), pane_(pane), line_(std::move(line)) {
        pane->viewport()->installEventFilter(this);
    }
    double painted = -1; // CLOCK_MONOTONIC seconds

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && painted < 0 &&
            pane_->last_line() == line_) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            painted = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
        }
        return false;
    }

private:
    ReceivedPane* pane_;
    QString line_;
};

// The paint watches, by window number.
std::map<int, QPointer<PaintWatch>> paint_watches;

// Types text into myedit as key events: one press and release per character.
void type_text(QWidget* pane, const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n') {
            QTest::sendKeyEvent(QTest::Click, pane, Qt::Key_Return, QStringLiteral("\r"),
                                Qt::NoModifier);
        } else if (c < 0x80 && c >= 0x20) {
            QTest::keyClick(pane, static_cast<char>(c));
        } else {
            const QString character = QString::fromUcs4(&c, 1);
            QTest::sendKeyEvent(QTest::Click, pane, Qt::Key_unknown, character, Qt::NoModifier);
        }
    }
}

// Presses one named key in myedit, with the text an X keyboard gives it.
QString press_key(QWidget* pane, const QString& name) {
    struct NamedKey {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        char16_t text;
    };
    static const NamedKey keys[] = {
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, u'\b'},
        {"Enter", Qt::Key_Return, Qt::NoModifier, u'\r'},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, u'\x17'},
        {"Ctrl+U", Qt::Key_U, Qt::ControlModifier, u'\x15'},
    };
    for (const NamedKey& key : keys)
        if (name.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0) {
            QTest::sendKeyEvent(QTest::Click, pane, key.key, QString(QChar(key.text)),
                                key.modifiers);
            return QStringLiteral("ok");
        }
    return QStringLiteral("error: no key %1 (Backspace, Ctrl+W, Ctrl+U or Enter)").arg(name);
}

// Runs one command that names a talk window: "COMMAND N [ARGUMENT]".
void run_window_command(const QString& command, const QString& rest) {
    QString why;
    TalkWindow* window = find_window(rest.section(QLatin1Char(' '), 0, 0), why);
    if (!window) {
        write_line(why);
        return;
    }
    const QString argument = rest.section(QLatin1Char(' '), 1);
    const auto yes_no = [](bool value) {
        return value ? QStringLiteral("yes") : QStringLiteral("no");
    };
    if (command == QLatin1String("status")) {
        write_line(QStringLiteral("status ") + escape_text(window->status_text()));
    } else if (command == QLatin1String("wrap")) {
        write_line(QStringLiteral("wrap ") + escape_text(window->wrap_pane_text()));
    } else if (command == QLatin1String("title")) {
        write_line(QStringLiteral("title ") + escape_text(window->windowTitle()));
    } else if (command == QLatin1String("privacy")) {
        write_line(QStringLiteral("privacy ") + escape_text(window->privacy_text()));
    } else if (command == QLatin1String("code")) {
        write_line(QStringLiteral("code ") +
                   escape_text(window->code_shown() ? window->code_view()->code() : QString()));
    } else if (command == QLatin1String("verify")) {
        QPushButton* mark = window->code_view()->mark_button();
        if (!window->code_shown() || mark->isHidden()) {
            write_line(QStringLiteral("error: no \"Mark as verified\" in window %1")
                           .arg(rest.section(QLatin1Char(' '), 0, 0)));
            return;
        }
        mark->click();
    } else if (command == QLatin1String("connected")) {
        write_line(QStringLiteral("connected ") + yes_no(window->session().connected()));
        write_line(QStringLiteral("indicator ") + yes_no(window->connected_indicator()));
        write_line(QStringLiteral("inviting ") + yes_no(window->session().inviting()));
        write_line(QStringLiteral("retry ") + yes_no(window->session().can_retry()));
    } else if (command == QLatin1String("mine")) {
        write_line(QStringLiteral("text ") + escape_text(window->myedit()->toPlainText()));
    } else if (command == QLatin1String("his")) {
        window->hisedit()->flush_received();
        write_line(QStringLiteral("text ") + escape_text(window->hisedit()->toPlainText()));
    } else if (command == QLatin1String("type")) {
        type_text(window->myedit(), unescape_text(argument));
    } else if (command == QLatin1String("key")) {
        const QString answer = press_key(window->myedit(), argument);
        if (answer != QLatin1String("ok")) {
            write_line(answer);
            return;
        }
    } else if (command == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(unescape_text(argument));
        window->run_command(TalkWindow::ID_PASTE);
    } else if (command == QLatin1String("close")) {
        window->run_command(TalkWindow::ID_CLOSE_CONNECTION);
    } else if (command == QLatin1String("retry")) {
        window->run_command(TalkWindow::ID_TRY_AGAIN);
    } else if (command == QLatin1String("exit")) {
        window->run_command(TalkWindow::ID_EXIT);
    } else if (command == QLatin1String("focus")) {
        window->raise();
        window->activateWindow();
        window->myedit()->setFocus();
        write_line(QStringLiteral("xid %1").arg(window->winId()));
    } else if (command == QLatin1String("watch")) {
        paint_watches[rest.section(QLatin1Char(' '), 0, 0).toInt()] =
            new PaintWatch(window->hisedit(), argument);
    } else if (command == QLatin1String("watched")) {
        const QPointer<PaintWatch> watch = paint_watches[rest.section(QLatin1Char(' '), 0, 0).toInt()];
        write_line(watch && watch->painted >= 0
                       ? QStringLiteral("painted %1").arg(watch->painted, 0, 'f', 6)
                       : QStringLiteral("painted none"));
    }
    write_line(QStringLiteral("ok"));
}

// Moves the virtual clock on by a number of seconds (fractions allowed).
QString advance_clock(const QString& argument) {
    if (!virtual_clock)
        return QStringLiteral("error: the driver runs on the real clock (no --virtual-clock)");
    bool number = false;
    const double seconds = argument.toDouble(&number);
    if (!number || seconds < 0 || seconds > 86400)
        return QStringLiteral("error: advance needs seconds between 0 and 86400");
    virtual_clock->advance(static_cast<std::int64_t>(seconds * 1000 + 0.5));
    return QStringLiteral("ok");
}

// Closes the program through the icon window's close path.
void close_program() {
    if (main_icon)
        main_icon->post_close();
    else
        QCoreApplication::exit(0);
}

// The commands that name a talk window by its number.
const QStringList window_commands = {
    QStringLiteral("status"), QStringLiteral("wrap"),  QStringLiteral("connected"),
    QStringLiteral("mine"),   QStringLiteral("his"),   QStringLiteral("type"),
    QStringLiteral("key"),    QStringLiteral("close"), QStringLiteral("retry"),
    QStringLiteral("exit"),   QStringLiteral("paste"), QStringLiteral("focus"),
    QStringLiteral("watch"),  QStringLiteral("watched"), QStringLiteral("title"),
    QStringLiteral("privacy"), QStringLiteral("verify"),  QStringLiteral("code"),
};

// Runs one command line and writes its answer.
void run_command(const QString& line) {
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString argument = line.section(QLatin1Char(' '), 1).trimmed();
    if (command.isEmpty())
        return;
    if (command == QLatin1String("ready")) {
        write_line(main_icon && main_icon->ready() ? QStringLiteral("ready yes")
                                                   : QStringLiteral("ready no"));
        write_line(QStringLiteral("ok"));
    } else if (command == QLatin1String("popups")) {
        for (const RingDialog* popup : find_visible_popups())
            write_line(QStringLiteral("popup ") + read_caller_text(*popup));
        write_line(QStringLiteral("ok"));
    } else if (command == QLatin1String("rings")) {
        const std::size_t count = main_icon ? main_icon->daemon().ring_count() : 0;
        write_line(QStringLiteral("rings %1").arg(count));
        write_line(QStringLiteral("ok"));
    } else if (command == QLatin1String("press")) {
        write_line(press_button(argument));
    } else if (command == QLatin1String("mode")) {
        write_line(set_mode(argument));
    } else if (command == QLatin1String("call")) {
        write_line(open_call(argument));
    } else if (command == QLatin1String("answer")) {
        write_line(open_answer(argument));
    } else if (command == QLatin1String("windows")) {
        note_new_windows();
        for (std::size_t i = 0; i < known_windows.size(); ++i)
            if (TalkWindow* window = known_windows[i].data();
                window && std::find(talk_windows.begin(), talk_windows.end(), window) !=
                              talk_windows.end())
                write_line(QStringLiteral("window %1 %2")
                               .arg(i + 1)
                               .arg(escape_text(window->session().remote_party())));
        write_line(QStringLiteral("ok"));
    } else if (window_commands.contains(command)) {
        run_window_command(command, line.section(QLatin1Char(' '), 1));
    } else if (command == QLatin1String("boxes")) {
        if (recorded_boxes)
            for (const RecordedBox& box : recorded_boxes->boxes)
                write_line(QStringLiteral("box ") + escape_text(box.caption) +
                           QStringLiteral(": ") + escape_text(box.text));
        write_line(QStringLiteral("ok"));
    } else if (command == QLatin1String("advance")) {
        write_line(advance_clock(argument));
    } else if (command == QLatin1String("platform")) {
        write_line(QStringLiteral("platform ") + QGuiApplication::platformName());
        write_line(QStringLiteral("ok"));
    } else if (command == QLatin1String("quit")) {
        write_line(QStringLiteral("ok"));
        close_program();
    } else {
        write_line(QStringLiteral("error: unknown command %1").arg(command));
    }
}

// Reads the commands from standard input as they arrive.
class CommandReader : public QObject {
public:
    explicit CommandReader(QObject* parent)
        : QObject(parent), notifier_(STDIN_FILENO, QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { read_input(); });
    }

private:
    // Takes what has arrived and runs every complete line.
    void read_input() {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            notifier_.setEnabled(false);
            close_program();
            return;
        }
        pending_.append(chunk, static_cast<qsizetype>(got));
        qsizetype end = 0;
        while ((end = pending_.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
            pending_.remove(0, end + 1);
            run_command(line);
        }
    }

    QSocketNotifier notifier_;
    QByteArray pending_;
};

// The signal handler only wakes the event loop through the pipe.
void note_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

// Makes SIGTERM and SIGINT close the program through its close path.
void close_on_signals(QObject* context) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signal_pipe[0], &byte, 1);
        notifier->setEnabled(false);
        close_program();
    });
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    // The folder and its runtime directory come first: Qt reads them as it starts.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    Options options;
    if (!read_options(arguments, options))
        return print_usage();
    QTemporaryDir temporary_dir;
    if (options.dir.isEmpty()) {
        if (!temporary_dir.isValid()) {
            std::fputs("zandrik_driver: cannot make a temporary folder\n", stderr);
            return 1;
        }
        options.dir = temporary_dir.path();
    }
    if (options.user.isEmpty())
        options.user = find_user_name();
    driver_user = options.user;
    if (options.log_level < 0)
        options.log_level = options.bench ? 0 : 7;
    // A private hand-over socket, so no other instance of this user is found.
    const QString runtime_dir = QDir(options.dir).filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(runtime_dir) ||
        !QFile::setPermissions(runtime_dir, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ExeOwner)) {
        std::fprintf(stderr, "zandrik_driver: cannot make %s\n", qPrintable(runtime_dir));
        return 1;
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_dir));
    const QString ini = QDir(options.dir).filePath(QStringLiteral("zandrik.ini"));
    if (!write_settings(options, ini)) {
        std::fprintf(stderr, "zandrik_driver: cannot write %s\n", qPrintable(ini));
        return 1;
    }

    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandrik"));
    QApplication::setQuitOnLastWindowClosed(false);

    if (options.ntalk_port)
        set_daemon_port(VARIANT_NTALK, static_cast<std::uint16_t>(options.ntalk_port));
    if (options.otalk_port)
        set_daemon_port(VARIANT_OTALK, static_cast<std::uint16_t>(options.otalk_port));
    // Installs itself for every timer of the program, the daemon's included.
    std::unique_ptr<VirtualClock> clock;
    if (options.virtual_clock) {
        clock = std::make_unique<VirtualClock>();
        virtual_clock = clock.get();
    }
    MessageBoxRecorder boxes; // installs itself
    recorded_boxes = &boxes;
    boxes.while_open = [](const RecordedBox& box) {
        std::fprintf(stderr, "zandrik_driver: message box \"%s\": %s\n",
                     qPrintable(box.caption), qPrintable(box.text));
    };
    NoHelp no_help;
    install_help(&no_help);
    QtDesktop desktop;
    install_desktop(&desktop);
    CanberraSound canberra_sound; // as the program plays
    install_sound(&canberra_sound);
    quit_message_loop = [](int code) { QCoreApplication::exit(code); };

    QObject context;
    close_on_signals(&context);
    if (!options.bench)
        new CommandReader(&context);

    int code = 0;
    {
        TalkApp talk_app;
        code = talk_app.init_instance({QStringLiteral("/i"), ini}) ? QApplication::exec()
                                                                    : talk_app.start_exit_code();
        talk_app.exit_instance();
    }
    quit_message_loop = nullptr;
    recorded_boxes = nullptr;
    virtual_clock = nullptr;
    install_sound(nullptr);
    install_desktop(nullptr);
    install_help(nullptr);
    return code;
}

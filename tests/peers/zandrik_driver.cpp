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
//   boxes            "box <caption>: <text>" for every message box so far
//                    (escaped as below)
//   advance SECONDS  with --virtual-clock: moves the program's clock on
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
#include "platform/desktop.h"
#include "platform/help.h"
#include "platform/widgets/qt_desktop.h"
#include "protocol/daemon_port.h"
#include "protocol/talk_codes.h"
#include "shell/app_globals.h"
#include "shell/widgets/talk_app.h"
#include "shell/widgets/talk_icon.h"
#include "testing/message_box_recorder.h"
#include "testing/virtual_clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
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
    } else if (command == QLatin1String("boxes")) {
        if (recorded_boxes)
            for (const RecordedBox& box : recorded_boxes->boxes)
                write_line(QStringLiteral("box ") + escape_text(box.caption) +
                           QStringLiteral(": ") + escape_text(box.text));
        write_line(QStringLiteral("ok"));
    } else if (command == QLatin1String("advance")) {
        write_line(advance_clock(argument));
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
    quit_message_loop = [] { QCoreApplication::exit(0); };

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
    install_desktop(nullptr);
    install_help(nullptr);
    return code;
}

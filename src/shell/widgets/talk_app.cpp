// Start-up and shutdown of the program, step by step.
#include "talk_app.h"

#include "config/settings.h"
#include "platform/desktop.h"
#include "platform/help.h"
#include "platform/desktop/instance_handover.h"
#include "platform/log.h"
#include "platform/message_target.h"
#include "platform/profile_file.h"
#include "platform/plain/signal_pipe.h"
#include "platform/user_interface.h"
#include "platform/window_messages.h"
#include "shell/app_globals.h"
#include "shell/command_line.h"
#include "shell/second_start.h"
#include "shell/widgets/talk_icon.h"

#include <QApplication>
#include <QIcon>
#include <optional>

namespace zk {
namespace {

const QString section = QStringLiteral("Zandrik");

// Refuses a settings file that must not be read (a device, a pipe, a
// directory, or one far too large) with a box; true when it may be used.
bool settings_file_usable(const QString& path) {
    QString text;
    switch (check_profile_file(path)) {
    case FileRead::NotRegular:
        text = QCoreApplication::translate(
                   "TalkApp", "Zandrik reads its settings only from a regular file, and %1 is "
                              "not one.  Aborting.")
                   .arg(path);
        break;
    case FileRead::TooLarge:
        text = QCoreApplication::translate(
                   "TalkApp", "The settings file %1 is larger than %2 MB, too large to be "
                              "Zandrik's.  Aborting.")
                   .arg(path, QString::number(PROFILE_FILE_ROOM / (1024 * 1024)));
        break;
    case FileRead::Foreign:
        text = QCoreApplication::translate(
                   "TalkApp", "Zandrik follows a link to its settings only when the link and "
                              "the file it names are yours, and %1 is not.  Aborting.")
                   .arg(path);
        break;
    default:
        return true; // missing or unreadable: the defaults apply
    }
    message_box(text, app_title, MB_OK | MB_ICONWARNING);
    return false;
}

} // namespace

TalkApp::TalkApp() = default;

TalkApp::~TalkApp() { exit_instance(); }

bool TalkApp::init_instance(const QStringList& arguments) {
    load_help_file();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/enabled.svg")));
    notification_area_exists = desktop().tray_available();
    // Linux has no window classes to register: the class name is the name
    // under which the running instance listens for hand-overs.
    if (!read_command_line(arguments))
        return false;
    ini_file = complete_ini_path(command_line.ini_file);
    if (!settings_file_usable(ini_file))
        return false;
    read_log_options();

    // A command line that asked for a box comes this far before it is
    // handed over (otherwise that was done before the GUI existed).
    if (const std::optional<int> code = hand_over_outcome(
            hand_over_to_running_instance(icon_class_name, command_line.command_line_target,
                                          HANDOVER_WAIT_MS, end_signal_fd()),
            HANDOVER_WAIT_MS)) {
        start_exit_code_ = *code;
        return false;
    }

    if (notification_area_exists)
        tray_only = is_yes(get_profile_string(section, QStringLiteral("tray_only"),
                                              QStringLiteral("no"), 30, ini_file));
    version_text = make_version_text();
    if (log_level > 0)
        open_log(log_file, command_line.clear_log, log_size_limit);
    log_message(LOG_ALWAYS, "----STARTING UP (%s)--------", version_text.toUtf8().constData());

    auto* icon = new TalkIcon; // frees itself when it closes
    server_ = std::make_unique<InstanceServer>(
        [this](const QString& target) { take_hand_over(target); });
    // The launcher's command line is read as its own second start would
    // read it; what that would not hand over, the launcher starts itself.
    server_->set_line_handler([this](const QStringList& line, const QString& directory) {
        const std::optional<QString> target = target_of_handed_line(line, directory);
        if (target)
            take_hand_over(*target);
        return target.has_value();
    });
    server_->listen(icon_class_name);
    // A small normal window, not a minimised one: without a task bar
    // (GNOME, tiling window managers, openbox) a minimised window cannot be
    // seen or found.
    if (main_icon == icon && !tray_only_mode()) {
        icon->show();
        icon->repaint();
    }
    return true;
}

// Reads the options and the target; false when start-up must fail.
bool TalkApp::read_command_line(const QStringList& arguments) {
    return zk::read_command_line(join_arguments(arguments), command_line);
}

void TalkApp::read_log_options() {
    log_level = command_line.log_level;
    if (log_level == 0)
        log_level = get_profile_int(section, QStringLiteral("loglevel"), 0, ini_file);
    log_file = command_line.log_file;
    if (log_file.isEmpty())
        log_file = get_profile_string(section, QStringLiteral("logfile"), default_log_path(), 132,
                                      ini_file);
    // A missing, zero or negative limit gives the default; a small one is raised.
    const int limit_kb = get_profile_int(section, QStringLiteral("logfile_limit_kb"), 0, ini_file);
    log_size_limit = limit_kb > 0 ? std::int64_t{limit_kb} * 1024 : LOG_SIZE_DEFAULT;
    if (is_yes(get_profile_string(section, QStringLiteral("clear_logfile"), QStringLiteral("no"),
                                  30, ini_file)))
        command_line.clear_log = true;
}

// A second start handed its target over: come to the top, then talk. The
// second start has its answer first (the handling may wait for a box),
// and the talk window is opened on the next round of the event loop.
void TalkApp::take_hand_over(const QString& target) {
    QMetaObject::invokeMethod(
        qApp,
        [target] {
            if (!main_icon)
                return;
            if (target.isEmpty()) {
                // A start without a target asks for the program itself: its menu.
                main_icon->bring_to_top(true);
                return;
            }
            main_icon->bring_to_top(false);
            // The text itself, whole: a valid target may exceed 254 characters
            // (a host name alone may have 253).
            main_icon->handle_command_line(target);
        },
        Qt::QueuedConnection);
}

void TalkApp::exit_instance() {
    if (exited_)
        return;
    exited_ = true;
    server_.reset();
    log_message(LOG_ALWAYS, "---------------SHUTTING DOWN-------------------");
    close_log();
}

} // namespace zk

// The hand-over of a second start, before any GUI exists.
#include "second_start.h"

#include "platform/profile_file.h"
#include "platform/session_end_watcher.h"
#include "platform/user_interface.h"
#include "shell/app_globals.h"
#include "shell/command_line.h"

#include <csignal>
#include <cstdio>

namespace zk {
namespace {

// Stands in for the boxes while no GUI exists: a command line that asks
// for one is left to the ordinary start-up, which shows it.
class NoBoxesYet : public UserInterface {
public:
    int message_box(const QString&, const QString&, unsigned, QObject*) override {
        asked = true;
        return IDOK;
    }
    std::optional<QString> ask_text(const QString&, const QString&, const QString&) override {
        asked = true;
        return std::nullopt;
    }
    bool asked = false;
};

} // namespace

std::optional<int> hand_over_outcome(HandOver result, int wait_ms) {
    switch (result) {
    case HandOver::Delivered: return 0;
    case HandOver::Failed:
        std::fprintf(stderr,
                     "zndrk32: the running Zandrik did not answer within %d seconds; the target "
                     "was not handed over.\n",
                     (wait_ms + 999) / 1000);
        return 1;
    case HandOver::Cancelled: {
        const int signal_number = SessionEndWatcher::take_signal();
        std::fprintf(stderr,
                     "zndrk32: ended by %s while waiting for the running instance to take "
                     "the hand-over.\n",
                     signal_number == SIGINT ? "SIGINT (Ctrl-C)" : "SIGTERM");
        return 128 + (signal_number > 0 ? signal_number : SIGTERM);
    }
    case HandOver::NoInstance: break;
    }
    return std::nullopt;
}

std::optional<int> hand_over_before_gui(const QStringList& arguments, int wait_ms) {
    NoBoxesYet no_boxes;
    UserInterface* previous = install_user_interface(&no_boxes);
    CommandLine line;
    const bool read = read_command_line(join_arguments(arguments), line);
    const FileRead settings_file = check_profile_file(complete_ini_path(line.ini_file));
    install_user_interface(previous);
    if (!read || no_boxes.asked || settings_file == FileRead::NotRegular ||
        settings_file == FileRead::TooLarge)
        return std::nullopt;
    // Ctrl-C and SIGTERM end the wait at once, saying so.
    SessionEndWatcher::catch_signals();
    return hand_over_outcome(hand_over_to_running_instance(icon_class_name,
                                                           line.command_line_target, wait_ms,
                                                           SessionEndWatcher::signal_fd()),
                             wait_ms);
}

} // namespace zk

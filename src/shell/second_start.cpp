// The hand-over of a second start, before any GUI exists.
#include "second_start.h"

#include "platform/instance_sender.h"
#include "platform/profile_file.h"
#include "platform/plain/signal_pipe.h"
#include "platform/user_interface.h"
#include "shell/app_globals.h"
#include "shell/command_line.h"
#include "shell/terminal_options.h"

#include <vector>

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

// A long option the launcher answers on its own terminal.
bool has_terminal_option(const QStringList& arguments) {
    std::vector<QByteArray> words;
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<const char*> pointers;
    for (const QByteArray& word : words)
        pointers.push_back(word.constData());
    return find_terminal_option(static_cast<int>(pointers.size()), pointers.data()).kind !=
           LongOption::None;
}

} // namespace

std::optional<QString> target_to_hand_over(const QStringList& arguments,
                                           const QString& directory) {
    NoBoxesYet no_boxes;
    UserInterface* previous = install_user_interface(&no_boxes);
    CommandLine line;
    const bool read = read_command_line(join_arguments(arguments), line, directory);
    const FileRead settings_file = check_profile_file(complete_ini_path(line.ini_file));
    install_user_interface(previous);
    if (!read || no_boxes.asked || settings_file == FileRead::NotRegular ||
        settings_file == FileRead::TooLarge || settings_file == FileRead::Foreign)
        return std::nullopt;
    return line.command_line_target;
}

std::optional<QString> target_of_handed_line(const QStringList& arguments,
                                             const QString& directory) {
    if (has_terminal_option(arguments))
        return std::nullopt;
    std::optional<QString> target = target_to_hand_over(arguments, directory);
    if (target && target->size() > HANDOVER_TEXT_ROOM)
        return std::nullopt;
    return target;
}

std::optional<int> hand_over_before_gui(const QStringList& arguments, int wait_ms) {
    const std::optional<QString> target = target_to_hand_over(arguments);
    if (!target)
        return std::nullopt;
    // Ctrl-C and SIGTERM end the wait at once, saying so.
    catch_end_signals();
    return hand_over_outcome(hand_over_to_running_instance(icon_class_name, *target, wait_ms,
                                                           end_signal_fd()),
                             wait_ms);
}

} // namespace zk

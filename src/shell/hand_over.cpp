// The launcher's hand-over and the exit it comes to.
#include "hand_over.h"

#include "platform/plain/signal_pipe.h"

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace zk {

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
        const int signal_number = take_end_signal();
        std::fprintf(stderr,
                     "zndrk32: ended by %s while waiting for the running instance to take "
                     "the hand-over.\n",
                     signal_number == SIGINT ? "SIGINT (Ctrl-C)" : "SIGTERM");
        return 128 + (signal_number > 0 ? signal_number : SIGTERM);
    }
    case HandOver::Unsafe:
        // Why it is not safe has been said just before.
        std::fputs("zndrk32: cannot hand over to a running Zandrik, nor take hand-overs; not "
                   "starting.\n",
                   stderr);
        return 1;
    case HandOver::TooLong:
        std::fprintf(stderr,
                     "zndrk32: the target is longer than %d characters, more than a hand-over "
                     "carries; it was not handed over.\n",
                     HANDOVER_TEXT_ROOM);
        return 1;
    case HandOver::NoInstance: break;
    }
    return std::nullopt;
}

std::optional<int> hand_line_over(int count, const char* const* arguments, int wait_ms) {
    // Relative names in the line mean what they mean here.
    char directory[HANDOVER_DIRECTORY_ROOM];
    static char request[HANDOVER_REQUEST_ROOM];
    if (!::getcwd(directory, sizeof directory))
        return std::nullopt;
    const std::size_t size = line_request(directory, count, arguments, request, sizeof request);
    if (size == 0)
        return std::nullopt;
    // Ctrl-C and SIGTERM end the wait at once, saying so.
    catch_end_signals();
    // Whatever stops the hand-over here, the full program meets again and
    // explains; it is not told twice.
    const Answer answer =
        send_to_running_instance(icon_class_text, request, size, wait_ms, end_signal_fd(), nullptr);
    switch (answer) {
    case Answer::Taken: return hand_over_outcome(HandOver::Delivered, wait_ms);
    case Answer::TimedOut: return hand_over_outcome(HandOver::Failed, wait_ms);
    case Answer::Cancelled: return hand_over_outcome(HandOver::Cancelled, wait_ms);
    case Answer::Unsafe:
        instance_directory_usable(warn_on_stderr); // says why
        return hand_over_outcome(HandOver::Unsafe, wait_ms);
    case Answer::NoInstance:
    case Answer::Declined:
    case Answer::Unanswered: break;
    }
    // A signal that came as the answer did still ends the process.
    pollfd signal_entry{end_signal_fd(), POLLIN, 0};
    if (::poll(&signal_entry, 1, 0) > 0)
        return hand_over_outcome(HandOver::Cancelled, wait_ms);
    release_end_signals();
    return std::nullopt;
}

} // namespace zk

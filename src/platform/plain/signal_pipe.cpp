// The self-pipe of the session's end signals.
#include "signal_pipe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zk {
namespace {

// Index 0 is the read end and index 1 the write end; both are -1 while no pipe is open.
int signal_pipe[2] = {-1, -1};

// The byte written is the signal's number, so a reader can say which came.
void write_signal_byte(int signal_number) {
    // The handler can run between a failed call and the check of its errno, so it puts back the
    // value it found.
    const int saved = errno;
    const char byte = static_cast<char>(signal_number);
    // The pipe does not block: when it is full the byte is dropped, but the reader still has bytes
    // to wake it.
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool catch_end_signals() {
    // The pipe comes before the handlers, so they have an end to write to; a repeated call keeps
    // the open one.
    if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = write_signal_byte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
}

int end_signal_fd() { return signal_pipe[0]; }

int take_end_signal() {
    if (signal_pipe[0] < 0)
        return 0;
    int last = 0;
    char bytes[16];
    ssize_t n;
    // Reads until the pipe is empty: bytes 15 then 2 return 2.
    while ((n = ::read(signal_pipe[0], bytes, sizeof bytes)) > 0)
        last = static_cast<unsigned char>(bytes[n - 1]);
    return last;
}

void release_end_signals() {
    // The default actions come back first, so a late signal cannot reach the handler once its pipe
    // is closed.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    for (int& fd : signal_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace zk

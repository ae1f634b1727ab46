// The hand-over socket's place, its requests and the second instance's
// one-shot, blocking sender: poll() on a plain socket, no event loop, and
// nothing that needs the C++ runtime library, so the launcher stays small.
#include "instance_socket.h"

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {

void warn_on_stderr(const char* message) { std::fprintf(stderr, "%s\n", message); }

namespace handover_socket {
namespace {

const sockaddr* as_sockaddr(const sockaddr_un& addr) { return reinterpret_cast<const sockaddr*>(&addr); }

} // namespace

// An empty or relative value counts as unset, and callers then turn to fallback_directory. The
// pointer belongs to the environment and is not to be freed.
const char* runtime_directory() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    return dir && dir[0] == '/' ? dir : nullptr;
}

// Builds the home folder's substitute for the runtime directory: HOME /home/u on host box gives
// /home/u/.zandrik-box. The host name keeps machines that share one home folder apart. On failure
// out is an empty string, if it has any room.
bool fallback_directory(char* out, std::size_t room) {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        // The password entry lives in static storage of the C library; it is used up by the
        // snprintf below, before another look-up could overwrite it.
        const passwd* entry = ::getpwuid(::geteuid());
        home = entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : nullptr;
    }
    // One byte less is offered than the array holds, because gethostname need not end a name it
    // cuts; the zeroed last byte does.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        std::strcpy(host, "localhost");
    // A slash in the name would add a folder level to the path.
    for (char* c = host; *c; ++c)
        if (*c == '/')
            *c = '_';
    const int length = home ? std::snprintf(out, room, "%s/.zandrik-%s", home, host) : -1;
    // snprintf returns the length the whole text needs, so a value equal to room already means the
    // end was cut off.
    if (length < 0 || static_cast<std::size_t>(length) >= room) {
        if (room > 0)
            out[0] = '\0';
        return false;
    }
    return true;
}

bool make_address(const char* path, sockaddr_un& addr) {
    const std::size_t size = std::strlen(path);
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // On Linux an empty path would not name a file, and a path that fills sun_path leaves no byte
    // for its ending zero, which the memset above supplies.
    if (size == 0 || size >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path, size);
    return true;
}

// Non-blocking, so that every wait goes through wait_for and keeps to the deadline and the cancel
// descriptor.
int new_socket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// Returns 0 or the errno value itself, not -1. EAGAIN, a full queue at the listener, goes back to
// the caller, which knows how long it may retry.
int connect_socket(int fd, const sockaddr_un& addr) {
    for (;;) {
        if (::connect(fd, as_sockaddr(addr), sizeof addr) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

bool peer_is_own_user(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    // The kernel supplies these ids, so the other side cannot choose them; a failed or short
    // answer counts as a stranger.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    return cred.uid == geteuid();
}

} // namespace handover_socket

namespace {

// Formats a refusal and hands it to warn (when there is one).
__attribute__((format(printf, 2, 3))) void say(Warn warn, const char* format, ...) {
    if (!warn)
        return;
    // Room for one path and the words around it; vsnprintf cuts anything longer instead of
    // overrunning.
    char text[HANDOVER_PATH_ROOM + 160];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    warn(text);
}

// The monotonic clock does not jump when the wall clock is set, so a deadline made from it stays
// right.
long long system_now_us() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

int system_poll(pollfd* entries, unsigned long count, int timeout_ms) {
    return ::poll(entries, count, timeout_ms);
}

constexpr HandoverClock system_clock{system_now_us, system_poll};
// Never null: install_handover_clock puts the system clock back when given none. Both the time and
// the polls are taken through it, so an installed clock controls the whole wait.
const HandoverClock* clock = &system_clock;

long long now_us() { return clock->now_us(); }

// What a wait for the other instance came to.
enum class Waited { Ready, TimedOut, Cancelled };

// How long the second instance may wait, and what cuts the wait short: a
// readable cancel_fd (the signal pipe of Ctrl-C and SIGTERM), if any.
struct WaitLimit {
    // A point in time rather than a duration, so connecting, sending and reading share one
    // allowance, and an interrupted wait does not start afresh.
    long long deadline_us = 0;
    int cancel_fd = -1;

    // Rounded up: a wait never ends before its whole time is out.
    int remaining_ms() const {
        // With 400 us left this gives 1 ms, where plain division would give 0 and end the wait
        // early. A deadline that has passed gives 0, and a very distant one is held to what poll's
        // int can carry.
        const long long left = (deadline_us - now_us() + 999) / 1000;
        return left <= 0 ? 0 : left >= INT_MAX ? INT_MAX : static_cast<int>(left);
    }
};

// True when limit's cancel descriptor has something to read.
bool cancelled(const WaitLimit& limit) {
    if (limit.cancel_fd < 0)
        return false;
    // A timeout of 0 only looks, and the byte is left unread, so later checks see the cancellation
    // too.
    pollfd entry{limit.cancel_fd, POLLIN, 0};
    return clock->poll(&entry, 1, 0) > 0;
}

// Waits until fd reports one of events (or an error), the time runs out,
// or the wait is cancelled; fd -1 only sleeps.
Waited wait_for(int fd, short events, const WaitLimit& limit, int most_ms = INT_MAX) {
    for (;;) {
        // poll skips entries with a negative descriptor and leaves their revents 0, so neither a
        // missing cancel_fd nor fd -1 needs a case of its own.
        pollfd entries[2] = {{fd, events, 0}, {limit.cancel_fd, POLLIN, 0}};
        const int left = limit.remaining_ms();
        const int ready = clock->poll(entries, 2, most_ms < left ? most_ms : left);
        // A signal handler may just have written to the cancel descriptor, so that is checked
        // before waiting again for the time that remains.
        if (ready < 0 && errno == EINTR) {
            if (cancelled(limit))
                return Waited::Cancelled;
            continue;
        }
        // Looked at before ready, so a cancellation wins even when fd is ready in the same poll.
        if (entries[1].revents != 0)
            return Waited::Cancelled;
        if (ready > 0)
            return Waited::Ready;
        // Also reached when most_ms ran out before the deadline, so a caller that passes most_ms
        // has to check the deadline itself.
        return Waited::TimedOut;
    }
}

// Sends all of data within limit; Ready once sent, TimedOut also when the
// connection broke (no reply can come either way).
Waited send_all(int fd, const char* data, std::size_t size, const WaitLimit& limit) {
    std::size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error; without it SIGPIPE would by
        // default end the process. A short send is normal, and the loop goes on from sent.
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            if (cancelled(limit))
                return Waited::Cancelled;
        } else if (n < 0 && errno == EAGAIN) {
            if (const Waited w = wait_for(fd, POLLOUT, limit); w != Waited::Ready)
                return w;
        } else {
            // exchange then goes on to receive_reply, where an answer already sent can still be
            // read; with none it ends as Unanswered.
            return Waited::Ready; // broken: the reply, missing, says so
        }
    }
    return Waited::Ready;
}

// Reads the reply (its first bytes, up to end of stream) within limit.
Waited receive_reply(int fd, const WaitLimit& limit, char* reply, std::size_t& size) {
    // The reply may come in pieces, so size counts what has arrived and each read asks only for
    // the remainder.
    while (size < handover_socket::reply_size) {
        const ssize_t n = ::recv(fd, reply + size, handover_socket::reply_size - size, 0);
        if (n > 0) {
            size += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            if (cancelled(limit))
                return Waited::Cancelled;
        } else if (n < 0 && errno == EAGAIN) {
            if (const Waited w = wait_for(fd, POLLIN, limit); w != Waited::Ready)
                return w;
        } else {
            // Still ends as Ready; exchange tells a cut-off reply by size being less than
            // reply_size.
            break; // end of stream or error
        }
    }
    return Waited::Ready;
}

// Runs the exchange on a connected socket: request out, reply in.
Answer exchange(int fd, const char* request, std::size_t size, const WaitLimit& limit, Warn warn) {
    // Checked before the first byte goes out, so another user's listener never receives the
    // request.
    if (!handover_socket::peer_is_own_user(fd)) {
        say(warn, "Zandrik: the hand-over socket belongs to another user; not handing over.");
        return Answer::Unanswered;
    }
    char reply[handover_socket::reply_size];
    std::size_t received = 0;
    Waited waited = send_all(fd, request, size, limit);
    if (waited == Waited::Ready)
        waited = receive_reply(fd, limit, reply, received);
    if (waited == Waited::Cancelled)
        return Answer::Cancelled;
    if (waited == Waited::TimedOut)
        return Answer::TimedOut;
    // Compared by length, as the reply has no ending zero. A short or unknown reply falls through
    // to Unanswered.
    if (received == handover_socket::reply_size) {
        if (std::memcmp(reply, handover_socket::reply_ok, received) == 0)
            return Answer::Taken;
        if (std::memcmp(reply, handover_socket::reply_no, received) == 0)
            return Answer::Declined;
    }
    return Answer::Unanswered;
}

// The decimal count and its line end at out; the characters written.
std::size_t put_count(std::size_t count, char* out) {
    // Large enough for the 20 digits of a 64-bit count, the line feed and snprintf's zero. That
    // zero is not copied: a count of 12 puts three characters at out.
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%zu\n", count);
    std::memcpy(out, digits, static_cast<std::size_t>(length));
    return static_cast<std::size_t>(length);
}

} // namespace

// Returns null when the system clock was in use, so handing the result back later restores
// whatever was there before. Only the pointer is kept, so the installed clock must outlive its
// use.
const HandoverClock* install_handover_clock(const HandoverClock* installed) {
    const HandoverClock* previous = clock == &system_clock ? nullptr : clock;
    clock = installed ? installed : &system_clock;
    return previous;
}

// Only composes the path; no directory is created or examined here. False means that no directory
// could be named or the path did not fit, and out may then hold a cut-off path.
bool instance_socket_path(const char* class_name, char* out, std::size_t room) {
    char fallback[HANDOVER_PATH_ROOM];
    const char* dir = handover_socket::runtime_directory();
    if (!dir) {
        if (!handover_socket::fallback_directory(fallback, sizeof fallback))
            return false;
        dir = fallback;
    }
    const int length = std::snprintf(out, room, "%s/%s", dir, class_name);
    return length >= 0 && static_cast<std::size_t>(length) < room;
}

bool ensure_private_directory(const char* path, bool create, Warn warn) {
    if (create) {
        // An existing directory is no error, but it gets no chmod either; it must pass the same
        // checks below as a new one.
        if (::mkdir(path, 0700) == 0) {
            ::chmod(path, 0700); // whatever the umask took away
        } else if (errno != EEXIST) {
            say(warn, "Zandrik: cannot create %s: %s", path, std::strerror(errno));
            return false;
        }
    }
    struct stat info {};
    // lstat rather than stat, so a link is reported as not a directory, even one that leads to a
    // directory.
    if (::lstat(path, &info) != 0) {
        say(warn, "Zandrik: cannot use %s: %s", path, std::strerror(errno));
        return false;
    }
    // The first problem found is the one named. The mask covers all group and other bits: 0700
    // passes, while 0750 leaves 050 and is refused.
    const char* problem = nullptr;
    if (!S_ISDIR(info.st_mode))
        problem = "is not a directory";
    else if (info.st_uid != geteuid())
        problem = "belongs to another user";
    else if ((info.st_mode & 077) != 0)
        problem = "is open to other users";
    if (problem) {
        say(warn, "Zandrik: %s %s; it is not used for the hand-over between instances.", path,
            problem);
        return false;
    }
    return true;
}

// The request is the byte count, a line feed and the raw text without an ending zero: abc becomes
// 3, line feed, abc, and 5 is returned. 0 means it was refused and nothing was written.
std::size_t target_request(const char* text, std::size_t size, char* out, std::size_t room) {
    if (size > static_cast<std::size_t>(HANDOVER_BYTE_ROOM) || room < HANDOVER_HEAD_ROOM + size)
        return 0;
    const std::size_t head = put_count(size, out);
    std::memcpy(out + head, text, size);
    return head + size;
}

std::size_t line_request(const char* directory, int count, const char* const* arguments,
                         char* out, std::size_t room) {
    // Sizes include each string's ending zero, which separates the parts; an empty argument thus
    // still takes one byte and keeps its place.
    const std::size_t directory_size = std::strlen(directory) + 1;
    if (directory[0] != '/' || directory_size > static_cast<std::size_t>(HANDOVER_DIRECTORY_ROOM))
        return 0;
    std::size_t line_size = 0;
    for (int i = 0; i < count; ++i)
        line_size += std::strlen(arguments[i]) + 1;
    if (line_size > static_cast<std::size_t>(HANDOVER_LINE_ROOM))
        return 0;
    // For /tmp with the arguments a and bc this is 5 + 2 + 3 = 10. The request is then the kind
    // byte, 10 and a line feed, and those ten bytes, 14 in all. Everything is measured before the
    // first write, so a refusal leaves out untouched.
    const std::size_t size = directory_size + line_size;
    if (room < HANDOVER_HEAD_ROOM + size)
        return 0;
    out[0] = HANDOVER_LINE_KIND;
    std::size_t at = 1 + put_count(size, out + 1);
    std::memcpy(out + at, directory, directory_size);
    at += directory_size;
    for (int i = 0; i < count; ++i) {
        const std::size_t length = std::strlen(arguments[i]) + 1;
        std::memcpy(out + at, arguments[i], length);
        at += length;
    }
    return at;
}

// Only the fallback in the home folder is examined; a runtime directory from the environment is
// accepted as it stands.
bool instance_directory_usable(Warn warn) {
    if (handover_socket::runtime_directory())
        return true;
    char dir[HANDOVER_PATH_ROOM];
    if (!handover_socket::fallback_directory(dir, sizeof dir)) {
        say(warn, "Zandrik: there is no home folder (nor XDG_RUNTIME_DIR) for the hand-over "
                  "between instances.");
        return false;
    }
    struct stat info {};
    if (::lstat(dir, &info) != 0)
        return errno == ENOENT; // not made yet: nobody listens there
    // Asked not to create: the sending side only looks, and does not leave a directory behind.
    return ensure_private_directory(dir, false, warn);
}

Answer send_to_running_instance(const char* class_name, const char* request, std::size_t size,
                                int timeout_ms, int cancel_fd, Warn warn) {
    if (!instance_directory_usable(warn))
        return Answer::Unsafe;
    char path[HANDOVER_PATH_ROOM];
    sockaddr_un addr;
    if (!instance_socket_path(class_name, path, sizeof path) ||
        !handover_socket::make_address(path, addr))
        return Answer::NoInstance; // no instance can listen there either
    // Zero or a negative timeout puts the deadline at now: one connection is still tried, but
    // nothing is waited for. The long long factor keeps the product from overflowing int.
    const WaitLimit limit{now_us() + 1000LL * (timeout_ms > 0 ? timeout_ms : 0), cancel_fd};
    const int fd = handover_socket::new_socket();
    if (fd < 0)
        return Answer::Unanswered;
    Answer answer = Answer::Unanswered;
    for (;;) {
        // A connect refused with EAGAIN leaves the socket unconnected, so the same descriptor
        // serves for the next try.
        const int error = handover_socket::connect_socket(fd, addr);
        if (error == 0) {
            answer = exchange(fd, request, size, limit, warn);
            break;
        }
        // No socket file, a file nobody listens on any more, or a path through something that is
        // no directory: each means there is no instance to ask. Other errors, such as EACCES,
        // prove nothing about that and stay Unanswered.
        if (error == ENOENT || error == ECONNREFUSED || error == ENOTDIR) {
            answer = Answer::NoInstance;
            break;
        }
        if (error != EAGAIN)
            break;
        // The pause below is at most 10 ms and its TimedOut is ignored, so this check is what ends
        // the retries.
        if (limit.remaining_ms() == 0) {
            answer = Answer::TimedOut;
            break;
        }
        // Its queue is full: retry shortly.
        if (wait_for(-1, 0, limit, 10) == Waited::Cancelled) {
            answer = Answer::Cancelled;
            break;
        }
    }
    ::close(fd);
    return answer;
}

} // namespace zk

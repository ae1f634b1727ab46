// The hand-over between two instances of the program: the socket's place,
// the requests, and the second instance's one-shot, blocking sender. Plain
// POSIX and no Qt, so the launcher can hand a command line over without
// loading any Qt library. The protocol and the listener are described in
// instance_handover.h.
#pragma once

#include <cstddef>
#include <sys/un.h>

struct pollfd;

namespace zk {

// The largest target text a hand-over carries, in characters: far more
// than any valid target needs (a host name alone may have 253).
constexpr int HANDOVER_TEXT_ROOM = 4096;
// The same in bytes of UTF-8: a character (one UTF-16 unit) takes at most 3.
constexpr int HANDOVER_BYTE_ROOM = 3 * HANDOVER_TEXT_ROOM;
// A command line handed over: its arguments, each ended by a NUL, in at
// most this many bytes, after the sender's directory in at most
// HANDOVER_DIRECTORY_ROOM (its NUL included).
constexpr int HANDOVER_LINE_ROOM = HANDOVER_BYTE_ROOM;
constexpr int HANDOVER_DIRECTORY_ROOM = 4096;
// The letter in front of a command-line request's byte count. A listener
// that knows only target requests finds no number and closes at once.
constexpr char HANDOVER_LINE_KIND = 'L';
// Room for a socket path or the directory it lives in, its NUL included.
constexpr std::size_t HANDOVER_PATH_ROOM = 4096;
// A request's byte count has at most this many digits (16384 fits).
constexpr int HANDOVER_COUNT_DIGITS = 5;
// The text of a command-line request at most: directory and arguments.
constexpr int HANDOVER_LINE_TEXT_ROOM = HANDOVER_DIRECTORY_ROOM + HANDOVER_LINE_ROOM;
// A request's head at most: the kind letter, the count and its line end.
constexpr std::size_t HANDOVER_HEAD_ROOM = 1 + HANDOVER_COUNT_DIGITS + 1;
// Room for the largest request of either kind (a command line's text is
// the larger).
constexpr std::size_t HANDOVER_REQUEST_ROOM = HANDOVER_HEAD_ROOM + HANDOVER_LINE_TEXT_ROOM;
static_assert(HANDOVER_LINE_TEXT_ROOM >= HANDOVER_BYTE_ROOM);

// Where a refusal is explained; nullptr says nothing.
using Warn = void (*)(const char* message);
// Writes message and a line end to stderr.
void warn_on_stderr(const char* message);

// The socket path for a window class into out; false when it does not fit.
bool instance_socket_path(const char* class_name, char* out, std::size_t room);

// True when path is a directory (not a link) owned by this user that no one
// else may read, write or enter. When it is missing and create is set, it is
// made with mode 0700 first. Explains a refusal through warn.
bool ensure_private_directory(const char* path, bool create, Warn warn = warn_on_stderr);

// False when the hand-over cannot be trusted either way: without a runtime
// directory, the private folder in the home is there but not safe (another
// user's, open to others, a link), or there is no home to put it in. A
// folder not yet made is usable: nobody listens there yet.
bool instance_directory_usable(Warn warn = warn_on_stderr);

// The request that hands the target text over; its size, or 0 when the text
// has more than HANDOVER_BYTE_ROOM bytes or out has no room for it.
std::size_t target_request(const char* text, std::size_t size, char* out, std::size_t room);
// The request that hands a whole command line over, to be read as if in
// directory (absolute); its size, or 0 when it does not fit its rooms.
std::size_t line_request(const char* directory, int count, const char* const* arguments,
                         char* out, std::size_t room);

// What the running instance made of a request.
enum class Answer {
    NoInstance, // nobody listens
    Unsafe,     // the socket's directory is not safe to use: no hand-over either way
    Taken,      // it took the request
    Declined,   // it would not take this command line
    Unanswered, // it closed the connection without a reply, or is another user's
    TimedOut,   // no reply within the time
    Cancelled,  // the cancel descriptor became readable first
};

// The sender's clock and its waits (poll), so that a test can run the
// give-up on virtual time; the system's unless one is installed.
struct HandoverClock {
    long long (*now_us)();
    int (*poll)(pollfd* entries, unsigned long count, int timeout_ms);
};
// Installs clock (nullptr: the system's again); returns the previous one.
const HandoverClock* install_handover_clock(const HandoverClock* clock);

// Sends request to the instance listening for class_name and waits (at most
// timeout_ms) for its reply; the wait ends at once when cancel_fd (when not
// -1) becomes readable, so a signal can end it.
Answer send_to_running_instance(const char* class_name, const char* request, std::size_t size,
                                int timeout_ms, int cancel_fd, Warn warn = warn_on_stderr);

// What a second start's hand-over came to, as the program reports it.
enum class HandOver {
    NoInstance,
    Delivered,
    Failed,    // an instance listens but did not take it in time
    Cancelled, // a signal ended the wait
    Unsafe,    // the socket's directory is not safe: no hand-over can be made
    TooLong,   // the target is longer than a hand-over carries
};

// The pieces the listener shares with the sender.
namespace handover_socket {

// The replies: the request was taken, or (a command line) declined.
inline constexpr char reply_ok[] = "OK\n";
inline constexpr char reply_no[] = "NO\n";
inline constexpr std::size_t reply_size = 3;

// $XDG_RUNTIME_DIR when it names an absolute directory, else nullptr.
const char* runtime_directory();
// The private directory used when there is no runtime directory, into
// out: ~/.zandrik-<host name> (a home may be shared by several machines).
// False when there is no home or the path does not fit.
bool fallback_directory(char* out, std::size_t room);
// Fills addr for path; false when the path does not fit a socket address.
bool make_address(const char* path, sockaddr_un& addr);
// A non-blocking local stream socket, or -1.
int new_socket();
// Connects fd to addr; 0 or the error number.
int connect_socket(int fd, const sockaddr_un& addr);
// True when the process at the other end of fd runs as this user.
bool peer_is_own_user(int fd);

} // namespace handover_socket

} // namespace zk

// The hand-over between two instances of the program: the socket's place,
// the requests, and the second instance's one-shot, blocking sender. Plain
// POSIX and no Qt, so the launcher can hand a command line over without
// loading any Qt library. The protocol and the listener are described in
// instance_handover.h.
#pragma once

#include <cstddef>
#include <sys/un.h>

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

// False when no instance can listen for a sender: the socket's directory
// is neither the runtime directory nor the private one, present and safe.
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
    NoInstance, // nobody listens (also when the socket's directory is not safe to use)
    Taken,      // it took the request
    Declined,   // it would not take this command line
    Unanswered, // it closed the connection without a reply, or is another user's
    TimedOut,   // no reply within the time
    Cancelled,  // the cancel descriptor became readable first
};

// Sends request to the instance listening for class_name and waits (at most
// timeout_ms) for its reply; the wait ends at once when cancel_fd (when not
// -1) becomes readable, so a signal can end it.
Answer send_to_running_instance(const char* class_name, const char* request, std::size_t size,
                                int timeout_ms, int cancel_fd, Warn warn = warn_on_stderr);

// What a second start's hand-over came to, as the program reports it.
enum class HandOver { NoInstance, Delivered, Failed, Cancelled };

// The pieces the listener shares with the sender.
namespace handover_socket {

// The replies: the request was taken, or (a command line) declined.
inline constexpr char reply_ok[] = "OK\n";
inline constexpr char reply_no[] = "NO\n";
inline constexpr std::size_t reply_size = 3;

// $XDG_RUNTIME_DIR when it names an absolute directory, else nullptr.
const char* runtime_directory();
// The private directory used when there is no runtime directory, into out.
void fallback_directory(char* out, std::size_t room);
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

// handover_peer: plays the second instance of the program in the hand-over
// tests, as a process of its own.
//
//   handover_peer CLASS TARGET [TIMEOUT_MS]
//       hands TARGET over; prints the outcome, exits 0 Delivered,
//       1 NoInstance, 2 Failed
//   handover_peer --raw PATH TARGET
//       sends the request to the socket at PATH by hand, without the
//       sender's own checks; exits 0 when "OK\n" came back, else 2
//   handover_peer --line CLASS [ARGUMENT...]
//       hands the command line over from the current directory, as the
//       launcher does; prints the answer, exits 0 Taken, 1 NoInstance,
//       2 no answer, 4 Declined
// Exit 3: wrong arguments.
#include "platform/desktop/instance_handover.h"

#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Sends the request for target to path and reads the reply; 0 on "OK\n".
int send_raw(const char* path, const QByteArray& target) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path, sizeof addr.sun_path - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        std::puts("NoConnection");
        return 2;
    }
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const QByteArray request = QByteArray::number(target.size()) + '\n' + target;
    (void)::send(fd, request.constData(), static_cast<std::size_t>(request.size()), MSG_NOSIGNAL);
    char reply[8] = {};
    const ssize_t n = ::recv(fd, reply, sizeof reply - 1, MSG_WAITALL);
    ::close(fd);
    const bool ok = n == 3 && std::strcmp(reply, "OK\n") == 0;
    std::puts(ok ? "Delivered" : "Failed");
    return ok ? 0 : 2;
}

// Hands the command line over from the current directory; the exit code.
int send_line(const char* class_name, int count, const char* const* arguments) {
    char directory[zk::HANDOVER_DIRECTORY_ROOM];
    static char request[zk::HANDOVER_REQUEST_ROOM];
    const std::size_t size = ::getcwd(directory, sizeof directory)
                                 ? zk::line_request(directory, count, arguments, request,
                                                    sizeof request)
                                 : 0;
    if (size == 0)
        return 3;
    switch (zk::send_to_running_instance(class_name, request, size, 10000, -1)) {
    case zk::Answer::Taken: std::puts("Taken"); return 0;
    case zk::Answer::NoInstance: std::puts("NoInstance"); return 1;
    case zk::Answer::Unsafe: std::puts("Unsafe"); return 5;
    case zk::Answer::Declined: std::puts("Declined"); return 4;
    case zk::Answer::Unanswered:
    case zk::Answer::TimedOut:
    case zk::Answer::Cancelled: break;
    }
    std::puts("Unanswered");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--line") == 0)
        return send_line(argv[2], argc - 3, argv + 3);
    if (argc == 4 && std::strcmp(argv[1], "--raw") == 0)
        return send_raw(argv[2], QByteArray(argv[3]));
    if (argc != 3 && argc != 4)
        return 3;
    const int timeout_ms = argc == 4 ? std::atoi(argv[3]) : 10000;
    const auto result = zk::hand_over_to_running_instance(QString::fromLocal8Bit(argv[1]),
                                                          QString::fromUtf8(argv[2]), timeout_ms);
    switch (result) {
    case zk::HandOver::Delivered:
        std::puts("Delivered");
        return 0;
    case zk::HandOver::NoInstance:
        std::puts("NoInstance");
        return 1;
    case zk::HandOver::Cancelled:
        std::puts("Cancelled");
        return 3;
    case zk::HandOver::Unsafe:
        std::puts("Unsafe");
        return 5;
    case zk::HandOver::TooLong:
        std::puts("TooLong");
        return 6;
    case zk::HandOver::Failed:
        break;
    }
    std::puts("Failed");
    return 2;
}

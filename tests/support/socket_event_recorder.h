// SocketEventRecorder: a window that keeps every message posted to it as
// the socket event it stands for (socket, event, error), in arrival order,
// for the tests of the socket layer and of what is built on it.
#pragma once

#include "platform/message_target.h"
#include "platform/winsock.h"

#include <vector>

namespace zk::test {

class SocketEventRecorder : public MessageTarget {
public:
    struct Event {
        unsigned message;
        SOCKET socket;
        unsigned event;
        int error;
    };

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;

    // How many events of this kind came for s.
    int count(SOCKET s, long event) const;
    // The first event of this kind for s, or nullptr.
    const Event* first(SOCKET s, long event) const;

    std::vector<Event> events;
};

} // namespace zk::test

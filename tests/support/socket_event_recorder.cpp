// Recording socket events.
#include "socket_event_recorder.h"

namespace zk::test {

// Splits each message into its socket, event and error and appends it to events, which count and
// first then search by socket and event. The message number is stored but not compared.
LRESULT SocketEventRecorder::handle_message(unsigned message, WPARAM wparam, LPARAM lparam) {
    events.push_back(
        {message, static_cast<SOCKET>(wparam), select_event(lparam), select_error(lparam)});
    return 0;
}

int SocketEventRecorder::count(SOCKET s, long event) const {
    int n = 0;
    for (const Event& e : events)
        n += e.socket == s && e.event == static_cast<unsigned>(event) ? 1 : 0;
    return n;
}

const SocketEventRecorder::Event* SocketEventRecorder::first(SOCKET s, long event) const {
    // The pointer leads into the events vector, so it may dangle once another message is recorded.
    for (const Event& e : events)
        if (e.socket == s && e.event == static_cast<unsigned>(event))
            return &e;
    return nullptr;
}

} // namespace zk::test

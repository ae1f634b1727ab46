// The bookkeeping behind async_select: what each socket asked for, which
// events are armed, and one read and one write QSocketNotifier per socket.
//
// The socket calls in winsock.cpp tell the hub what happened (a recv, an
// accept, a send that would block, a connect that started, a close), and the
// hub turns the notifiers on and off so that each event comes once and again
// only after its re-enabling call, as WinSock does. Messages go out through
// post_message to the hub itself and are handed on only if the socket is still
// open then, so a socket number that was closed and reused never receives
// another socket's events. Single-threaded, on the Qt event loop.
#pragma once

#include "message_target.h"
#include "winsock_codes.h"

#include <QObject>
#include <cstdint>
#include <unordered_map>

class QSocketNotifier;

namespace zk {

class SocketNotifierHub : public QObject, public MessageTarget {
public:
    // The one hub of the process (made on first use, never destroyed).
    static SocketNotifierHub& instance();

    // A new socket from ws_socket or ws_accept; connected for accepted ones.
    void adopt(SOCKET s, bool stream, bool connected);
    // Registers (or with events 0 cancels) the socket's events; false with a
    // WinSock error set when the socket is unknown to the system.
    bool select(SOCKET s, MessageTarget* target, unsigned message, long events);
    // Gives an accepted socket the events of the socket it came from.
    void inherit(SOCKET listener, SOCKET accepted);

    void note_listening(SOCKET s);
    void note_connect_started(SOCKET s);
    void note_connected(SOCKET s);
    // A recv or recvfrom was called: read events may come again.
    void note_read(SOCKET s);
    // An accept was called: accept events may come again.
    void note_accept(SOCKET s);
    // A send would have blocked: a write event comes when there is room.
    void note_send_blocked(SOCKET s);
    // The socket is about to be closed: no events for it from now on.
    void forget(SOCKET s);

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;

private:
    struct State {
        std::uint64_t incarnation = 0;
        bool stream = false;
        bool listening = false;
        bool connected = false;
        bool connect_pending = false;
        bool failed = false; // a connect failed: nothing more to report
        TargetId target = 0;
        unsigned message = 0;
        long events = 0;
        bool read_armed = false;
        bool write_armed = false;
        bool close_reported = false;
        QSocketNotifier* read_notifier = nullptr;
        QSocketNotifier* write_notifier = nullptr;
    };
    struct Queued {
        SOCKET socket;
        std::uint64_t incarnation;
        TargetId target;
        unsigned message;
        LPARAM lparam;
    };

    SocketNotifierHub() = default;
    State& state_of(SOCKET s);
    State* find(SOCKET s);
    void make_notifiers(SOCKET s, State& state);
    void update_notifiers(State& state);
    void handle_readable(SOCKET s);
    void handle_writable(SOCKET s);
    void post_event(SOCKET s, const State& state, long event, int error);

    std::unordered_map<SOCKET, State> sockets_;
    std::unordered_map<std::uint64_t, Queued> queued_;
    std::uint64_t next_incarnation_ = 1;
    std::uint64_t next_ticket_ = 1;
};

} // namespace zk

// Notifiers are made on a socket's first registration and kept until it is
// closed; which of them listens is worked out again after every change, so the
// rules live in one place (update_notifiers). A stream socket is peeked at on
// readability to tell data (read event) from the peer's close (close event).
#include "socket_notifier_hub.h"

#include <QSocketNotifier>
#include <cerrno>
#include <sys/socket.h>

namespace zk {
namespace {

// The hub's own message: a queued socket event, wparam = its ticket.
constexpr unsigned QUEUED_EVENT_MESSAGE = 1;

// True when the socket's peer address can be read, i.e. it is connected.
bool has_peer(SOCKET s) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return ::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

// True for a socket that listen() has been called on.
bool is_listening(SOCKET s) {
    int value = 0;
    socklen_t length = sizeof value;
    return ::getsockopt(s, SOL_SOCKET, SO_ACCEPTCONN, &value, &length) == 0 && value != 0;
}

} // namespace

SocketNotifierHub& SocketNotifierHub::instance() {
    static SocketNotifierHub* hub = new SocketNotifierHub; // lives as long as the process
    return *hub;
}

SocketNotifierHub::State* SocketNotifierHub::find(SOCKET s) {
    auto it = sockets_.find(s);
    return it == sockets_.end() ? nullptr : &it->second;
}

SocketNotifierHub::State& SocketNotifierHub::state_of(SOCKET s) {
    auto [it, inserted] = sockets_.try_emplace(s);
    if (inserted)
        it->second.incarnation = next_incarnation_++;
    return it->second;
}

void SocketNotifierHub::adopt(SOCKET s, bool stream, bool connected) {
    forget(s); // a number left over from a socket closed behind our back
    State& state = state_of(s);
    state.stream = stream;
    state.connected = connected;
}

bool SocketNotifierHub::select(SOCKET s, MessageTarget* target, unsigned message, long events) {
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(s, SOL_SOCKET, SO_TYPE, &type, &length) != 0) {
        set_last_socket_error(winsock_error_from_errno(errno));
        return false;
    }
    if (events != 0 && target == nullptr) {
        set_last_socket_error(WSAEINVAL);
        return false;
    }
    State& state = state_of(s);
    state.stream = type == SOCK_STREAM;
    if (state.stream && !state.listening && !state.connected && !state.connect_pending) {
        state.listening = is_listening(s);
        state.connected = has_peer(s);
    }
    state.target = target ? target->target_id() : 0;
    state.message = message;
    state.events = events;
    // A new registration reports again whatever is already the case.
    state.read_armed = true;
    state.write_armed = true;
    state.close_reported = false;
    if (events != 0)
        make_notifiers(s, state);
    update_notifiers(state);
    return true;
}

void SocketNotifierHub::inherit(SOCKET listener, SOCKET accepted) {
    const State* from = find(listener);
    if (!from || from->events == 0)
        return;
    if (MessageTarget* target = MessageTarget::find(from->target))
        select(accepted, target, from->message, from->events);
}

void SocketNotifierHub::note_listening(SOCKET s) {
    State& state = state_of(s);
    state.listening = true;
    update_notifiers(state);
}

void SocketNotifierHub::note_connect_started(SOCKET s) {
    State& state = state_of(s);
    state.connect_pending = true;
    state.connected = false;
    state.failed = false;
    update_notifiers(state);
}

void SocketNotifierHub::note_connected(SOCKET s) {
    State& state = state_of(s);
    state.connected = true;
    state.connect_pending = false;
    state.failed = false;
    update_notifiers(state);
}

void SocketNotifierHub::note_read(SOCKET s) {
    if (State* state = find(s)) {
        state->read_armed = true;
        update_notifiers(*state);
    }
}

void SocketNotifierHub::note_accept(SOCKET s) {
    note_read(s);
}

void SocketNotifierHub::note_send_blocked(SOCKET s) {
    if (State* state = find(s)) {
        state->write_armed = true;
        update_notifiers(*state);
    }
}

void SocketNotifierHub::forget(SOCKET s) {
    auto it = sockets_.find(s);
    if (it == sockets_.end())
        return;
    // Never called from a notifier's own signal, so deleting here is safe.
    delete it->second.read_notifier;
    delete it->second.write_notifier;
    sockets_.erase(it);
}

void SocketNotifierHub::make_notifiers(SOCKET s, State& state) {
    if (state.read_notifier)
        return;
    state.read_notifier = new QSocketNotifier(s, QSocketNotifier::Read, this);
    state.read_notifier->setEnabled(false);
    connect(state.read_notifier, &QSocketNotifier::activated, this,
            [this, s] { handle_readable(s); });
    state.write_notifier = new QSocketNotifier(s, QSocketNotifier::Write, this);
    state.write_notifier->setEnabled(false);
    connect(state.write_notifier, &QSocketNotifier::activated, this,
            [this, s] { handle_writable(s); });
}

void SocketNotifierHub::update_notifiers(State& state) {
    if (!state.read_notifier)
        return;
    const long events = state.events;
    const bool live = events != 0 && !state.failed;
    bool read_on = false;
    if (live && !state.connect_pending && state.read_armed) {
        if (state.listening)
            read_on = (events & FD_ACCEPT) != 0;
        else if (!state.stream)
            read_on = (events & FD_READ) != 0;
        else
            read_on =
                state.connected && !state.close_reported && (events & (FD_READ | FD_CLOSE)) != 0;
    }
    // A pending connect is watched for its end whatever was asked for, so
    // read events can start once it is through.
    const bool write_on =
        live && !state.listening &&
        (state.connect_pending ||
         (state.write_armed && (events & FD_WRITE) != 0 && (!state.stream || state.connected)));
    state.read_notifier->setEnabled(read_on);
    state.write_notifier->setEnabled(write_on);
}

void SocketNotifierHub::handle_readable(SOCKET s) {
    State* state = find(s);
    if (!state)
        return;
    if (state->listening) {
        post_event(s, *state, FD_ACCEPT, 0);
        state->read_armed = false;
    } else if (!state->stream) {
        post_event(s, *state, FD_READ, 0);
        state->read_armed = false;
    } else {
        char byte = 0;
        const ssize_t n = ::recv(s, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            // Data first, even if the peer has closed behind it.
            post_event(s, *state, FD_READ, 0);
            state->read_armed = false;
        } else if (n == 0) {
            if (!state->close_reported)
                post_event(s, *state, FD_CLOSE, 0);
            state->close_reported = true;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            return; // nothing there after all
        } else {
            if (!state->close_reported)
                post_event(s, *state, FD_CLOSE, winsock_error_from_errno(errno));
            state->close_reported = true;
        }
    }
    update_notifiers(*state);
}

void SocketNotifierHub::handle_writable(SOCKET s) {
    State* state = find(s);
    if (!state)
        return;
    if (state->connect_pending) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error == 0 && !has_peer(s))
            return; // not through yet
        state->connect_pending = false;
        if (error == 0) {
            state->connected = true;
            state->read_armed = true;
            post_event(s, *state, FD_CONNECT, 0);
            if (state->write_armed && (state->events & FD_WRITE) != 0) {
                post_event(s, *state, FD_WRITE, 0);
                state->write_armed = false;
            }
        } else {
            state->failed = true;
            post_event(s, *state, FD_CONNECT, winsock_error_from_errno(error));
        }
    } else {
        if (state->write_armed)
            post_event(s, *state, FD_WRITE, 0);
        state->write_armed = false;
    }
    update_notifiers(*state);
}

void SocketNotifierHub::post_event(SOCKET s, const State& state, long event, int error) {
    if ((state.events & event) == 0)
        return;
    const std::uint64_t ticket = next_ticket_++;
    queued_.emplace(ticket, Queued{s, state.incarnation, state.target, state.message,
                                   make_select_lparam(static_cast<unsigned>(event), error)});
    post_message(this, QUEUED_EVENT_MESSAGE, static_cast<WPARAM>(ticket), 0);
}

LRESULT SocketNotifierHub::handle_message(unsigned message, WPARAM wparam, LPARAM) {
    if (message != QUEUED_EVENT_MESSAGE)
        return 0;
    auto it = queued_.find(wparam);
    if (it == queued_.end())
        return 0;
    const Queued queued = it->second;
    queued_.erase(it);
    const State* state = find(queued.socket);
    if (!state || state->incarnation != queued.incarnation)
        return 0; // closed since: the event belongs to no one now
    send_message(MessageTarget::find(queued.target), queued.message,
                 static_cast<WPARAM>(queued.socket), queued.lparam);
    return 0;
}

} // namespace zk

// Conversation: a talk window in a running conversation on loopback. The
// window answers a caller (a plain TCP peer on 127.0.0.2) whose invitation
// the lab's fake daemon hands out; the peer answers with a Unix terminal's
// edit characters. Widget tests that link the talk window lab include it.
#pragma once

#include "session/session_test_support.h"
#include "session/widgets/talk_edit.h"
#include "session/widgets/talk_window.h"
#include "support/inviting_caller.h"
#include "support/talk_window_lab.h"

namespace zk::test {

struct Conversation : InvitingCaller {
    explicit Conversation(SessionLab& the_lab)
        : InvitingCaller(*the_lab.ntalk.remote, remote_host_ip), lab(the_lab) {}
    ~Conversation() { TalkWindowLab::close_all(); }
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // Opens the window and runs until the conversation does.
    bool start() {
        window = new TalkWindow(answered_call(remote_host_ip));
        window->activateWindow();
        window->myedit()->setFocus();
        return ok && peer.accept_one() && peer.read(3) == std::string("\x08\x15\x17", 3) &&
               peer.write("\x7f\x15\x17") &&
               lab.settle_until([&] { return window->connected_indicator(); });
    }

    SessionLab& lab;
    TalkWindow* window = nullptr;
};

} // namespace zk::test

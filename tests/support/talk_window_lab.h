// TalkWindowLab: the bench the talk window's tests open windows on. A
// settings file of their own in a fresh folder, message boxes recorded,
// and a resolver that keeps the windows' sessions waiting on their host
// "unixhost". A test class derives from it, makes the lab in init() and
// ends it in cleanup(), which closes every window first. Only widget tests
// of the session link it.
#pragma once

#include "protocol/talk_call.h"
#include "testing/message_box_recorder.h"
#include "testing/scripted_resolver.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace zk {
class TalkWindow;
}

namespace zk::test {

class TalkWindowLab {
public:
    // Closes every window and lets them go.
    static void close_all();

protected:
    // A call from this side to bob at unixhost, which stays unresolved.
    static TalkCall bob_call();
    // A window for call, already on screen: these windows' calls never
    // ring, so they would otherwise wait for their time to appear.
    static TalkWindow* open_window(const TalkCall& call);

    // Fresh settings in a fresh folder, the recorders installed.
    void make_lab();
    // Every window closed and gone, the recorders removed, the settings
    // back to a fresh start; fails the test if a socket the windows opened
    // is still open.
    void end_lab();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MessageBoxRecorder> boxes;
    // The windows' sessions look their host up here, and wait.
    std::unique_ptr<ScriptedResolver> dns;
    // The daemon ports the windows use meanwhile, by variant.
    int silent[2] = {-1, -1};
    std::uint16_t saved_ports[2] = {0, 0};

private:
    std::size_t sockets_before_ = 0;
};

} // namespace zk::test

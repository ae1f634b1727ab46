// TalkWindowLab: the bench the talk window's tests open windows on. A
// settings file of their own in a fresh folder, message boxes recorded,
// and a resolver that keeps the windows' sessions waiting on their host
// "unixhost". A test class derives from it, makes the lab in init() and
// ends it in cleanup(), which closes every window first. Only widget tests
// of the session include it (it is all in this header, so the engine tests
// do not link the windows).
#pragma once

#include "config/settings.h"
#include "protocol/daemon_port.h"
#include "protocol/talk_codes.h"
#include "protocol/talk_call.h"
#include "session/widgets/talk_window.h"
#include "testing/message_box_recorder.h"
#include "testing/scripted_resolver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zk::test {

class TalkWindowLab {
public:
    // Closes every window and lets them go.
    static void close_all() {
        while (!talk_windows.empty())
            talk_windows.front()->close_window();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

protected:
    // A call from this side to bob at unixhost, which stays unresolved.
    static TalkCall bob_call() {
        return {.variant = 0,
                .remote_user = QStringLiteral("bob"),
                .local_user = QStringLiteral("alice"),
                .host = QStringLiteral("unixhost"),
                .tty = QString(),
                .remote_address = 0,
                .initiator = true};
    }

    // Fresh settings in a fresh folder, the recorders installed.
    void make_lab() {
        reset_config_state();
        dir = std::make_unique<QTemporaryDir>();
        ini_file = dir->filePath(QStringLiteral("zandrik.ini"));
        boxes = std::make_unique<MessageBoxRecorder>();
        dns = std::make_unique<ScriptedResolver>();
        dns->stay_silent("unixhost");
        // A window given an address scans it at once: its requests go to
        // ports of the lab's own that never answer, never to a talk daemon
        // that may run on this machine.
        for (int variant : {VARIANT_NTALK, VARIANT_OTALK}) {
            saved_ports[variant] = daemon_port(variant);
            silent[variant] = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in any{};
            any.sin_family = AF_INET;
            socklen_t length = sizeof any;
            ::bind(silent[variant], reinterpret_cast<const sockaddr*>(&any), sizeof any);
            ::getsockname(silent[variant], reinterpret_cast<sockaddr*>(&any), &length);
            set_daemon_port(variant, ntohs(any.sin_port));
        }
    }
    // Every window closed and gone, the recorders removed, the settings
    // back to a fresh start.
    void end_lab() {
        close_all();
        dns.reset();
        boxes.reset();
        reset_config_state();
        for (int variant : {VARIANT_NTALK, VARIANT_OTALK}) {
            set_daemon_port(variant, saved_ports[variant]);
            if (silent[variant] >= 0)
                ::close(silent[variant]);
            silent[variant] = -1;
        }
    }
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MessageBoxRecorder> boxes;
    // The windows' sessions look their host up here, and wait.
    std::unique_ptr<ScriptedResolver> dns;
    // The daemon ports the windows use meanwhile, by variant.
    int silent[2] = {-1, -1};
    std::uint16_t saved_ports[2] = {0, 0};
};

} // namespace zk::test

// The talk window tests' bench: its settings, recorders and silent daemon ports.
#include "support/talk_window_lab.h"

#include "config/load_settings.h"
#include "config/settings.h"
#include "protocol/daemon_port.h"
#include "protocol/talk_codes.h"
#include "platform/winsock.h"
#include "session/widgets/talk_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zk::test {

void TalkWindowLab::close_all() {
    while (!talk_windows.empty())
        talk_windows.front()->close_window();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TalkCall TalkWindowLab::bob_call() {
    return {.variant = 0,
            .remote_user = QStringLiteral("bob"),
            .local_user = QStringLiteral("alice"),
            .host = QStringLiteral("unixhost"),
            .tty = QString(),
            .remote_address = 0,
            .initiator = true};
}

TalkWindow* TalkWindowLab::open_window(const TalkCall& call) {
    auto* window = new TalkWindow(call);
    window->reveal();
    return window;
}

void TalkWindowLab::make_lab() {
    sockets_before_ = open_socket_count();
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

void TalkWindowLab::end_lab() {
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
    // The windows gone, so are their sockets.
    QCOMPARE(open_socket_count(), sockets_before_);
}

} // namespace zk::test

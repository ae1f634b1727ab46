// TalkWindowLab: the bench the talk window's tests open windows on. A
// settings file of their own in a fresh folder, message boxes recorded,
// and a resolver that keeps the windows' sessions waiting on their host
// "unixhost". A test class derives from it, makes the lab in init() and
// ends it in cleanup(), which closes every window first. Only widget tests
// of the session include it (it is all in this header, so the engine tests
// do not link the windows).
#pragma once

#include "config/settings.h"
#include "protocol/talk_call.h"
#include "session/widgets/talk_window.h"
#include "testing/message_box_recorder.h"
#include "testing/scripted_resolver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <memory>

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
    }
    // Every window closed and gone, the recorders removed, the settings
    // back to a fresh start.
    void end_lab() {
        close_all();
        dns.reset();
        boxes.reset();
        reset_config_state();
    }
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MessageBoxRecorder> boxes;
    // The windows' sessions look their host up here, and wait.
    std::unique_ptr<ScriptedResolver> dns;
};

} // namespace zk::test

// The user-interface slot. Until the program installs its widgets backend
// (and in engine tests that install nothing) boxes go to standard error
// and are answered as if OK had been pressed; questions are cancelled.
#include "user_interface.h"

#include "service_slot.h"

#include <cstdio>

namespace zk {

std::optional<QString> UserInterface::ask_save_path(const QString&, const QString&, QObject*) {
    return std::nullopt;
}

namespace {

class StderrUserInterface : public UserInterface {
public:
    int message_box(const QString& text, const QString& caption, unsigned, QObject*) override {
        std::fprintf(stderr, "[%s] %s\n", caption.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
        return IDOK;
    }
    std::optional<QString> ask_text(const QString& caption, const QString& label,
                                    const QString&) override {
        std::fprintf(stderr, "[%s] %s (no answer)\n", caption.toLocal8Bit().constData(),
                     label.toLocal8Bit().constData());
        return std::nullopt;
    }
};

StderrUserInterface stderr_user_interface;
ServiceSlot<UserInterface> user_interface_slot;

} // namespace

// The installed user interface, or the standard-error one.
UserInterface& user_interface() { return user_interface_slot.get(stderr_user_interface); }

// Installs ui (nullptr: back to the default) and returns the previous one.
UserInterface* install_user_interface(UserInterface* ui) { return user_interface_slot.install(ui); }

} // namespace zk

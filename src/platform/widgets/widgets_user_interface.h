// Message boxes and the text question as Qt Widgets dialogs.
//
// Every box shows its text as plain text, whatever it holds, and runs a
// nested event loop, so sockets, look-ups and timers go on while it is open.
#pragma once

#include "platform/user_interface.h"

namespace zk {

class WidgetsUserInterface : public UserInterface {
public:
    int message_box(const QString& text, const QString& caption, unsigned style,
                    QObject* owner) override;
    std::optional<QString> ask_text(const QString& caption, const QString& label,
                                    const QString& initial) override;
    std::optional<QString> ask_save_path(const QString& caption, const QString& suggested,
                                         QObject* owner) override;
};

} // namespace zk

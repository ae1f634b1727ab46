// Message boxes and the simple input box, behind a replaceable backend.
//
// The program installs a Qt Widgets backend; tests install a
// MessageBoxRecorder, which records every box and answers from a script
// without blocking. Box texts are always shown as plain text.
//
// A box may name the window it belongs to (its owner, a widget): it is then
// modal to that window only, so the program's other windows (other
// conversations) keep taking keys meanwhile. A box without an owner is
// modal to the whole program.
#pragma once

#include <QString>
#include <optional>

class QObject;

namespace zk {

// Buttons (low 4 bits) and icons, as the program's boxes name them.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNO = 0x4;
// Questions before something is closed: IDYES saves (Save, Save All),
// IDNO goes on without saving (Discard, Close), IDCANCEL keeps it open.
constexpr unsigned MB_SAVEDISCARDCANCEL = 0x8;
constexpr unsigned MB_SAVEALLCLOSECANCEL = 0x9;
constexpr unsigned MB_ICONERROR = 0x10; // also MB_ICONSTOP, MB_ICONHAND
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30; // also MB_ICONEXCLAMATION
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_SYSTEMMODAL = 0x1000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class UserInterface {
public:
    virtual ~UserInterface() = default;
    // Shows a modal box (the event loop keeps running) and returns the button.
    virtual int message_box(const QString& text, const QString& caption, unsigned style,
                            QObject* owner) = 0;
    // Asks for one line of text; nullopt when cancelled.
    virtual std::optional<QString> ask_text(const QString& caption, const QString& label,
                                            const QString& initial) = 0;
    // Asks where to save a file, offering suggested (a full path); nullopt
    // when cancelled. Without a way to ask, nothing is saved.
    virtual std::optional<QString> ask_save_path(const QString& caption, const QString& suggested,
                                                 QObject* owner);
};

UserInterface& user_interface();
UserInterface* install_user_interface(UserInterface* ui);

// The application title, the caption of every box that names none of its own.
inline const QString app_title = QStringLiteral("Zandrik");

inline int message_box(const QString& text, const QString& caption = app_title,
                       unsigned style = MB_OK | MB_ICONWARNING, QObject* owner = nullptr) {
    return user_interface().message_box(text, caption, style, owner);
}

} // namespace zk

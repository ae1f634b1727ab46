// Every value of the settings file, its load at start-up and its writers.
//
// All settings live in section "Zandrik" of ini_file. They are read once,
// by LoadSettings (load_settings.h), and from then on memory is the master
// copy: every writer below changes one field and writes its key at the
// same moment.
#pragma once

#include "config/log_font.h"
#include "config/window_rect.h"
#include "platform/desktop.h"
#include "platform/process_value.h"

#include <QString>

namespace zk {

// Bits of Settings::answer_flags.
constexpr unsigned AF_DIALOG = 1; // announce a ring with the pop-up
constexpr unsigned AF_ANYONE = 4; // process requests for any name, not only local ones
constexpr unsigned AF_SOUND = 8;  // announce a ring with the sound

// The icon window's answer-mode commands, as default_answer_mode holds them.
constexpr unsigned ANSWER_MODE_ENABLED = 2010;
constexpr unsigned ANSWER_MODE_DISABLED = 2011;

// Ring outcomes a ring time-out may apply (Refused and NotHere of the rings).
constexpr int TIMEOUT_REFUSED = 0;
constexpr int TIMEOUT_NOT_HERE = 5;

// The remote pane's background when none is stored: palette-relative
// red 166, green 202, blue 240.
constexpr COLORREF THEIR_BACK_FALLBACK = 0x02F0CAA6;

struct Settings {
    QString ring_sound = QStringLiteral("ding.wav"); // wave file, or "<system beep>"
    int ring_timeout = 0;                             // seconds; 0 = never
    int timeout_action = TIMEOUT_NOT_HERE;
    bool update_hotlist = true; // move the last used address to the top
    bool update_locals = true;  // move the last used from-name to the top
    bool sysmodal_rings = false;
    bool side_by_side = false; // default pane orientation of new talk windows
    unsigned answer_flags = AF_DIALOG | AF_ANYONE | AF_SOUND;
    LogFont talk_font;
    int disabled_response = 0; // 0 = refuse, 1 = not here
    COLORREF my_text_color = rgb(0, 0, 0);
    COLORREF my_back_color = rgb(255, 255, 255);
    COLORREF their_text_color = rgb(0, 0, 0);
    COLORREF their_back_color = THEIR_BACK_FALLBACK;
    int auto_wrap_col = 75; // 0 = off
    WindowRect talk_window_rect;
    bool auto_hotlist = true; // add every talked-to address to the hotlist
    bool auto_locals = true;  // add every used from-name to the local users
    unsigned default_answer_mode = ANSWER_MODE_ENABLED;
    bool desktop_notifications = true; // rings also as desktop notifications, where there is a server
    bool private_conversations = true; // offer encryption to other Zandrik desktops
};

inline const QString settings_section = QStringLiteral("Zandrik");
inline ProcessValue<Settings> settings_state;
inline Settings& settings = settings_state.value;
// The settings file a start without "/i" reads.
inline QString default_ini_file() { return QStringLiteral("zandrik.ini"); }
// The settings file; completed to a full path at start-up.
inline ProcessValue<QString> ini_file_state{default_ini_file};
inline QString& ini_file = ini_file_state.value;

// The keys of the settings section. Each one's name, field, default and
// text are written once, in the table of settings.cpp, in this order (the
// order LoadSettings reads them in).
enum class SettingKey {
    RingSound,
    RingTimeout,
    TimeoutAction,
    UpdateHotlist,
    UpdateLocals,
    SysmodalRings,
    DesktopNotifications,
    Orientation,
    Answer,
    Announce,
    DefaultFont,
    DisabledResponse,
    MyTextColor,
    MyBackColor,
    TheirTextColor,
    TheirBackColor,
    AutoWrapCol,
    WinTop,
    WinLeft,
    WinRight,
    WinBottom,
    AutoHotlist,
    AutoLocals,
    PrivateConversations,
    DefaultAnswerMode, // read when the icon window is made, not by LoadSettings
};

// The key's name in the settings file.
QString setting_name(SettingKey key);

// Reads one key into its field: the file's value, or the key's default.
void read_setting(SettingKey key);
// Reads the keys from first to last, in the key table's order.
void read_settings(SettingKey first, SettingKey last);

// True for a Yes/No value that counts as on ("yes" in any case).
bool is_yes(const QString& text);

// Writes one key of the settings section; false (and a log line) on failure.
bool write_setting(const QString& key, const QString& value);
// Writes one key as its field stands now.
bool write_setting(SettingKey key);

// A Yes/No key and its flag, written as "Yes" or "No".
bool write_yes_no(SettingKey key, bool value);
// "default-answer-mode": "Enabled" for ANSWER_MODE_ENABLED, else "Disabled".
bool write_default_answer_mode(unsigned mode);
// "disabled-response": "Refuse" for 0, "Not here" for 1.
bool write_disabled_response(int response);
// "timeout-action": "Refuse" for TIMEOUT_REFUSED, "Not here" otherwise.
bool write_timeout_action(int action);
// "answer": "all" when anyone's requests are processed, else "users".
bool write_answer(bool anyone);
// "announce": "Both", "Sound_Only" or "Dialog_Only" (neither counts as the dialog).
bool write_announce(bool sound, bool dialog);
// "orientation": "side/side" or "up/down".
bool write_orientation(bool side_by_side);
// "default_font": face, "/", point size at the desktop's resolution.
bool write_talk_font(const LogFont& font);
// A colour key and its colour, as a signed decimal number.
bool write_color(SettingKey key, COLORREF color);
// "ring-timeout" written as typed; the field takes its leading integer.
bool write_ring_timeout(const QString& typed);
// "auto_wrap_col" written as typed; the field takes its leading integer.
bool write_auto_wrap_col(const QString& typed);
// "ring_sound": a wave file path or "<system beep>".
bool write_ring_sound(const QString& sound);
// "win_top", "win_left", "win_right", "win_bottom", in this order.
bool write_window_rect(const WindowRect& rect);

} // namespace zk

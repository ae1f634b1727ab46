// The key table: how each key is read and written, and the writers that
// keep file and memory in step.
#include "settings.h"

#include "config/system_palette.h"
#include "platform/log.h"
#include "platform/profile_file.h"

#include <QCoreApplication>
#include <iterator>

namespace zk {
namespace {

// Most values are read through a buffer of this size, the Yes/No flags of
// the load through a smaller one.
constexpr int VALUE_BUFFER = 2000;
constexpr int FLAG_BUFFER = 200;
// Room for either of the two words, "Enabled" and "Disabled".
constexpr int ANSWER_MODE_BUFFER = 80;

QString read_text(const QString& key, const QString& fallback, int buffer = VALUE_BUFFER) {
    return get_profile_string(settings_section, key, fallback, buffer, ini_file);
}

int read_int(const QString& key, int fallback) {
    return get_profile_int(settings_section, key, fallback, ini_file);
}

// Ignores case, so hand-edited values such as "REFUSE" still match.
bool equals(const QString& text, const char* word) {
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool read_yes_no(const QString& key, const QString& fallback, int buffer = VALUE_BUFFER) {
    return is_yes(read_text(key, fallback, buffer));
}

// Going through 32 bits keeps the bit pattern, so to_colorref and to_signed undo each other:
// 0x02F0CAA6 is stored as 49334950, and a colour with the top bit set as a negative number.
COLORREF to_colorref(int value) { return static_cast<COLORREF>(static_cast<std::uint32_t>(value)); }

int to_signed(COLORREF color) { return static_cast<int>(static_cast<std::int32_t>(color)); }

// "face/points" gives that font; a text without "/" the stock system font.
LogFont read_talk_font(const QString& key) {
    const QString text = read_text(key, QString());
    // The first slash divides the text: "Courier/12" gives the face "Courier" at 12 points, turned
    // into a height at the desktop's present resolution.
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return stock_system_font();
    return make_point_font(text.left(slash), leading_integer(text.mid(slash + 1)),
                           desktop().dots_per_inch_y());
}

// One key of the settings section: its name, how its field is read (the
// file's value, or the key's default), and the field's text as the file
// holds it. A Yes/No or colour key also names its field, for the writers
// that take a key.
struct KeyRow {
    SettingKey key;
    const char* name;
    // Plain function pointers keep the table constexpr. Lambdas convert to them only without
    // captures, which is why the helpers below take the field as a template argument.
    void (*read)(const QString& name);
    QString (*text)();
    // Null in rows of another kind; write_yes_no and write_color test for that before they touch
    // memory.
    bool Settings::*flag = nullptr;
    COLORREF Settings::*color = nullptr;
};

QString yes_no_text(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }

// on is the default used when the file has no value. A value that is there counts as on only if it
// reads "yes", so any other word turns even a flag with default Yes off.
template <bool Settings::*flag, bool on, int buffer>
constexpr KeyRow yes_no(SettingKey key, const char* name) {
    return {key, name,
            [](const QString& n) { settings.*flag = read_yes_no(n, yes_no_text(on), buffer); },
            [] { return yes_no_text(settings.*flag); }, flag};
}

// A colour key holds a signed decimal number; -1 (the default) stands for
// the fallback colour.
COLORREF stored_color(const QString& key, COLORREF fallback) {
    // "255" gives 0x000000FF, pure red, as the lowest byte is red. The fallback text "-1" leads to
    // the same branch as a stored -1.
    const int value = leading_integer(read_text(key, QStringLiteral("-1")));
    return value == -1 ? fallback : to_colorref(value);
}

// fallback is a function, not a colour, because the desktop's palette can be asked only when the
// key is read, not when the table is built.
template <COLORREF Settings::*field, COLORREF (*fallback)()>
constexpr KeyRow colour(SettingKey key, const char* name) {
    return {key,
            name,
            [](const QString& n) { settings.*field = stored_color(n, fallback()); },
            [] { return QString::number(to_signed(settings.*field)); },
            nullptr,
            field};
}

// A side of the talk windows' rectangle; the default is the screen's
// middle quarter.
template <int WindowRect::*side, int (*fallback)()>
constexpr KeyRow window_side(SettingKey key, const char* name) {
    // The default is worked out at the time of reading, from the screen size of that moment. The
    // flag and colour pointers stay null.
    return {key, name,
            [](const QString& n) { settings.talk_window_rect.*side = read_int(n, fallback()); },
            [] { return QString::number(settings.talk_window_rect.*side); }};
}

COLORREF window_text_color() { return desktop().window_text_color(); }
COLORREF window_color() { return desktop().window_color(); }
COLORREF their_back_fallback() { return THEIR_BACK_FALLBACK; }
// A pane's default text colour is chosen with its background (the stored
// one, or its default): the remote pane's fixed light blue needs dark text
// even under a dark palette.
COLORREF my_text_fallback() {
    // The background is read from the file, not from settings.my_back_color: the text colour comes
    // before the background in the key order, so during a load that field does not hold the file's
    // value yet.
    return readable_text_color(window_text_color(),
                               stored_color(setting_name(SettingKey::MyBackColor), window_color()));
}
COLORREF their_text_fallback() {
    // Here too the background's own key follows later, so it is looked up directly, with the same
    // default that its row uses.
    return readable_text_color(
        window_text_color(),
        stored_color(setting_name(SettingKey::TheirBackColor), their_back_fallback()));
}
// A height of 1080 gives 270 for the top and 810 for the bottom. The division comes first, so a
// width of 1366 gives 341 and 1023.
int quarter_height() { return desktop().screen_height() / 4; }
int quarter_width() { return desktop().screen_width() / 4; }
int three_quarters_height() { return (desktop().screen_height() / 4) * 3; }
int three_quarters_width() { return (desktop().screen_width() / 4) * 3; }

bool announces_both() {
    // Both bits must be set: with the sound alone the masked value is 8, not 9.
    return (settings.answer_flags & (AF_SOUND | AF_DIALOG)) == (AF_SOUND | AF_DIALOG);
}

// The position of a row must equal the value of its SettingKey, since row() indexes by it; the
// static_assert below stops the build otherwise. The lambdas touch settings and the desktop only
// when called.
constexpr KeyRow key_rows[] = {
    {SettingKey::RingSound, "ring_sound",
     [](const QString& n) { settings.ring_sound = read_text(n, QStringLiteral("ding.wav")); },
     [] { return settings.ring_sound; }},
    {SettingKey::RingTimeout, "ring-timeout",
     [](const QString& n) {
         settings.ring_timeout = leading_integer(read_text(n, QStringLiteral("0")));
     },
     [] { return QString::number(settings.ring_timeout); }},
    {SettingKey::TimeoutAction, "timeout-action",
     [](const QString& n) {
         // Any word other than "Refuse" counts as "Not here".
         settings.timeout_action = equals(read_text(n, QStringLiteral("Not here")), "Refuse")
                                       ? TIMEOUT_REFUSED
                                       : TIMEOUT_NOT_HERE;
     },
     [] {
         return settings.timeout_action == TIMEOUT_REFUSED ? QStringLiteral("Refuse")
                                                           : QStringLiteral("Not here");
     }},
    yes_no<&Settings::update_hotlist, true, FLAG_BUFFER>(SettingKey::UpdateHotlist,
                                                         "update-hotlist"),
    yes_no<&Settings::update_locals, true, FLAG_BUFFER>(SettingKey::UpdateLocals, "update-locals"),
    yes_no<&Settings::sysmodal_rings, false, FLAG_BUFFER>(SettingKey::SysmodalRings,
                                                          "sysmodal-rings"),
    yes_no<&Settings::desktop_notifications, true, FLAG_BUFFER>(SettingKey::DesktopNotifications,
                                                                "desktop-notifications"),
    {SettingKey::Orientation, "orientation",
     [](const QString& n) {
         // Only "up/down" gives the stacked panes; any other text that is present means side by
         // side. The default applies to a key without a value.
         settings.side_by_side = !equals(read_text(n, QStringLiteral("up/down")), "up/down");
     },
     [] {
         return settings.side_by_side ? QStringLiteral("side/side") : QStringLiteral("up/down");
     }},
    {SettingKey::Answer, "answer",
     [](const QString& n) {
         const QString answer = read_text(n, QStringLiteral("all"));
         // Only this key's bit is cleared, because answer_flags also holds the announce bits: 13
         // becomes 9, with sound and dialog kept.
         settings.answer_flags &= ~AF_ANYONE;
         // "none" reads the same as "users", and is written back as "users".
         if (!equals(answer, "users") && !equals(answer, "none"))
             settings.answer_flags |= AF_ANYONE;
     },
     [] {
         return (settings.answer_flags & AF_ANYONE) ? QStringLiteral("all")
                                                    : QStringLiteral("users");
     }},
    {SettingKey::Announce, "announce",
     [](const QString& n) {
         const QString announce = read_text(n, QStringLiteral("Both"));
         // Both announce bits are cleared and AF_ANYONE is kept, so this key and "answer" can be
         // read in either order.
         settings.answer_flags &= ~(AF_SOUND | AF_DIALOG);
         // An unknown word falls through to the dialog, so after a read at least one way to
         // announce a ring is on.
         if (equals(announce, "Both"))
             settings.answer_flags |= AF_SOUND | AF_DIALOG;
         else if (equals(announce, "Sound_Only"))
             settings.answer_flags |= AF_SOUND;
         else
             settings.answer_flags |= AF_DIALOG;
     },
     [] {
         if (announces_both())
             return QStringLiteral("Both");
         // With neither bit set the text is "Dialog_Only", so a silent setting cannot be stored.
         return (settings.answer_flags & AF_SOUND) ? QStringLiteral("Sound_Only")
                                                   : QStringLiteral("Dialog_Only");
     }},
    {SettingKey::DefaultFont, "default_font",
     [](const QString& n) { settings.talk_font = read_talk_font(n); },
     [] {
         // The points are worked out at the same resolution that read_talk_font uses, so the text
         // does not depend on the pixel height.
         return settings.talk_font.face + QLatin1Char('/') +
                QString::number(font_points(settings.talk_font, desktop().dots_per_inch_y()));
     }},
    {SettingKey::DisabledResponse, "disabled-response",
     [](const QString& n) {
         // Anything but "Not here" refuses.
         settings.disabled_response =
             equals(read_text(n, QStringLiteral("refuse")), "Not here") ? 1 : 0;
     },
     [] {
         return settings.disabled_response == 1 ? QStringLiteral("Not here")
                                                : QStringLiteral("Refuse");
     }},
    colour<&Settings::my_text_color, my_text_fallback>(SettingKey::MyTextColor, "my_text_color"),
    colour<&Settings::my_back_color, window_color>(SettingKey::MyBackColor, "my_back_color"),
    colour<&Settings::their_text_color, their_text_fallback>(SettingKey::TheirTextColor,
                                                             "their_text_color"),
    colour<&Settings::their_back_color, their_back_fallback>(SettingKey::TheirBackColor,
                                                             "their_back_color"),
    {SettingKey::AutoWrapCol, "auto_wrap_col",
     [](const QString& n) { settings.auto_wrap_col = read_int(n, 75); },
     [] { return QString::number(settings.auto_wrap_col); }},
    window_side<&WindowRect::top, quarter_height>(SettingKey::WinTop, "win_top"),
    window_side<&WindowRect::left, quarter_width>(SettingKey::WinLeft, "win_left"),
    window_side<&WindowRect::right, three_quarters_width>(SettingKey::WinRight, "win_right"),
    window_side<&WindowRect::bottom, three_quarters_height>(SettingKey::WinBottom, "win_bottom"),
    yes_no<&Settings::auto_hotlist, true, VALUE_BUFFER>(SettingKey::AutoHotlist, "auto-hotlist"),
    yes_no<&Settings::auto_locals, true, VALUE_BUFFER>(SettingKey::AutoLocals, "auto-locals"),
    yes_no<&Settings::private_conversations, true, FLAG_BUFFER>(SettingKey::PrivateConversations,
                                                                "private-conversations"),
    {SettingKey::DefaultAnswerMode, "default-answer-mode",
     [](const QString& n) {
         // Only "Disabled" turns answering off; an unknown word leaves it enabled.
         settings.default_answer_mode =
             equals(read_text(n, QStringLiteral("Enabled"), ANSWER_MODE_BUFFER), "Disabled")
                 ? ANSWER_MODE_DISABLED
                 : ANSWER_MODE_ENABLED;
     },
     [] {
         return settings.default_answer_mode == ANSWER_MODE_ENABLED ? QStringLiteral("Enabled")
                                                                    : QStringLiteral("Disabled");
     }},
};

// The table is indexed by key.
constexpr bool rows_in_key_order() {
    // Each row must stand at its key's own number, so a missing, doubled or swapped row is found.
    for (std::size_t k = 0; k < std::size(key_rows); ++k)
        if (static_cast<std::size_t>(key_rows[k].key) != k)
            return false;
    // The count is taken from the last key, so a key added after DefaultAnswerMode must take its
    // place here.
    return std::size(key_rows) == static_cast<std::size_t>(SettingKey::DefaultAnswerMode) + 1;
}
static_assert(rows_in_key_order());

// There is no range check: key must be one of the enumerators.
const KeyRow& row(SettingKey key) { return key_rows[static_cast<std::size_t>(key)]; }

} // namespace

bool is_yes(const QString& text) { return equals(text, "yes"); }

QString setting_name(SettingKey key) { return QLatin1String(row(key).name); }

// Changes only the field in memory. A value set there but not yet written is replaced by the
// file's.
void read_setting(SettingKey key) {
    const KeyRow& r = row(key);
    r.read(QLatin1String(r.name));
}

// Both ends are included. A first that lies after last reads nothing.
void read_settings(SettingKey first, SettingKey last) {
    for (auto k = static_cast<std::size_t>(first); k <= static_cast<std::size_t>(last); ++k)
        read_setting(key_rows[k].key);
}

// Touches the file only; keeping the field in step is left to the caller. A failed write leaves
// memory as the caller set it.
bool write_setting(const QString& key, const QString& value) {
    if (write_profile_string(settings_section, key, value, ini_file))
        return true;
    log_message(LOG_ALWAYS, "Couldn't write \"%s\" to the settings file %s",
                key.toUtf8().constData(), ini_file.toUtf8().constData());
    return false;
}

// The text is made from the field, so the field must be set before this call.
bool write_setting(SettingKey key) { return write_setting(setting_name(key), row(key).text()); }

// For a key without a flag only the file is written, as no field is known to change.
bool write_yes_no(SettingKey key, bool value) {
    if (bool Settings::*flag = row(key).flag)
        settings.*flag = value;
    return write_setting(setting_name(key), yes_no_text(value));
}

// Any mode but ANSWER_MODE_ENABLED is taken as disabled, so the field holds one of the two
// commands only.
bool write_default_answer_mode(unsigned mode) {
    settings.default_answer_mode =
        mode == ANSWER_MODE_ENABLED ? ANSWER_MODE_ENABLED : ANSWER_MODE_DISABLED;
    return write_setting(SettingKey::DefaultAnswerMode);
}

// Brought down to 0 or 1 first, so that the field equals what the written text reads back as.
bool write_disabled_response(int response) {
    settings.disabled_response = response == 1 ? 1 : 0;
    return write_setting(SettingKey::DisabledResponse);
}

// Any action but TIMEOUT_REFUSED becomes TIMEOUT_NOT_HERE, as the file has words for these two
// alone.
bool write_timeout_action(int action) {
    settings.timeout_action = action == TIMEOUT_REFUSED ? TIMEOUT_REFUSED : TIMEOUT_NOT_HERE;
    return write_setting(SettingKey::TimeoutAction);
}

// Changes one bit and leaves the announce bits alone; the text then comes from the row.
bool write_answer(bool anyone) {
    if (anyone)
        settings.answer_flags |= AF_ANYONE;
    else
        settings.answer_flags &= ~AF_ANYONE;
    return write_setting(SettingKey::Answer);
}

bool write_announce(bool sound, bool dialog) {
    if (!sound)
        dialog = true; // what "Dialog_Only" reads back as
    // Old bits go first, since the line below can only add. From 13 with sound alone wanted, 13
    // becomes 4 and then 12.
    settings.answer_flags &= ~(AF_SOUND | AF_DIALOG);
    settings.answer_flags |= (sound ? AF_SOUND : 0u) | (dialog ? AF_DIALOG : 0u);
    return write_setting(SettingKey::Announce);
}

bool write_orientation(bool side_by_side) {
    settings.side_by_side = side_by_side;
    return write_setting(SettingKey::Orientation);
}

// The field keeps the font as given, while the file gets only its face and point size; other
// attributes are not stored.
bool write_talk_font(const LogFont& font) {
    settings.talk_font = font;
    return write_setting(SettingKey::DefaultFont);
}

// Written from color rather than from the field, so a key without a colour field still reaches the
// file.
bool write_color(SettingKey key, COLORREF color) {
    if (COLORREF Settings::*field = row(key).color)
        settings.*field = color;
    return write_setting(setting_name(key), QString::number(to_signed(color)));
}

// "30 sec" sets the field to 30 and stays "30 sec" in the file. The text overload is used on
// purpose: the one taking a key would write the bare number.
bool write_ring_timeout(const QString& typed) {
    settings.ring_timeout = leading_integer(typed);
    return write_setting(setting_name(SettingKey::RingTimeout), typed);
}

// As with the ring time-out, the field gets a number and the file the typed text.
bool write_auto_wrap_col(const QString& typed) {
    settings.auto_wrap_col = leading_integer(typed);
    return write_setting(setting_name(SettingKey::AutoWrapCol), typed);
}

bool write_ring_sound(const QString& sound) {
    settings.ring_sound = sound;
    return write_setting(SettingKey::RingSound);
}

bool write_window_rect(const WindowRect& rect) {
    settings.talk_window_rect = rect;
    bool written = true;
    // write_setting stands before && so that all four sides are written even after one fails; the
    // other way round the first failure would skip the rest. The result is true only if all four
    // succeeded.
    for (SettingKey side :
         {SettingKey::WinTop, SettingKey::WinLeft, SettingKey::WinRight, SettingKey::WinBottom})
        written = write_setting(side) && written;
    return written;
}

} // namespace zk

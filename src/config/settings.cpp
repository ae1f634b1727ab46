// The settings load in its fixed order, the first-run prompt for a local
// user name, and the writers that keep file and memory in step.
#include "settings.h"

#include "config/hot_list.h"
#include "config/list_editor_service.h"
#include "config/local_user_list.h"
#include "platform/log.h"
#include "platform/profile_file.h"
#include "platform/user_interface.h"

#include <pwd.h>
#include <unistd.h>

namespace zk {
namespace {

// Most values are read through a buffer of this size, the Yes/No flags of
// the load through a smaller one.
constexpr int VALUE_BUFFER = 2000;
constexpr int FLAG_BUFFER = 200;

QString read_text(const QString& key, const QString& fallback, int buffer = VALUE_BUFFER) {
    return get_profile_string(settings_section, key, fallback, buffer, ini_file);
}

int read_int(const QString& key, int fallback) {
    return get_profile_int(settings_section, key, fallback, ini_file);
}

bool equals(const QString& text, const char* word) {
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool read_yes_no(const QString& key, const QString& fallback, int buffer = VALUE_BUFFER) {
    return is_yes(read_text(key, fallback, buffer));
}

COLORREF to_colorref(int value) { return static_cast<COLORREF>(static_cast<std::uint32_t>(value)); }

int to_signed(COLORREF color) { return static_cast<int>(static_cast<std::int32_t>(color)); }

// Reads a colour key; -1 (the default) gives the fallback colour.
COLORREF read_color(const QString& key, COLORREF fallback) {
    const int value = leading_integer(read_text(key, QStringLiteral("-1")));
    return value == -1 ? fallback : to_colorref(value);
}

// "face/points" gives that font; a text without "/" the stock system font.
LogFont read_talk_font() {
    const QString text = read_text(QStringLiteral("default_font"), QString());
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return stock_system_font();
    return make_point_font(text.left(slash), leading_integer(text.mid(slash + 1)),
                           desktop().dots_per_inch_y());
}

// The name of the user running the program, offered as the first name.
QString login_name() {
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// Has the user enter the first local user names in the list editor; false
// (after saying so) when it was cancelled or left the list empty.
bool ask_first_local_user() {
    const bool edited = list_editor_service().edit_first_local_users(
        login_name(),
        QStringLiteral("Zandrik requires at least one local username, to be used as the default "
                       "'from' name - please click 'OK' and then enter a username in the dialog "
                       "box."));
    if (edited && !local_users.empty())
        return true;
    user_interface().message_box(QStringLiteral("No usernames configured.  Aborting."), app_title,
                                 MB_OK);
    return false;
}

// The field behind a Yes/No key, or nullptr for another key.
bool* yes_no_field(const QString& key) {
    if (equals(key, "update-hotlist"))
        return &settings.update_hotlist;
    if (equals(key, "update-locals"))
        return &settings.update_locals;
    if (equals(key, "sysmodal-rings"))
        return &settings.sysmodal_rings;
    if (equals(key, "auto-hotlist"))
        return &settings.auto_hotlist;
    if (equals(key, "auto-locals"))
        return &settings.auto_locals;
    if (equals(key, "desktop-notifications"))
        return &settings.desktop_notifications;
    return nullptr;
}

// The field behind a colour key, or nullptr for another key.
COLORREF* color_field(const QString& key) {
    if (equals(key, "my_text_color"))
        return &settings.my_text_color;
    if (equals(key, "my_back_color"))
        return &settings.my_back_color;
    if (equals(key, "their_text_color"))
        return &settings.their_text_color;
    if (equals(key, "their_back_color"))
        return &settings.their_back_color;
    return nullptr;
}

} // namespace

bool is_yes(const QString& text) { return equals(text, "yes"); }

bool LoadSettings() {
    Settings& s = settings;
    s.ring_sound = read_text(QStringLiteral("ring_sound"), QStringLiteral("ding.wav"));
    s.ring_timeout = leading_integer(read_text(QStringLiteral("ring-timeout"), QStringLiteral("0")));
    s.timeout_action =
        equals(read_text(QStringLiteral("timeout-action"), QStringLiteral("Not here")), "Refuse")
            ? TIMEOUT_REFUSED
            : TIMEOUT_NOT_HERE;
    s.update_hotlist = read_yes_no(QStringLiteral("update-hotlist"), QStringLiteral("Yes"), FLAG_BUFFER);
    s.update_locals = read_yes_no(QStringLiteral("update-locals"), QStringLiteral("Yes"), FLAG_BUFFER);
    s.sysmodal_rings = read_yes_no(QStringLiteral("sysmodal-rings"), QStringLiteral("No"), FLAG_BUFFER);
    s.desktop_notifications =
        read_yes_no(QStringLiteral("desktop-notifications"), QStringLiteral("Yes"), FLAG_BUFFER);
    s.side_by_side = !equals(read_text(QStringLiteral("orientation"), QStringLiteral("up/down")),
                             "up/down");

    hotlist.Load();
    local_users.Load();
    if (local_users.empty()) {
        // Saving the first name also writes "auto-locals": take the file's
        // value first, or the user's choice would be overwritten by the default.
        s.auto_locals = read_yes_no(QStringLiteral("auto-locals"), QStringLiteral("Yes"));
        if (!ask_first_local_user())
            return false;
    }

    unsigned flags = 0;
    const QString answer = read_text(QStringLiteral("answer"), QStringLiteral("all"));
    if (!equals(answer, "users") && !equals(answer, "none"))
        flags |= AF_ANYONE;
    const QString announce = read_text(QStringLiteral("announce"), QStringLiteral("Both"));
    if (equals(announce, "Both"))
        flags |= AF_SOUND | AF_DIALOG;
    else if (equals(announce, "Sound_Only"))
        flags |= AF_SOUND;
    else
        flags |= AF_DIALOG;
    s.answer_flags = flags;

    s.talk_font = read_talk_font();

    const QString response = read_text(QStringLiteral("disabled-response"), QStringLiteral("refuse"));
    s.disabled_response = equals(response, "Not here") ? 1 : 0;

    const Desktop& screen = desktop();
    s.my_text_color = read_color(QStringLiteral("my_text_color"), screen.window_text_color());
    s.my_back_color = read_color(QStringLiteral("my_back_color"), screen.window_color());
    s.their_text_color = read_color(QStringLiteral("their_text_color"), screen.window_text_color());
    s.their_back_color = read_color(QStringLiteral("their_back_color"), THEIR_BACK_FALLBACK);

    s.auto_wrap_col = read_int(QStringLiteral("auto_wrap_col"), 75);

    const int width = screen.screen_width();
    const int height = screen.screen_height();
    s.talk_window_rect.top = read_int(QStringLiteral("win_top"), height / 4);
    s.talk_window_rect.left = read_int(QStringLiteral("win_left"), width / 4);
    s.talk_window_rect.right = read_int(QStringLiteral("win_right"), (width / 4) * 3);
    s.talk_window_rect.bottom = read_int(QStringLiteral("win_bottom"), (height / 4) * 3);

    s.auto_hotlist = read_yes_no(QStringLiteral("auto-hotlist"), QStringLiteral("Yes"));
    s.auto_locals = read_yes_no(QStringLiteral("auto-locals"), QStringLiteral("Yes"));
    return true;
}

void reset_config_state() {
    settings_state.reset();
    ini_file_state.reset();
    local_users_state.reset();
    hotlist_state.reset();
}

bool write_setting(const QString& key, const QString& value) {
    if (write_profile_string(settings_section, key, value, ini_file))
        return true;
    log_message(LOG_ALWAYS, "Couldn't write \"%s\" to the settings file %s",
                key.toUtf8().constData(), ini_file.toUtf8().constData());
    return false;
}

bool write_yes_no(const QString& key, bool value) {
    if (bool* field = yes_no_field(key))
        *field = value;
    return write_setting(key, value ? QStringLiteral("Yes") : QStringLiteral("No"));
}

bool write_default_answer_mode(unsigned mode) {
    settings.default_answer_mode = mode == ANSWER_MODE_ENABLED ? ANSWER_MODE_ENABLED
                                                                 : ANSWER_MODE_DISABLED;
    return write_setting(QStringLiteral("default-answer-mode"),
                         mode == ANSWER_MODE_ENABLED ? QStringLiteral("Enabled")
                                                     : QStringLiteral("Disabled"));
}

bool write_disabled_response(int response) {
    settings.disabled_response = response == 1 ? 1 : 0;
    return write_setting(QStringLiteral("disabled-response"),
                         response == 1 ? QStringLiteral("Not here") : QStringLiteral("Refuse"));
}

bool write_timeout_action(int action) {
    settings.timeout_action = action == TIMEOUT_REFUSED ? TIMEOUT_REFUSED : TIMEOUT_NOT_HERE;
    return write_setting(QStringLiteral("timeout-action"), action == TIMEOUT_REFUSED
                                                               ? QStringLiteral("Refuse")
                                                               : QStringLiteral("Not here"));
}

bool write_answer(bool anyone) {
    if (anyone)
        settings.answer_flags |= AF_ANYONE;
    else
        settings.answer_flags &= ~AF_ANYONE;
    return write_setting(QStringLiteral("answer"),
                         anyone ? QStringLiteral("all") : QStringLiteral("users"));
}

bool write_announce(bool sound, bool dialog) {
    if (!sound)
        dialog = true; // what "Dialog_Only" reads back as
    settings.answer_flags &= ~(AF_SOUND | AF_DIALOG);
    settings.answer_flags |= (sound ? AF_SOUND : 0u) | (dialog ? AF_DIALOG : 0u);
    QString text = QStringLiteral("Dialog_Only");
    if (sound && dialog)
        text = QStringLiteral("Both");
    else if (sound)
        text = QStringLiteral("Sound_Only");
    return write_setting(QStringLiteral("announce"), text);
}

bool write_orientation(bool side_by_side) {
    settings.side_by_side = side_by_side;
    return write_setting(QStringLiteral("orientation"),
                         side_by_side ? QStringLiteral("side/side") : QStringLiteral("up/down"));
}

bool write_talk_font(const LogFont& font) {
    settings.talk_font = font;
    return write_setting(QStringLiteral("default_font"),
                         font.face + QLatin1Char('/') +
                             QString::number(font_points(font, desktop().dots_per_inch_y())));
}

bool write_color(const QString& key, COLORREF color) {
    if (COLORREF* field = color_field(key))
        *field = color;
    return write_setting(key, QString::number(to_signed(color)));
}

bool write_ring_timeout(const QString& typed) {
    settings.ring_timeout = leading_integer(typed);
    return write_setting(QStringLiteral("ring-timeout"), typed);
}

bool write_auto_wrap_col(const QString& typed) {
    settings.auto_wrap_col = leading_integer(typed);
    return write_setting(QStringLiteral("auto_wrap_col"), typed);
}

bool write_ring_sound(const QString& sound) {
    settings.ring_sound = sound;
    return write_setting(QStringLiteral("ring_sound"), sound);
}

bool write_window_rect(const WindowRect& rect) {
    settings.talk_window_rect = rect;
    bool written = write_setting(QStringLiteral("win_top"), QString::number(rect.top));
    written = write_setting(QStringLiteral("win_left"), QString::number(rect.left)) && written;
    written = write_setting(QStringLiteral("win_right"), QString::number(rect.right)) && written;
    written = write_setting(QStringLiteral("win_bottom"), QString::number(rect.bottom)) && written;
    return written;
}

} // namespace zk

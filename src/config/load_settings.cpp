// The load order, and the first-run prompt for a local user name.
#include "load_settings.h"

#include "config/hot_list.h"
#include "config/list_editor_service.h"
#include "config/local_user_list.h"
#include "config/settings.h"
#include "platform/user_interface.h"

#include <QCoreApplication>
#include <pwd.h>
#include <unistd.h>

namespace zk {
namespace {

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
        QCoreApplication::translate(
            "Settings", "Zandrik requires at least one local username, to be used as the default "
                        "'from' name - please click 'OK' and then enter a username in the dialog "
                        "box."));
    if (edited && !local_users.empty())
        return true;
    message_box(QCoreApplication::translate("Settings", "No usernames configured.  Aborting."),
                app_title, MB_OK);
    return false;
}

} // namespace

bool LoadSettings() {
    read_settings(SettingKey::RingSound, SettingKey::Orientation);
    hotlist.Load();
    local_users.Load();
    if (local_users.empty()) {
        // Saving the first name also writes "auto-locals": take the file's
        // value first, or the user's choice would be overwritten by the default.
        read_setting(SettingKey::AutoLocals);
        if (!ask_first_local_user())
            return false;
    }
    read_settings(SettingKey::Answer, SettingKey::PrivateConversations);
    return true;
}

void reset_config_state() {
    settings_state.reset();
    ini_file_state.reset();
    local_users_state.reset();
    hotlist_state.reset();
}

} // namespace zk

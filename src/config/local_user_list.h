// The local user names: the names this PC answers to and talks as.
//
// Stored under "usernames" as every name followed by ":". The first name
// is the default from-name.
#pragma once

#include "config/profile_list.h"
#include "platform/process_value.h"

namespace zk {

class LocalUserList : public ProfileList {
public:
    LocalUserList() : ProfileList(LOCAL_USERS_KEY) {}
    void Parse(const QString& text) override;
};

inline ProcessValue<LocalUserList> local_users_state;
inline LocalUserList& local_users = local_users_state.value;

// Empty when name can be stored as a local user name, else the reason,
// fit for a message box (the stored form cannot carry ":" or ";").
QString check_local_user_name(const QString& name);

// Why the list editor refuses a new local user name, or "" when it takes
// it: no "@" or blank (it must work as a talk name), then the stored form's
// rules of check_local_user_name.
QString check_editor_local_name(const QString& name);

// A from-name used in the open-talk dialog: moves it to the front, or adds
// it when auto-add is on. Returns the reason when it had to be refused
// (the name is still usable for this talk), else an empty text.
QString use_from_name(const QString& name);

// The from-name of a talk that names none: the first local user, or empty.
QString default_from_name();

// The daemon's test: name equals some local user name exactly, with case.
bool is_local_user(const QString& name);

} // namespace zk

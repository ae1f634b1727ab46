// The hotlist: the remote addresses (user@host) the user talks to.
//
// Stored under "default_addrs" as every address followed by ";", "T" or
// "F" (the VIP mark) and ":". An older form with "[" after an address is
// read as well.
#pragma once

#include "config/profile_list.h"
#include "platform/process_value.h"

namespace zk {

class HotList : public ProfileList {
public:
    HotList() : ProfileList(HOTLIST_KEY) {}
    void Parse(const QString& text) override;
};

inline ProcessValue<HotList> hotlist_state;
inline HotList& hotlist = hotlist_state.value;

// The most entries add_to_hotlist lets the list grow to.
constexpr int HOTLIST_AUTO_LIMIT = 51;

// Empty when address can be stored in the hotlist, else the reason, fit
// for a message box (the stored form cannot carry ";" or "[").
QString check_hotlist_address(const QString& address, bool english = false);

// Why the list editor refuses a new address, or "" when it takes it: it
// must hold an "@", then the stored form's rules of check_hotlist_address.
QString check_editor_address(const QString& address);

// Adds a talked-to address (or moves it to the front) and saves the list;
// does nothing while the talk's host look-up is outstanding. Returns the
// reason when the address had to be refused, else an empty text.
QString add_to_hotlist(const QString& address, const QString& tty, bool lookup_outstanding);

// An address used in the open-talk dialog: remembers the terminal on its
// entry and moves it to the front. An empty terminal counts as "Any".
void use_hotlist_address(const QString& address, const QString& tty);

} // namespace zk

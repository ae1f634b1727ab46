// Loading, saving and copying of a stored user list.
#include "profile_list.h"

#include "config/settings.h"
#include "platform/profile_file.h"

#include <algorithm>
#include <utility>

namespace zk {
namespace {

// The list values are read whole (up to a sanity bound): the program's own
// saves can pass 1999 characters (the hotlist grows to 51 addresses), and a
// shorter read would drop the entries it had just saved at the next start.
constexpr int LIST_BUFFER = 1 << 20;

} // namespace

ProfileList::ProfileList(const QString& list_key) : key_(list_key) {}

ProfileList::~ProfileList() = default;

// Clears first because the parsers only append; a missing key reads as empty text and leaves the
// list empty.
void ProfileList::Load() {
    entries_.clear();
    Parse(get_profile_string(settings_section, key_, QString(), LIST_BUFFER, ini_file));
}

void ProfileList::Parse(const QString&) {}

// The inverse of the derived Parse: a hotlist gives "a@b;T:c@d;F:", another list "ann:bob:". Any
// flag but 1 is written as F, and terminal names are left out.
QString ProfileList::stored_text() const {
    QString text;
    const bool flags = is_hotlist();
    for (const auto& entry : entries_) {
        text += entry->name;
        if (flags)
            text += entry->flag == 1 ? QStringLiteral(";T") : QStringLiteral(";F");
        text += QLatin1Char(':');
    }
    return text;
}

bool ProfileList::Save() const {
    bool written = write_setting(key_, stored_text());
    if (is_hotlist()) {
        // The write stands left of && so it runs even after an earlier failure; the result is true
        // only if every write succeeded.
        written = write_setting(SettingKey::UpdateHotlist) && written;
        written = write_setting(SettingKey::AutoHotlist) && written;
    } else if (key_ == LOCAL_USERS_KEY) {
        written = write_setting(SettingKey::UpdateLocals) && written;
        written = write_setting(SettingKey::AutoLocals) && written;
    }
    return written;
}

void ProfileList::CopyFrom(const ProfileList& other) {
    // Without this test, clearing the entries would also empty the source.
    if (&other == this)
        return;
    entries_.clear();
    // Each entry is cloned, so later edits to one list don't reach the other.
    for (const auto& entry : other.entries_)
        entries_.push_back(std::make_unique<ListEntry>(*entry));
    // The key comes along, so a later Save writes under the other list's key.
    key_ = other.key_;
}

// An index out of range is clamped: 9 in a list of three appends, -1 puts the entry first.
ListEntry& ProfileList::insert(int index, std::unique_ptr<ListEntry> entry) {
    const auto position = static_cast<std::ptrdiff_t>(std::clamp(index, 0, count()));
    return **entries_.insert(entries_.begin() + position, std::move(entry));
}

ListEntry& ProfileList::append(std::unique_ptr<ListEntry> entry) {
    entries_.push_back(std::move(entry));
    return *entries_.back();
}

// Unlike insert, does not clamp: index must name an existing entry.
void ProfileList::remove(int index) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Ownership passes to the caller. The pointer is moved out before the erase, which would otherwise
// destroy the entry. The index must exist.
std::unique_ptr<ListEntry> ProfileList::take(int index) {
    auto position = entries_.begin() + static_cast<std::ptrdiff_t>(index);
    std::unique_ptr<ListEntry> entry = std::move(*position);
    entries_.erase(position);
    return entry;
}

void ProfileList::swap_entries(int a, int b) {
    std::swap(entries_.at(static_cast<std::size_t>(a)), entries_.at(static_cast<std::size_t>(b)));
}

// Index 2 of {a, b, c} gives {c, a, b}. Index 0 and the -1 of a failed find change nothing.
void ProfileList::move_to_front(int index) {
    if (index > 0)
        insert(0, take(index));
}

int ProfileList::find(const QString& name) const {
    for (int i = 0; i < count(); ++i)
        if (at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace zk

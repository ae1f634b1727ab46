// An ordered, owning list of entries stored under one settings key.
//
// The two kinds (local user names under "usernames", the hotlist under
// "default_addrs") differ only in how they parse the stored text; the key
// decides how the list is saved, so a copy taken with CopyFrom saves the
// same way as its original.
#pragma once

#include "config/list_entry.h"

#include <QString>
#include <memory>
#include <vector>

namespace zk {

inline const QString LOCAL_USERS_KEY = QStringLiteral("usernames");
inline const QString HOTLIST_KEY = QStringLiteral("default_addrs");

class ProfileList {
public:
    explicit ProfileList(const QString& list_key = QString());
    virtual ~ProfileList();
    ProfileList(const ProfileList&) = delete;
    ProfileList& operator=(const ProfileList&) = delete;

    // Deletes every entry and parses the stored value of key.
    void Load();
    // Appends the entries the stored text holds; the base list parses nothing.
    virtual void Parse(const QString& text);
    // Writes the list and this kind's "move to top" and "auto-add" keys;
    // false when a write failed.
    bool Save() const;
    // Replaces the entries by copies of other's and takes over its key.
    void CopyFrom(const ProfileList& other);

    // The stored form of the entries, as Save writes it.
    QString stored_text() const;
    bool is_hotlist() const { return key_ == HOTLIST_KEY; }
    const QString& key() const { return key_; }

    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    ListEntry& at(int index) { return *entries_.at(static_cast<std::size_t>(index)); }
    const ListEntry& at(int index) const { return *entries_.at(static_cast<std::size_t>(index)); }
    // Inserts at index (clamped to the list); returns the entry.
    ListEntry& insert(int index, std::unique_ptr<ListEntry> entry);
    ListEntry& append(std::unique_ptr<ListEntry> entry);
    // Deletes the entry at index.
    void remove(int index);
    // Takes the entry at index out of the list without deleting it.
    std::unique_ptr<ListEntry> take(int index);
    void swap_entries(int a, int b);
    void move_to_front(int index);
    void clear() { entries_.clear(); }
    // The index of the first entry whose name equals name ignoring case, or -1.
    int find(const QString& name) const;

private:
    QString key_;
    std::vector<std::unique_ptr<ListEntry>> entries_;
};

} // namespace zk

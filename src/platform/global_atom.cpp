// The atom table of this process: atoms from 0xC000 upward, one per distinct
// text (letter case ignored, as atom tables do), each counted by its adds and
// removed by the matching number of deletes. Freed numbers are used again.
#include "global_atom.h"

#include <map>
#include <mutex>

namespace zk {
namespace {

constexpr ATOM first_atom = 0xC000;
constexpr ATOM last_atom = 0xFFFF;
constexpr qsizetype longest_text = 255;

struct Entry {
    QString text;
    int uses = 0;
};

struct Table {
    std::mutex lock;
    std::map<ATOM, Entry> entries;
};

Table& table() {
    static Table instance;
    return instance;
}

} // namespace

ATOM global_add_atom(const QString& text) {
    if (text.isEmpty() || text.size() > longest_text)
        return 0;
    Table& t = table();
    const std::lock_guard<std::mutex> guard(t.lock);
    for (auto& [atom, entry] : t.entries) {
        if (entry.text.compare(text, Qt::CaseInsensitive) == 0) {
            ++entry.uses;
            return atom;
        }
    }
    // The lowest free number; the map is ordered, so the first gap is it.
    unsigned candidate = first_atom;
    for (const auto& [atom, entry] : t.entries) {
        if (atom != candidate)
            break;
        ++candidate;
    }
    if (candidate > last_atom)
        return 0;
    const ATOM atom = static_cast<ATOM>(candidate);
    t.entries.emplace(atom, Entry{text, 1});
    return atom;
}

bool global_get_atom_name(ATOM atom, QString& text, int buffer_size) {
    if (buffer_size <= 0)
        return false;
    Table& t = table();
    const std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(atom);
    if (it == t.entries.end())
        return false;
    text = it->second.text.left(buffer_size - 1);
    return true;
}

void global_delete_atom(ATOM atom) {
    Table& t = table();
    const std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(atom);
    if (it != t.entries.end() && --it->second.uses <= 0)
        t.entries.erase(it);
}

} // namespace zk

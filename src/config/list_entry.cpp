// Terminal-name bookkeeping of a list entry.
#include "list_entry.h"

namespace zk {

ListEntry::ListEntry(const QString& entry_name, int entry_flag)
    : name(entry_name), flag(entry_flag) {}

void ListEntry::PromoteTty(const QString& tty) {
    for (qsizetype i = 0; i < ttys.size(); ++i) {
        if (ttys.at(i).compare(tty, Qt::CaseInsensitive) == 0) {
            ttys.removeAt(i);
            break;
        }
    }
    ttys.prepend(tty);
}

} // namespace zk

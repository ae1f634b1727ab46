// Parsing of the stored hotlist and the rules that add and use addresses.
#include "hot_list.h"

#include "config/settings.h"
#include "platform/log.h"

#include <QCoreApplication>
#include <algorithm>

namespace zk {
namespace {

// Either character ends an address in Parse, which is why check_hotlist_address refuses both.
bool is_separator(QChar c) { return c == QLatin1Char(';') || c == QLatin1Char('['); }


} // namespace

// Appends to whatever the list holds; Load clears it first. For "a@b;T:c@d;F:" the first scan
// stops at index 3, reads T as flag 1 and jumps to index 6, where the next address starts.
void HotList::Parse(const QString& text) {
    const qsizetype length = text.size();
    qsizetype pos = 0;
    while (pos < length) {
        const qsizetype start = pos;
        while (pos < length && !is_separator(text.at(pos)))
            ++pos;
        if (pos >= length)
            break; // an address without its ";" is dropped
        const QString address = text.mid(start, pos - start);
        int flag = 0;
        // A letter other than "T", a ";" at the very end of the text, or the "[" form gives flag
        // 0.
        if (text.at(pos) == QLatin1Char(';'))
            flag = pos + 1 < length && text.at(pos + 1) == QLatin1Char('T') ? 1 : 0;
        // ";", flag letter and ":"; or "[" and the two characters after it.
        pos = std::min(pos + 3, length);
        append(std::make_unique<ListEntry>(address, flag));
    }
}

QString check_hotlist_address(const QString& address, bool english) {
    return check_entry_text(address, QLatin1Char(';'), QLatin1Char('['),
                            english ? QStringLiteral("An address")
                                    : QCoreApplication::translate("ListEntry", "An address"),
                            english);
}

QString check_editor_address(const QString& address) {
    if (!address.contains(QLatin1Char('@')))
        return QCoreApplication::translate("ListEntry",
                                           "Address must be in the format \"user@hostname\".");
    return check_hotlist_address(address);
}

QString add_to_hotlist(const QString& address, const QString& tty, bool lookup_outstanding) {
    if (lookup_outstanding)
        return QString();
    const int index = hotlist.find(address);
    if (index >= 0) {
        if (!settings.update_hotlist)
            return QString();
        hotlist.move_to_front(index);
    } else {
        const QString problem = check_hotlist_address(address);
        if (!problem.isEmpty()) {
            log_message(LOG_WARNINGS, "Not adding \"%s\" to the hotlist: %s",
                        address.toUtf8().constData(),
                        check_hotlist_address(address, true).toUtf8().constData());
            return problem;
        }
        auto entry = std::make_unique<ListEntry>(address);
        if (hotlist.count() > HOTLIST_AUTO_LIMIT - 1)
            hotlist.remove(HOTLIST_AUTO_LIMIT - 1);
        entry->PromoteTty(tty);
        if (settings.update_hotlist)
            hotlist.insert(0, std::move(entry));
        else
            hotlist.append(std::move(entry));
    }
    hotlist.Save();
    return QString();
}

void use_hotlist_address(const QString& address, const QString& tty) {
    const int index = hotlist.find(address);
    if (index < 0)
        return;
    // Done before the move, after which index would name another entry. Terminal names are not
    // part of the stored text, so this lasts only in memory.
    hotlist.at(index).PromoteTty(tty.isEmpty() ? QStringLiteral("Any") : tty);
    if (settings.update_hotlist) {
        hotlist.move_to_front(index);
        hotlist.Save();
    }
}

} // namespace zk

// Terminal-name bookkeeping of a list entry.
#include "list_entry.h"

#include <QCoreApplication>

namespace zk {

ListEntry::ListEntry(const QString& entry_name, int entry_flag)
    : name(entry_name), flag(entry_flag) {}

// Promoting "TTY1" in {"Any", "tty1"} gives {"TTY1", "Any"}. The loop stops at the first match, so
// the removal cannot upset its index.
void ListEntry::PromoteTty(const QString& tty) {
    for (qsizetype i = 0; i < ttys.size(); ++i) {
        if (ttys.at(i).compare(tty, Qt::CaseInsensitive) == 0) {
            ttys.removeAt(i);
            break;
        }
    }
    ttys.prepend(tty);
}

QString check_entry_text(const QString& text, QChar separator, QChar other_separator,
                         const QString& what, bool english) {
    const auto say = [english](const char* message) {
        return english ? QString::fromLatin1(message)
                       : QCoreApplication::translate("ListEntry", message);
    };
    if (text.contains(separator) || text.contains(other_separator))
        return say(QT_TRANSLATE_NOOP("ListEntry", "%1 cannot contain '%2' or '%3'."))
            .arg(what, separator, other_separator);
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return say(QT_TRANSLATE_NOOP("ListEntry", "%1 cannot contain control characters."))
                .arg(what);
    if (!text.isEmpty() && text.at(0).isSpace())
        return say(QT_TRANSLATE_NOOP("ListEntry", "%1 cannot begin with a blank.")).arg(what);
    return QString();
}

} // namespace zk

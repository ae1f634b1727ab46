// One entry of a user list: a local user name or a hotlist address, its
// flag, and the terminal names used with it, most recent first.
#pragma once

#include <QString>
#include <QStringList>

namespace zk {

// Why text cannot be stored as a list entry, or "" when it can: the stored
// form has no escapes, so a separator, a control character or a leading
// blank would come back split or cut at the next start. what names the
// entry for the message ("A local user name"). The message is in the
// user's language, or in English (for the log) when english is set.
QString check_entry_text(const QString& text, QChar separator, QChar other_separator,
                         const QString& what, bool english = false);

class ListEntry {
public:
    ListEntry() = default;
    explicit ListEntry(const QString& entry_name, int entry_flag = 0);

    // Puts a terminal name at the front, dropping an earlier use of it in
    // any letter case; the argument's case is kept.
    void PromoteTty(const QString& tty);

    QString name;
    // Hotlist: the "VIP" mark, stored as T/F. Local users: set on the
    // first name when loaded (the default name), never stored.
    int flag = 0;
    QStringList ttys{QStringLiteral("Any")};
};

} // namespace zk

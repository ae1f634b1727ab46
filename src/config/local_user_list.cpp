// Parsing of the stored local user names and the rules that use them.
#include "local_user_list.h"

#include "config/settings.h"
#include "platform/log.h"

#include <QCoreApplication>
#include <algorithm>

namespace zk {
namespace {

// Splits the stored text of local user names into list entries, checks names against that form,
// and looks up or adds them at run time. Parse fills a list from text, while the free functions
// work on the shared local_users and on the settings flags. The order of the list carries meaning:
// entry 0 is what default_from_name hands out, so moving or inserting at the front changes the
// default. use_from_name saves after each change it makes.
bool is_separator(QChar c) { return c == QLatin1Char(':') || c == QLatin1Char(';'); }


} // namespace

// Entries are added to those already in the list; nothing is cleared first. "ann;x:bob:" gives
// "ann" with 1 and "bob" with 0: after "ann" the ";x" is skipped, then the ":".
void LocalUserList::Parse(const QString& text) {
    const qsizetype length = text.size();
    qsizetype pos = 0;
    bool first = true;
    while (pos < length) {
        const qsizetype start = pos;
        while (pos < length && !is_separator(text.at(pos)))
            ++pos;
        const QString name = text.mid(start, pos - start);
        // An old form had a flag letter after ";": skip both.
        if (pos < length && text.at(pos) == QLatin1Char(';'))
            pos = std::min(pos + 2, length);
        if (pos < length)
            ++pos; // the ":" that ends the name
        append(std::make_unique<ListEntry>(name, first ? 1 : 0));
        first = false;
    }
}

QString check_local_user_name(const QString& name) {
    return check_entry_text(name, QLatin1Char(':'), QLatin1Char(';'),
                            QCoreApplication::translate("ListEntry", "A local user name"));
}

QString check_editor_local_name(const QString& name) {
    if (name.contains(QLatin1Char('@')) || name.contains(QLatin1Char(' ')))
        return QCoreApplication::translate("ListEntry", "Names must not contain '@' or spaces.");
    return check_local_user_name(name);
}

QString use_from_name(const QString& name) {
    const int index = local_users.find(name);
    if (index >= 0) {
        // With update_locals off, a known name leaves both the order and the stored text alone.
        if (settings.update_locals) {
            local_users.move_to_front(index);
            local_users.Save();
        }
        return QString();
    }
    if (!settings.auto_locals)
        return QString();
    const QString problem = check_local_user_name(name);
    if (!problem.isEmpty()) {
        log_message(LOG_WARNINGS, "Not adding local user name \"%s\": %s", name.toUtf8().constData(),
                    problem.toUtf8().constData());
        return problem;
    }
    auto entry = std::make_unique<ListEntry>(name);
    // At the front the new name becomes the default at once; appended, it does so only in an empty
    // list.
    if (settings.update_locals)
        local_users.insert(0, std::move(entry));
    else
        local_users.append(std::move(entry));
    local_users.Save();
    return QString();
}

QString default_from_name() { return local_users.empty() ? QString() : local_users.at(0).name; }

bool is_local_user(const QString& name) {
    for (int i = 0; i < local_users.count(); ++i)
        if (local_users.at(i).name == name)
            return true;
    return false;
}

} // namespace zk

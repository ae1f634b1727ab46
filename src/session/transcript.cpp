// Writing a conversation down.
#include "transcript.h"

#include "platform/printable_text.h"
#include "platform/regular_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <utility>

namespace zk {
namespace {

// A pane's text, ending with one line break unless it is empty.
QString pane_block(const QString& text) {
    // Empty text stays empty, "hi" gains a break and "hi\n" is kept, so whatever text() adds next
    // starts on a line of its own.
    if (text.isEmpty() || text.endsWith(u'\n'))
        return text;
    return text + u'\n';
}

QDateTime local_time(std::time_t when) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(when));
}

} // namespace

Transcript::Transcript(QString local_party, QString remote_party, std::time_t started)
    : local_party_(std::move(local_party)), remote_party_(std::move(remote_party)),
      started_(started) {}

// Builds the whole file in memory. The privacy line appears only if set_privacy() was given one,
// and the member names are escaped here, not when they are stored.
QString Transcript::text(const QString& mine, const QString& theirs) const {
    const QString local_party = printable_text(local_party_);
    const QString remote_party = printable_text(remote_party_);
    // The reader's own form of a date and time; the file name keeps ISO order.
    const QString stamp = QLocale().toString(local_time(started_), QLocale::LongFormat);
    QString out;
    // The heading is for the reader, in the reader's language.
    out += QCoreApplication::translate("Transcript", "Zandrik conversation") + u'\n';
    out += QCoreApplication::translate("Transcript", "Started: %1").arg(stamp) + u'\n';
    // Both names go into one arg() call: chained calls would take a "%2" inside the first name for
    // the placeholder of the second.
    out += QCoreApplication::translate("Transcript", "Between: %1 (here) and %2")
               .arg(local_party, remote_party) +
           u'\n';
    if (!privacy_.isEmpty())
        out +=
            QCoreApplication::translate("Transcript", "Privacy: %1").arg(printable_text(privacy_)) +
            u'\n';
    out += u'\n';
    out += QCoreApplication::translate("Transcript", "=== %1 (here) ===").arg(local_party) + u'\n';
    out += pane_block(mine);
    out += u'\n';
    out += QStringLiteral("=== ") + remote_party + QStringLiteral(" ===\n");
    out += pane_block(theirs);
    return out;
}

QString Transcript::suggested_file_name() const {
    QString party;
    // Works on UTF-16 units of the raw name: "kim@orbit:1" gives "kim@orbit_1", and a character
    // outside the basic plane gives two "_", one for each surrogate.
    for (const QChar c : remote_party_) {
        const bool keeps = c.isLetterOrNumber() || c == u'@' || c == u'.' || c == u'-' || c == u'_';
        party += keeps ? c : QChar(u'_');
    }
    if (party.startsWith(u'.'))
        party[0] = u'_';
    // No surrogates are left by now, so the cut cannot split a pair.
    party.truncate(80);
    // Replacing keeps the length, so only an empty remote party gets here.
    if (party.isEmpty())
        party = QStringLiteral("party");
    // The date is the local day the talk started, not the day it is saved.
    return QStringLiteral("talk-") + party + u'-' +
           local_time(started_).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

bool Transcript::save(const QString& path, const QString& mine, const QString& theirs,
                      QString& error) const {
    return write_whole_file(path, text(mine, theirs).toUtf8(), &error);
}

} // namespace zk

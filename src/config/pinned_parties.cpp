// The pinned parties' file:
//
//   zandrik-pins 1
//   party USER FINGERPRINT FIRST-SEEN verified|unverified NAMES ADDRESSES
//
// USER percent-encoded; FINGERPRINT 64 hex digits; FIRST-SEEN in ISO 8601,
// UTC; NAMES and ADDRESSES comma-separated, "-" for none. Lines starting
// with "#" and empty lines are skipped.
#include "pinned_parties.h"

#include "config/private_file.h"
#include "platform/profile_file.h"

#include <QSet>
#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <utility>

namespace zk {
namespace {

// Keeps a list of users with their key fingerprints, matches a party against it, and stores it as
// text that is checked field by field when read back. Names and addresses go through host_name_key
// and address_key before they are stored or compared, so both sides of a match have one spelling.
// load must run before any change, since a change writes the whole list over the file, and load
// also sets refused_, which blocks writing. Changes by party edit the list and then save it;
// changes by index go through commit, which writes first. error_ is not cleared on success, so it
// has meaning only after a false result.
const QByteArray VERSION_LINE = "zandrik-pins 1";
const QByteArray VERSION_WORD = "zandrik-pins";
constexpr int FINGERPRINT_BYTES = 32;

// The items are keys and so plain ASCII without commas or spaces: Latin-1 loses nothing, and the
// result stays one field of the line.
QByteArray join_or_dash(const QStringList& items) {
    if (items.isEmpty())
        return "-";
    return items.join(QLatin1Char(',')).toLatin1();
}

// The limit counts UTF-8 bytes, not characters: 40 letters "é" make 80 bytes and are refused at a
// limit of 64.
bool valid_user(const QString& user) {
    const QByteArray bytes = user.toUtf8();
    if (bytes.isEmpty() || bytes.size() > PinnedParties::MAX_USER_BYTES)
        return false;
    for (const QChar c : user)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

// Adds the keys of items to into, without repeats, up to limit.
void merge(QStringList& into, const QStringList& items, QString (*key)(const QString&), int limit) {
    // Once the list is full, the keys it has stay and new ones are dropped. Items that have no key
    // are skipped.
    for (const QString& item : items) {
        const QString k = key(item);
        if (!k.isEmpty() && !into.contains(k) && into.size() < limit)
            into.append(k);
    }
}

// Only items are converted; pinned must hold keys already. The empty key means "not a name or
// address" and must not count as a match.
bool intersects(const QStringList& pinned, const QStringList& items, QString (*key)(const QString&)) {
    for (const QString& item : items) {
        const QString k = key(item);
        if (!k.isEmpty() && pinned.contains(k))
            return true;
    }
    return false;
}

// The list field of a line: keys of the items, or why it is malformed.
bool parse_list(const QByteArray& field, QString (*key)(const QString&), int limit,
                QStringList& out, QString& why, const char* one, const char* many) {
    out.clear();
    // "-" is the one spelling of an empty list: an empty field splits into one empty item and is
    // refused below.
    if (field == "-")
        return true;
    const QList<QByteArray> items = field.split(',');
    if (items.size() > limit) {
        why = QStringLiteral("more than %1 %2").arg(limit).arg(QLatin1String(many));
        return false;
    }
    for (const QByteArray& item : items) {
        const QString k = key(QString::fromLatin1(item));
        // An item must already be in key form: "Example.org" is refused because its key is
        // "example.org". The check for repeated parties in parse relies on this.
        if (k.isEmpty() || k != QString::fromLatin1(item)) {
            why = QStringLiteral("a malformed %1").arg(QLatin1String(one));
            return false;
        }
        if (!out.contains(k))
            out.append(k);
    }
    return true;
}

// One party line (after "party "), or why it is malformed.
bool parse_party(const QByteArray& line, PinnedParty& pin, QString& why) {
    // The line still has its first word, so "party" is fields[0] and six values follow. A doubled
    // space yields an extra empty field and fails the count.
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 7 || fields[0] != "party") {
        why = QStringLiteral("not a party line");
        return false;
    }
    pin.user = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[1]));
    // Decoding accepts several spellings of one name, so the name is encoded again and must give
    // the same bytes: "a%2Db" decodes to "a-b", which encodes as "a-b", and is refused.
    if (!valid_user(pin.user) || pin.user.toUtf8().toPercentEncoding() != fields[1]) {
        why = QStringLiteral("a malformed user name");
        return false;
    }
    const QByteArray& hex = fields[2];
    pin.fingerprint = QByteArray::fromHex(hex);
    // fromHex skips characters that are not hex digits. With one such character among 64, the 63
    // digits left still decode to 32 bytes, and only the comparison with toHex shows it.
    // Upper-case digits are accepted.
    if (hex.size() != 2 * FINGERPRINT_BYTES || pin.fingerprint.size() != FINGERPRINT_BYTES ||
        pin.fingerprint.toHex() != hex.toLower()) {
        why = QStringLiteral("a malformed fingerprint");
        return false;
    }
    pin.first_seen = QDateTime::fromString(QString::fromLatin1(fields[3]), Qt::ISODate);
    // ISO dates without a zone or with an offset would parse too; the final "Z" is required so
    // that the text can only mean UTC.
    if (!pin.first_seen.isValid() || !fields[3].endsWith('Z')) {
        why = QStringLiteral("a malformed time");
        return false;
    }
    pin.first_seen = pin.first_seen.toUTC();
    if (fields[4] == "verified")
        pin.verified = true;
    else if (fields[4] == "unverified")
        pin.verified = false;
    else {
        why = QStringLiteral("neither verified nor unverified");
        return false;
    }
    if (!parse_list(fields[5], PinnedParties::host_name_key, PinnedParties::MAX_NAMES, pin.names,
                    why, "host name", "host names") ||
        !parse_list(fields[6], PinnedParties::address_key, PinnedParties::MAX_ADDRESSES,
                    pin.addresses, why, "address", "addresses"))
        return false;
    // find needs a shared name or address, so a pin with neither could not be matched again.
    if (pin.names.isEmpty() && pin.addresses.isEmpty()) {
        why = QStringLiteral("no host name and no address");
        return false;
    }
    return true;
}

} // namespace

PinnedParties::PinnedParties(QString path) : path_(std::move(path)) {}

QString PinnedParties::default_path() {
    return profile_directory() + QStringLiteral("/pinned_parties");
}

// " Example.ORG. " becomes "example.org". Only one final dot is dropped, and a name with any
// character outside a-z, 0-9, "-", "." and "_" has no key, so letters beyond ASCII are refused
// rather than converted.
QString PinnedParties::host_name_key(const QString& name) {
    QString key = name.trimmed().toLower();
    if (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    if (key.isEmpty() || key.size() > MAX_HOST_NAME)
        return QString();
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' ||
                        u == u'.' || u == u'_';
        if (!ok)
            return QString();
    }
    return key;
}

// Parsing to binary and writing it back gives each address one spelling: "2001:DB8:0:0:0:0:0:1"
// becomes "2001:db8::1". An IPv4 address and its IPv6-mapped form keep different keys.
QString PinnedParties::address_key(const QString& address) {
    const QByteArray text = address.trimmed().toLatin1();
    if (text.isEmpty() || text.size() > INET6_ADDRSTRLEN)
        return QString();
    char written[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        ::inet_ntop(AF_INET, &v4, written, sizeof written);
    else if (::inet_pton(AF_INET6, text.constData(), &v6) == 1)
        ::inet_ntop(AF_INET6, &v6, written, sizeof written);
    else
        return QString();
    return QString::fromLatin1(written);
}

QByteArray PinnedParties::serialize(const QList<PinnedParty>& pins) {
    QByteArray text = "# Zandrik: the keys of the parties you talked to encrypted.\n" +
                      VERSION_LINE + '\n';
    for (const PinnedParty& pin : pins) {
        // The order of the fields here must match the indexes in parse_party, and a new field
        // would also change the count of seven it expects.
        text += "party " + pin.user.toUtf8().toPercentEncoding() + ' ' + pin.fingerprint.toHex() +
                ' ' + pin.first_seen.toUTC().toString(Qt::ISODate).toLatin1() + ' ' +
                (pin.verified ? "verified" : "unverified") + ' ' + join_or_dash(pin.names) + ' ' +
                join_or_dash(pin.addresses) + '\n';
    }
    return text;
}

QList<PinnedParty> PinnedParties::parse(const QByteArray& text, PinsLoad& report) {
    QList<PinnedParty> pins;
    report.status = PinsLoad::Loaded;
    report.rejected.clear();
    bool versioned = false;
    int number = 0;
    QSet<QString> seen; // user and host of every party so far
    for (const QByteArray& raw : text.split('\n')) {
        // Blank and comment lines count too, so the number in a report is the one a text editor
        // shows.
        ++number;
        QByteArray line = raw;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        auto reject = [&](const QString& why) {
            report.rejected.append(QStringLiteral("line %1: %2").arg(number).arg(why));
        };
        // The first line that is neither blank nor a comment must be the version line. Anything
        // else refuses the whole file, where later errors cost only their own line.
        if (!versioned) {
            if (line == VERSION_LINE) {
                versioned = true;
                continue;
            }
            report.status = PinsLoad::Refused;
            report.problem = line.startsWith(VERSION_WORD + ' ')
                                 ? QStringLiteral("it was written by a newer Zandrik")
                                 : QStringLiteral("it is not a file of pinned parties");
            return {};
        }
        if (line.size() > MAX_LINE_BYTES) {
            reject(QStringLiteral("longer than %1 bytes").arg(MAX_LINE_BYTES));
            continue;
        }
        if (pins.size() >= MAX_PARTIES) {
            reject(QStringLiteral("more than %1 parties").arg(MAX_PARTIES));
            continue;
        }
        PinnedParty pin;
        QString why;
        if (!parse_party(line, pin, why)) {
            reject(why);
            continue;
        }
        // The line's names and addresses are in their compared form already.
        QStringList hosts;
        // A line end joins user and host because neither can contain one, so two different pairs
        // cannot give the same text.
        for (const QStringList* list : {&pin.names, &pin.addresses})
            for (const QString& host : *list)
                hosts.append(pin.user + QLatin1Char('\n') + host);
        if (std::any_of(hosts.cbegin(), hosts.cend(),
                        [&seen](const QString& host) { return seen.contains(host); })) {
            reject(QStringLiteral("the same party as an earlier line"));
            continue;
        }
        for (const QString& host : hosts)
            seen.insert(host);
        pins.append(pin);
    }
    // Reached without a version line when the text has only blank lines and comments. A blank file
    // counts as loaded with no pins; one with comments alone is refused.
    if (!versioned && report.status != PinsLoad::Refused && !text.trimmed().isEmpty()) {
        report.status = PinsLoad::Refused;
        report.problem = QStringLiteral("it is not a file of pinned parties");
        return {};
    }
    return pins;
}

PinsLoad PinnedParties::load() {
    pins_.clear();
    refused_ = false;
    PinsLoad report;
    QByteArray text;
    QString why;
    // Not secret, but nobody else may change it.
    switch (read_private_file(path_, MAX_FILE_BYTES, 022, text, &why)) {
    case PrivateRead::Done:
        pins_ = parse(text, report);
        break;
    // refused_ stays false here, so the first change can create the file.
    case PrivateRead::Missing:
        report.status = PinsLoad::Missing;
        return report;
    case PrivateRead::Link:
        report.problem = QStringLiteral("it is a link to another place");
        break;
    case PrivateRead::NotRegular:
        report.problem = QStringLiteral("it is not an ordinary file");
        break;
    case PrivateRead::NotOwned:
        report.problem = QStringLiteral("it belongs to another user");
        break;
    case PrivateRead::OpenToOthers:
        report.problem = QStringLiteral("other users can change it");
        break;
    case PrivateRead::TooLarge:
        report.problem = QStringLiteral("it is larger than %1 bytes").arg(MAX_FILE_BYTES);
        break;
    case PrivateRead::Failed:
        report.problem = QStringLiteral("it cannot be read (%1)").arg(why);
        break;
    }
    // A non-empty problem is the sign of refusal, whether it came from reading the file or from
    // parse. Rejected lines alone do not set it, so such a file stays writable, and the next write
    // leaves those lines out.
    if (!report.problem.isEmpty()) {
        report.status = PinsLoad::Refused;
        // Both texts go into one arg call, so a "%2" inside the path is not taken for a
        // placeholder.
        report.problem = QStringLiteral("The pinned parties file %1 was not used: %2. Zandrik "
                                        "leaves it as it is and keeps no new pins meanwhile.")
                             .arg(path_, report.problem);
        refused_ = true;
    }
    return report;
}

qsizetype PinnedParties::find(const PartyAddress& party) const {
    for (qsizetype i = 0; i < pins_.size(); ++i) {
        const PinnedParty& pin = pins_[i];
        // The user name must match exactly, with case, and one shared name or address then
        // suffices. The first match in list order is returned.
        if (pin.user == party.user && (intersects(pin.names, party.names, host_name_key) ||
                                       intersects(pin.addresses, party.addresses, address_key)))
            return i;
    }
    return -1;
}

PinCheck PinnedParties::check(const PartyAddress& party, const QByteArray& fingerprint) const {
    const qsizetype at = find(party);
    if (at < 0)
        return PinCheck::New;
    return pins_[at].fingerprint == fingerprint ? PinCheck::Same : PinCheck::Changed;
}

// Changes only the pin it is given; the caller has to save.
void PinnedParties::learn(PinnedParty& pin, const PartyAddress& party) const {
    merge(pin.names, party.names, host_name_key, MAX_NAMES);
    merge(pin.addresses, party.addresses, address_key, MAX_ADDRESSES);
}

bool PinnedParties::pin_first_key(const PartyAddress& party, const QByteArray& fingerprint,
                                  const QDateTime& now) {
    if (fingerprint.size() != FINGERPRINT_BYTES || !valid_user(party.user)) {
        error_ = QStringLiteral("not a party and key that can be pinned");
        return false;
    }
    const qsizetype at = find(party);
    if (at >= 0) {
        // A different key is never replaced here; that takes trust_new_key.
        if (pins_[at].fingerprint != fingerprint) {
            error_ = QStringLiteral("%1 is pinned with another key").arg(pins_[at].label());
            return false;
        }
        learn(pins_[at], party);
        return save();
    }
    PinnedParty pin;
    pin.user = party.user;
    learn(pin, party);
    // learn drops whatever has no key, so this can be true even when the party came with names or
    // addresses.
    if (pin.names.isEmpty() && pin.addresses.isEmpty()) {
        error_ = QStringLiteral("the party has no host name or address to pin");
        return false;
    }
    if (pins_.size() >= MAX_PARTIES) {
        error_ = QStringLiteral("already %1 parties are pinned").arg(MAX_PARTIES);
        return false;
    }
    pin.fingerprint = fingerprint;
    pin.first_seen = now.toUTC();
    // The pin joins the list before the write, so it remains in memory when save returns false.
    pins_.append(pin);
    return save();
}

bool PinnedParties::trust_new_key(const PartyAddress& party, const QByteArray& fingerprint,
                                  const QDateTime& now) {
    const qsizetype at = find(party);
    if (at < 0)
        return pin_first_key(party, fingerprint, now);
    if (fingerprint.size() != FINGERPRINT_BYTES) {
        error_ = QStringLiteral("not a key that can be pinned");
        return false;
    }
    PinnedParty& pin = pins_[at];
    // Trusting the key that is already pinned keeps its first-seen time and its verified mark. A
    // new key loses the mark, which belonged to the old one.
    if (pin.fingerprint != fingerprint) {
        pin.fingerprint = fingerprint;
        pin.first_seen = now.toUTC();
        pin.verified = false;
    }
    learn(pin, party);
    return save();
}

bool PinnedParties::mark_verified(const PartyAddress& party, const QByteArray& fingerprint) {
    const qsizetype at = find(party);
    // The fingerprint is compared again so that the mark goes only to the key that was checked,
    // not to one pinned since.
    if (at < 0 || pins_[at].fingerprint != fingerprint) {
        error_ = QStringLiteral("that key is not the one pinned for the party");
        return false;
    }
    pins_[at].verified = true;
    learn(pins_[at], party);
    return save();
}

// The index is a position in list(). Removing an entry moves the later ones down by one, so
// indexes taken before a successful call no longer fit.
bool PinnedParties::forget(qsizetype index) {
    if (index < 0 || index >= pins_.size()) {
        error_ = QStringLiteral("no such pinned party");
        return false;
    }
    QList<PinnedParty> next = pins_;
    next.removeAt(index);
    return commit(std::move(next));
}

bool PinnedParties::set_verified(qsizetype index, bool verified) {
    if (index < 0 || index >= pins_.size()) {
        error_ = QStringLiteral("no such pinned party");
        return false;
    }
    QList<PinnedParty> next = pins_;
    next[index].verified = verified;
    return commit(std::move(next));
}

// Takes its own copy of the list, so a failed write leaves pins_ as it was.
bool PinnedParties::commit(QList<PinnedParty> next) {
    if (!write(next))
        return false;
    pins_ = std::move(next);
    return true;
}

bool PinnedParties::save() { return write(pins_); }

bool PinnedParties::write(const QList<PinnedParty>& pins) {
    // Keeps a refused file from being replaced by the empty list load left behind. Only another
    // load can lift the block.
    if (refused_) {
        error_ = QStringLiteral("the pinned parties file %1 is left as it is").arg(path_);
        return false;
    }
    QString why;
    if (write_private_file(path_, serialize(pins), true, &why) == PrivateWrite::Done)
        return true;
    error_ = QStringLiteral("the pinned parties file %1 could not be written (%2)").arg(path_, why);
    return false;
}

} // namespace zk

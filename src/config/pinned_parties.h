// The parties whose keys we have seen, in a file of their own beside the
// identity key: trust on first use, per party. Every change is written
// through at once.
//
// The file is plain text: a version line, then one party a line. It is
// read as hostile: bounded in size, lines and fields; a malformed line is
// reported and skipped, never a reason to stop.
#pragma once

#include "config/pinned_party.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zk {

enum class PinCheck {
    New,     // no pin for the party
    Same,    // the pinned key
    Changed, // the party is pinned with another key
};

struct PinsLoad {
    enum Status {
        Loaded,  // read (possibly with rejected lines)
        Missing, // no file yet: no pins
        Refused, // unusable as a whole: left alone, never written over
    };
    Status status = Missing;
    QString problem;     // plain words, when Refused
    QStringList rejected; // "line N: why" for each skipped line
};

class PinnedParties {
public:
    // Bounds of the file and of each party (the README states them).
    static constexpr qint64 MAX_FILE_BYTES = 1024 * 1024;
    static constexpr int MAX_PARTIES = 1000;
    static constexpr int MAX_LINE_BYTES = 4096;
    static constexpr int MAX_USER_BYTES = 64;
    static constexpr int MAX_HOST_NAME = 253;
    static constexpr int MAX_NAMES = 8;     // host names kept per party
    static constexpr int MAX_ADDRESSES = 8; // addresses kept per party

    explicit PinnedParties(QString path = default_path());
    // "pinned_parties" in the settings file's folder.
    static QString default_path();
    const QString& path() const { return path_; }

    PinsLoad load();
    const QList<PinnedParty>& list() const { return pins_; }

    // The pin of the party reached by any of its names or addresses, -1 for none.
    qsizetype find(const PartyAddress& party) const;
    PinCheck check(const PartyAddress& party, const QByteArray& fingerprint) const;

    // Each change below is written at once; false (with error()) when it
    // could not be made or written. A found pin also learns the names and
    // addresses it was reached by now.
    // The first key of a new party, or the same key again.
    bool pin_first_key(const PartyAddress& party, const QByteArray& fingerprint,
                       const QDateTime& now);
    // The user chose to trust a changed key: it is seen first now, unverified.
    bool trust_new_key(const PartyAddress& party, const QByteArray& fingerprint,
                       const QDateTime& now);
    // The two people compared the code for this key.
    bool mark_verified(const PartyAddress& party, const QByteArray& fingerprint);
    // From the list of pinned parties: the user forgets, marks or unmarks a
    // pin. When the file cannot be written, the list stays as it was.
    bool forget(qsizetype index);
    bool set_verified(qsizetype index, bool verified);
    QString error() const { return error_; }

    // The file's text, and back (without touching the disk).
    static QByteArray serialize(const QList<PinnedParty>& pins);
    static QList<PinnedParty> parse(const QByteArray& text, PinsLoad& report);

    // A host name as pins compare it (lower case, no final dot); an address
    // in its one written form; empty when it is not one.
    static QString host_name_key(const QString& name);
    static QString address_key(const QString& address);

private:
    bool save();
    // The list becomes next only once next is on disk.
    bool commit(QList<PinnedParty> next);
    bool write(const QList<PinnedParty>& pins);
    void learn(PinnedParty& pin, const PartyAddress& party) const;
    QString path_;
    QList<PinnedParty> pins_;
    bool refused_ = false;
    QString error_;
};

} // namespace zk

// A party that once talked to us encrypted, and the key it used: the party
// is the user name with the host, the host kept by all the names and
// addresses it was reached by, so another spelling of it finds the same pin.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zk {

// How a conversation reached the other party: its user name and every name
// and address of its host known at the time.
struct PartyAddress {
    QString user;
    QStringList names;
    QStringList addresses;
};

struct PinnedParty {
    QString user;
    QStringList names;
    QStringList addresses;
    QByteArray fingerprint; // SHA-256 of the party's public key, 32 bytes
    QDateTime first_seen;   // UTC, when this key was first seen
    bool verified = false;  // the two people compared the code

    // "user@host" by the first name (or address) it was reached by.
    QString label() const {
        const QString host = !names.isEmpty() ? names.first() : addresses.value(0);
        return user + QLatin1Char('@') + host;
    }
};

} // namespace zk

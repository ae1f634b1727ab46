// What a conversation does once it knows whether it is encrypted and with
// which key: the one place that judges the peer's key against its pin.
// Pure: the caller gathers the facts, stores any pin and shows the result.
#pragma once

#include "config/pinned_party.h"

#include <QByteArray>
#include <QString>

namespace zk {

enum class PinAction {
    Run,        // encrypted with a key that is new (pin it), known or verified
    Ask,        // encrypted with another key than the pinned one: nothing is
                // shown or sent until the user chooses
    Warn,       // in clear with a party that was encrypted before
    ClearQuiet, // in clear with a party that cannot (or we chose not to)
    Fail,       // the peer offered and a handshake was due, but none completed:
                // the attempt ends, it never falls back to clear
};

enum class KeyStanding {
    None,     // not encrypted
    New,      // first seen now
    Known,    // the pinned key
    Verified, // the pinned key, compared by the two people
};

struct PinInputs {
    bool offer_here = true;      // our offer is on (setting and a usable key)
    bool mark_seen = false;      // the peer offered (its daemon's mark, or TLS first)
    bool handshake_done = false; // the handshake completed
    QByteArray peer_fingerprint; // of the key the handshake proved, when done
    const PinnedParty* pin = nullptr; // the pin found for the party, if any
};

struct PinDecision {
    PinAction action = PinAction::ClearQuiet;
    KeyStanding standing = KeyStanding::None;
    bool pin_was_verified = false; // Ask: the changed party had been verified
    QString text;                  // Warn: the warning to show; Fail: the reason;
                                   // ClearQuiet: why we cannot, when the offer is on
};

// party is the other side as the window names it ("kim@orbit").
PinDecision decide_pin(const PinInputs& in, const QString& party);

} // namespace zk

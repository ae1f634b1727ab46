// HoldNotice: our own signal inside an encrypted conversation, for the
// while one side's user decides about the other's changed key.
//
// The holding side sends HOLD right behind its edit characters and, once
// its user trusts the key, RELEASE before any text; hanging up simply
// closes. Only a TLS conversation reads for them, and only before the
// first text, so a clear stream (and so every Unix peer) is untouched.
// Both start with a NUL, which nobody types.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace zk {

class HoldNotice {
public:
    static constexpr QByteArrayView HOLD{"\0zk-hold\0", 9};
    static constexpr QByteArrayView RELEASE{"\0zk-release\0", 12};

    // The peer's bytes after its edit characters; returns what is text.
    // A notice split across reads waits for its rest.
    QByteArray take(QByteArrayView bytes);
    // The peer said it holds and has not let go yet.
    bool peer_holds() const { return phase_ == Phase::Held; }
    void reset();

private:
    enum class Phase {
        First, // nothing yet: a HOLD may come
        Held,  // a RELEASE may come
        Text,  // everything is text
    };
    Phase phase_ = Phase::First;
    QByteArray pending_;
};

} // namespace zk

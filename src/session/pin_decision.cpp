#include "pin_decision.h"

namespace zk {

PinDecision decide_pin(const PinInputs& in, const QString& party) {
    PinDecision out;
    if (in.offer_here && in.handshake_done) {
        if (in.peer_fingerprint.isEmpty()) {
            out.action = PinAction::Fail;
            out.text = QStringLiteral("%1 proved no key").arg(party);
            return out;
        }
        if (!in.pin) {
            out.action = PinAction::Run;
            out.standing = KeyStanding::New;
        } else if (in.pin->fingerprint == in.peer_fingerprint) {
            out.action = PinAction::Run;
            out.standing = in.pin->verified ? KeyStanding::Verified : KeyStanding::Known;
        } else {
            out.action = PinAction::Ask;
            out.pin_was_verified = in.pin->verified;
        }
        return out;
    }
    if (in.offer_here && in.mark_seen) {
        // A mark, then no handshake: never quietly clear instead.
        out.action = PinAction::Fail;
        out.text = QStringLiteral("%1 offered encryption, but the secure connection was not made")
                       .arg(party);
        return out;
    }
    // In clear. A pinned party that now does not offer may have had its
    // mark stripped on the way: say so. Our own offer off is our choice.
    if (in.offer_here && in.pin) {
        out.action = PinAction::Warn;
        out.text = QStringLiteral("%1 used encryption before; this conversation is not encrypted")
                       .arg(party);
        return out;
    }
    out.action = PinAction::ClearQuiet;
    return out;
}

} // namespace zk

// TalkSession: encrypted conversations. Whether an attempt offers, the
// offer listed for our daemon's IDENTIFY answer, and the pin decision once
// the stream shows what the conversation is.
#include "session/talk_session.h"

#include "session/pin_decision.h"

#include "config/settings.h"
#include "platform/log.h"
#include "protocol/private_offers.h"
#include "protocol/socket_helpers.h"
#include "session/own_identity.h"
#include "session/verification_code.h"

#include <QCoreApplication>
#include <QDateTime>

namespace zk {

// Decides whether an attempt offers encryption, lists the offer under the talk address, and judges
// the peer's key against the stored pins. The identity returned here is kept in offer_ by
// begin_attempt, where null means talking in clear. An encrypted stream is judged in secure_opened
// and a clear one in stream_connected; both fill privacy_ through decide_pin. trust_new_key and
// mark_verified later change that same decision, so they depend on one of these having run first.
const TlsIdentity* TalkSession::offering_identity() {
    if (!settings.private_conversations)
        return nullptr;
    const TlsIdentity* identity = own_identity.identity();
    // A missing identity does not stop the attempt: null is returned and the talk goes on in
    // clear. The problem is shown only when take_problem_to_show agrees.
    if (!identity && own_identity.take_problem_to_show())
        view_.show_status(tr("%1 (talking in clear)").arg(own_identity.problem()));
    return identity;
}

// Keeps at most one listing for this session. An existing entry is removed when the offer is
// withdrawn or when talk_addr_ has changed since; a new one is added only if this attempt has an
// identity. Repeating a call with the same address changes nothing, so callers need not check
// first.
void TalkSession::list_offer(bool listed) {
    if (offer_listed_ && (!listed || listed_addr_.sin_port != talk_addr_.sin_port ||
                          listed_addr_.sin_addr.s_addr != talk_addr_.sin_addr.s_addr)) {
        private_offers().remove(listed_addr_);
        offer_listed_ = false;
    }
    if (listed && offer_ && !offer_listed_) {
        // A copy is kept because talk_addr_ may differ by the time the entry is removed, and the
        // removal must name the address that was added.
        listed_addr_ = talk_addr_;
        private_offers().add(listed_addr_);
        offer_listed_ = true;
    }
}

// Gathers what a pin can be found by: the part of remote_party_ before the first '@', the host
// name, and the known addresses. The address in use comes first, followed by the name's others
// without repeats: if name_addresses_ holds the one in use and one more, the result has two
// entries.
PartyAddress TalkSession::party_address() const {
    PartyAddress party;
    party.user = remote_party_.section(QLatin1Char('@'), 0, 0);
    if (!remote_host_.isEmpty())
        party.names << remote_host_;
    if (remote_ip_ != ADDRESS_UNKNOWN)
        party.addresses << QString::fromStdString(dotted(remote_ip_));
    for (std::uint32_t address : name_addresses_) {
        const QString text = QString::fromStdString(dotted(address));
        if (!party.addresses.contains(text))
            party.addresses << text;
    }
    return party;
}

void TalkSession::stream_connected() {
    if (connection_.secure()) {
        // Judged when the handshake was through; said again over "Connected!!".
        view_.show_privacy(*privacy_, code_, true);
        return;
    }
    // In clear: quietly so with a peer that cannot, a warning for a party
    // that was encrypted before.
    PinInputs in;
    in.offer_here = offer_ != nullptr;
    in.mark_seen = false;
    // The pins are consulted only when this attempt offers encryption. Otherwise at is -1 and
    // in.pin stays unset, as it does for a party without a pin.
    PinnedParties* pins = offer_ ? &own_identity.pins() : nullptr;
    const qsizetype at = pins ? pins->find(party_address()) : -1;
    if (at >= 0)
        in.pin = &pins->list()[at];
    *privacy_ = decide_pin(in, remote_party_);
    code_.clear();
    // Offered in the settings, but our key cannot be used: that is the reason.
    if (!offer_ && settings.private_conversations && privacy_->action == PinAction::ClearQuiet)
        privacy_->text = own_identity.problem();
    if (privacy_->action == PinAction::Warn)
        log_message(LOG_EVENTS, "%s", privacy_->text.toUtf8().constData());
    view_.show_privacy(*privacy_, code_, offer_ != nullptr);
}

// Runs only for an attempt with an identity, since offer_ is dereferenced for the code. The pin is
// looked up before anything is stored, so the decision compares the peer's key with what was known
// before this conversation.
void TalkSession::secure_opened() {
    const QByteArray fingerprint = connection_.channel()->peer_fingerprint();
    PinnedParties& pins = own_identity.pins();
    const PartyAddress party = party_address();
    const qsizetype at = pins.find(party);
    PinInputs in;
    in.offer_here = true;
    in.mark_seen = true;
    in.handshake_done = true;
    in.peer_fingerprint = fingerprint;
    if (at >= 0)
        in.pin = &pins.list()[at];
    *privacy_ = decide_pin(in, remote_party_);
    code_ = zk::verification_code(offer_->fingerprint(), fingerprint);
    // The title tells the key's standing only in a session that answers a ring. Ask is tested
    // before the standing, so a changed key is named as such whatever the standing says.
    if (answers_ring_ && privacy_->action != PinAction::Fail) {
        const QString title = privacy_->action == PinAction::Ask ? tr("Talk with %1 (key changed)")
                              : privacy_->standing == KeyStanding::New
                                  ? tr("Talk with %1 (new key)")
                                  : tr("Talk with %1 (key matches)");
        view_.set_title(title.arg(remote_party_));
    }
    switch (privacy_->action) {
    case PinAction::Run:
        // Failing to store the key is only logged; the conversation goes on.
        if (!pins.pin_first_key(party, fingerprint, QDateTime::currentDateTimeUtc()))
            log_message(LOG_ALWAYS, "Could not keep the key of %s: %s",
                        remote_party_.toUtf8().constData(), pins.error().toUtf8().constData());
        log_message(LOG_EVENTS, "Encrypted conversation with %s",
                    remote_party_.toUtf8().constData());
        view_.show_privacy(*privacy_, code_, true);
        break;
    case PinAction::Ask: {
        log_message(LOG_EVENTS, "The key of %s has changed", remote_party_.toUtf8().constData());
        // Text is held before the question is put, and trust_new_key releases it. The old pin is
        // copied, so the question does not depend on a reference into the list.
        connection_.hold_text(true);
        const PinnedParty old_pin = pins.list()[at];
        view_.show_privacy(*privacy_, code_, true);
        view_.ask_key_change(old_pin, fingerprint);
        break;
    }
    default:
        secure_failed(privacy_->text);
        break;
    }
}

// Acts only while the question about a changed key is open and the stream is still encrypted; a
// late or repeated answer does nothing.
void TalkSession::trust_new_key() {
    if (privacy_->action != PinAction::Ask || !connection_.secure())
        return;
    const QByteArray fingerprint = connection_.channel()->peer_fingerprint();
    PinnedParties& pins = own_identity.pins();
    if (!pins.trust_new_key(party_address(), fingerprint, QDateTime::currentDateTimeUtc()))
        log_message(LOG_ALWAYS, "Could not keep the key of %s: %s",
                    remote_party_.toUtf8().constData(), pins.error().toUtf8().constData());
    log_message(LOG_EVENTS, "Trusting the new key of %s", remote_party_.toUtf8().constData());
    // Run closes the question, so a second call returns early, and it is also what mark_verified
    // requires. The text is released last, after the new decision has been shown.
    privacy_->action = PinAction::Run;
    privacy_->standing = KeyStanding::New;
    if (answers_ring_)
        view_.set_title(tr("Talk with %1 (new key)").arg(remote_party_));
    view_.show_privacy(*privacy_, code_, true);
    connection_.hold_text(false);
}

// Returns true only if the mark was stored. With a changed key still in question, or if storing
// fails, the standing stays as it was and false is returned.
bool TalkSession::mark_verified() {
    if (!connection_.secure() || privacy_->action != PinAction::Run)
        return false;
    PinnedParties& pins = own_identity.pins();
    if (!pins.mark_verified(party_address(), connection_.channel()->peer_fingerprint())) {
        log_message(LOG_ALWAYS, "Could not keep %s as verified: %s",
                    remote_party_.toUtf8().constData(), pins.error().toUtf8().constData());
        return false;
    }
    privacy_->standing = KeyStanding::Verified;
    view_.show_privacy(*privacy_, code_, true);
    return true;
}

void TalkSession::peer_holds(bool holds) {
    if (holds) {
        log_message(LOG_EVENTS, "%s is checking a changed key", remote_party_.toUtf8().constData());
        view_.show_status(QCoreApplication::translate("TalkSession",
                                                      "%1 is checking a changed key; waiting")
                              .arg(remote_party_));
        view_.commands_changed();
        return;
    }
    log_message(LOG_EVENTS, "%s trusted our key", remote_party_.toUtf8().constData());
    // Showing the decision again follows the waiting message put up when the hold began.
    view_.show_privacy(*privacy_, code_, true);
    view_.commands_changed();
}

void TalkSession::secure_failed(const QString& why) {
    close_connection();
    *privacy_ = PinDecision{};
    privacy_->action = PinAction::Fail;
    // Logged in English where it arose; a reason with a detail filled in stays English.
    privacy_->text = QCoreApplication::translate("SecureConnection", why.toUtf8().constData());
    view_.show_privacy(*privacy_, QString(), offer_ != nullptr);
    view_.show_status(why);
}

} // namespace zk

/*
 * Turns a pin decision into the words shown for it. One switch on the action picks the status
 * line, the transcript heading and the warning flag, and the steps after it complete the
 * accessible name. A name set inside the switch is kept and an empty one takes the status line, so
 * the warning prefix has to be added last. The party's name and the decision's own text go through
 * printable_text before they are put in a sentence.
 */
#include "privacy_status.h"

#include "platform/printable_text.h"

#include <QStringList>

namespace zk {

// Characters of a group are joined by spaces and groups by commas, so "123 45" becomes "1 2 3, 4
// 5". Repeated spaces add no empty group, and an empty code gives an empty string.
QString spoken_code(const QString& code) {
    QStringList groups;
    for (const QString& group : code.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QStringList digits;
        for (const QChar digit : group)
            digits << QString(digit);
        groups << digits.join(QLatin1Char(' '));
    }
    return groups.join(QStringLiteral(", "));
}

PrivacyStatus privacy_status(const PinDecision& decision, const QString& party,
                             const QString& code, bool offer_here) {
    return PrivacyStatus::of(decision, party, code, offer_here);
}

PrivacyStatus PrivacyStatus::of(const PinDecision& decision, const QString& party,
                                const QString& code, bool offer_here) {
    const QString who = printable_text(party);
    PrivacyStatus out;
    switch (decision.action) {
    case PinAction::Run:
        if (decision.standing == KeyStanding::Verified) {
            out.text = tr("Encrypted and verified: %1").arg(who);
            out.heading = tr("Encrypted and verified");
        } else if (decision.standing == KeyStanding::Known) {
            out.text = tr("Encrypted (key seen before)");
            out.heading = tr("Encrypted (key seen before)");
        } else {
            out.text = tr("Encrypted (new key): compare the code %1").arg(code);
            // Set here so that the fallback after the switch leaves it alone and the code is heard
            // digit by digit.
            out.accessible_name =
                tr("Encrypted (new key): compare the code %1").arg(spoken_code(code));
            out.heading = tr("Encrypted (new key, code %1)").arg(code);
        }
        break;
    case PinAction::Ask:
        out.text = tr("Encrypted, but the key of %1 has changed: nothing is shown or sent "
                      "until you choose")
                       .arg(who);
        out.heading = tr("Encrypted, with a changed key");
        out.warning = true;
        break;
    case PinAction::Warn:
        out.text = tr("%1 used encryption before; this conversation is not encrypted").arg(who);
        out.heading = tr("Not encrypted, although %1 used encryption before").arg(who);
        out.warning = true;
        break;
    case PinAction::ClearQuiet:
        // offer_here is tested first: when it is true, the decision's own text is not looked at.
        if (offer_here)
            out.text = tr("Not encrypted (the other side's program cannot encrypt)");
        else if (!decision.text.isEmpty())
            out.text = tr("Not encrypted (talking in clear): %1").arg(printable_text(decision.text));
        else
            out.text = tr("Not encrypted (encrypted conversations are turned off here)");
        out.heading = tr("Not encrypted");
        break;
    case PinAction::Fail:
        out.text = printable_text(decision.text);
        out.heading = tr("Not connected: the secure connection was not made");
        out.warning = true;
        break;
    }
    if (out.accessible_name.isEmpty())
        out.accessible_name = out.text;
    // Comes after the fallback, or the prefix would make the name non-empty and the status line
    // would be lost from it.
    if (out.warning)
        out.accessible_name = tr("Warning: %1").arg(out.accessible_name);
    return out;
}

} // namespace zk

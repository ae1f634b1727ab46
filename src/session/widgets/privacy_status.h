// What the talk window says about a conversation's privacy once the pin
// decision is made: the status line's text, the accessible name of that
// status (the code read out digit by digit), the line the transcript's
// heading records, and whether it is a warning to show as such.
#pragma once

#include "session/pin_decision.h"

#include <QCoreApplication>
#include <QString>

namespace zk {

struct PrivacyStatus {
    QString text;            // the status line
    QString accessible_name; // the same, as a screen reader should say it
    QString heading;         // the transcript's line, plain text
    bool warning = false;    // shown as a warning, not a quiet note

    static PrivacyStatus of(const PinDecision& decision, const QString& party,
                            const QString& code, bool offer_here);
    Q_DECLARE_TR_FUNCTIONS(PrivacyStatus)
};

// party as the window names it ("kim@orbit", from the network); code is
// the verification code of the two keys, used for a new key; offer_here
// is false when this side's encrypted conversations are turned off.
PrivacyStatus privacy_status(const PinDecision& decision, const QString& party,
                             const QString& code, bool offer_here = true);

// "1 2 3 4 5, 6 7 8 9 0, ...": a code as a screen reader should say it.
QString spoken_code(const QString& code);

} // namespace zk

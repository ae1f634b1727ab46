// OwnIdentity: the account's key as the talk windows use it, and the pins of
// the parties they talked to, for the whole process.
//
// The key file is read the first time a window needs it, and only then: a
// program that never talks encrypted never touches it. A key file that
// cannot be used is reported once (its plain words in the log and in the
// status of the window that first needed it); every window then talks in
// clear, as with the offer turned off.
#pragma once

#include "config/pinned_parties.h"
#include "platform/process_value.h"
#include "session/tls_identity.h"

#include <QString>
#include <memory>

namespace zk {

class OwnIdentity {
public:
    // Our key, loading it (or making the first one) on the first call; null
    // when it cannot be used.
    const TlsIdentity* identity();
    // Why identity() is null, in plain words; empty while it is fine.
    const QString& problem() const { return problem_; }
    // True once: the caller shows problem() to the user.
    bool take_problem_to_show();
    // The pins, read on first use; the process's one list (ProcessPins).
    PinnedParties& pins();

    // Tests point both files elsewhere before anything is loaded.
    void use_files(const QString& key_path, const QString& pins_path);

private:
    bool tried_ = false;
    bool problem_shown_ = false;
    QString key_path_;
    QString pins_path_;
    QString problem_;
    std::unique_ptr<TlsIdentity> identity_;
};

inline ProcessValue<OwnIdentity> own_identity_state;
inline OwnIdentity& own_identity = own_identity_state.value;

} // namespace zk

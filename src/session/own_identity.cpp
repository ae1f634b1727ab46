/*
 * Loads or creates the TLS identity on first use and hands out the pinned parties. When no
 * identity can be had, callers get null, and the reason is logged at once and kept for
 * take_problem_to_show to announce a single time.
 */
#include "session/own_identity.h"

#include "config/identity_key_file.h"
#include "config/process_pins.h"
#include "platform/log.h"

namespace zk {

const TlsIdentity* OwnIdentity::identity() {
    if (tried_)
        return identity_.get();
    // Set before the attempt, so a failure is final too: later calls return null without reading
    // the key file or logging again.
    tried_ = true;
    const IdentityKeyFile file(key_path_.isEmpty() ? IdentityKeyFile::default_path() : key_path_);
    const IdentityKey key = file.load_or_create();
    if (!key.usable()) {
        problem_ = key.problem;
    } else {
        QString why;
        identity_ = TlsIdentity::from_seed(key.seed, &why);
        if (!identity_)
            problem_ = why;
    }
    if (!problem_.isEmpty())
        log_message(LOG_ALWAYS, "Talking in clear: %s", problem_.toUtf8().constData());
    else if (key.status == IdentityStatus::Created)
        log_message(LOG_EVENTS, "Made a new identity key for encrypted conversations");
    return identity_.get();
}

bool OwnIdentity::take_problem_to_show() {
    if (problem_.isEmpty() || problem_shown_)
        return false;
    problem_shown_ = true;
    return true;
}

PinnedParties& OwnIdentity::pins() {
    bool loaded = false;
    PinnedParties& pins = process_pins.pins(
        pins_path_.isEmpty() ? PinnedParties::default_path() : pins_path_, &loaded);
    if (loaded) {
        const PinsLoad& load = process_pins.last_load();
        if (load.status == PinsLoad::Refused)
            log_message(LOG_ALWAYS, "Pinned parties: %s", load.problem.toUtf8().constData());
        for (const QString& line : load.rejected)
            log_message(LOG_WARNINGS, "Pinned parties: %s", line.toUtf8().constData());
    }
    return pins;
}

void OwnIdentity::use_files(const QString& key_path, const QString& pins_path) {
    // An empty path selects the default file. The key path counts only if set before the first
    // identity() call, while pins() looks at its path on every call.
    key_path_ = key_path;
    pins_path_ = pins_path;
}

} // namespace zk

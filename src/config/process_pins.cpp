/*
 * Holds one PinnedParties list; pins calls reload for a first or changed path, which replaces the
 * list and ends references to the old one.
 */
#include "config/process_pins.h"

namespace zk {

PinnedParties& ProcessPins::pins(const QString& path, bool* loaded) {
    const bool read = !pins_ || pins_->path() != path;
    if (read)
        reload(path);
    if (loaded)
        *loaded = read;
    return *pins_;
}

PinsLoad ProcessPins::reload(const QString& path) {
    if (!pins_ || pins_->path() != path)
        pins_ = std::make_unique<PinnedParties>(path);
    last_load_ = pins_->load();
    return last_load_;
}

} // namespace zk

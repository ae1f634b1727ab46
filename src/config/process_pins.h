// ProcessPins: the one list of pinned parties a process works with. The
// talk windows and the list of pinned parties in the configuration share
// it, so a pin forgotten in the list is not written back by a window that
// still held an older copy.
#pragma once

#include "config/pinned_parties.h"
#include "platform/process_value.h"

#include <memory>

namespace zk {

class ProcessPins {
public:
    // The pins kept in path, read on first use (or when the path is another
    // than before); loaded: whether this call read the file.
    PinnedParties& pins(const QString& path, bool* loaded = nullptr);
    // Reads the file again (the list shows what is on disk now).
    PinsLoad reload(const QString& path);
    // The report of the last read.
    const PinsLoad& last_load() const { return last_load_; }

private:
    std::unique_ptr<PinnedParties> pins_;
    PinsLoad last_load_;
};

inline ProcessValue<ProcessPins> process_pins_state;
inline ProcessPins& process_pins = process_pins_state.value;

} // namespace zk

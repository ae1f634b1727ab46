// One replaceable process-wide service: the program's default, or one a
// test installed. What is installed is process state, so a reset of the
// process state (ProcessState::reset_all) goes back to the default too.
#pragma once

#include "platform/process_value.h"

#include <utility>

namespace zk {

template <class Service>
class ServiceSlot {
public:
    Service& get(Service& fallback) const { return installed_.value ? *installed_.value : fallback; }
    Service* install(Service* service) { return std::exchange(installed_.value, service); }
    // What a test installed, or nullptr.
    Service* installed() const { return installed_.value; }

private:
    ProcessValue<Service*> installed_;
};

} // namespace zk

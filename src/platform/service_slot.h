// One replaceable process-wide service: the program's default, or one a test installed.
#pragma once

#include <utility>

namespace zk {

template <class Service>
class ServiceSlot {
public:
    Service& get(Service& fallback) const { return installed_ ? *installed_ : fallback; }
    Service* install(Service* service) { return std::exchange(installed_, service); }

private:
    Service* installed_ = nullptr;
};

} // namespace zk

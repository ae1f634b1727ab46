// A virtual clock on which each reading of the microsecond clock finds
// 6 ms gone (more than a whole budget of the shortest frame), so each budget the
// panes get applies one part of what waits.
#pragma once

#include "testing/virtual_clock.h"

#include <cstdint>

namespace zk {

class SlowClock : public VirtualClock {
public:
    std::int64_t monotonic_us() const override {
        spent_ += 6000;
        return monotonic_ms() * 1000 + spent_;
    }

private:
    mutable std::int64_t spent_ = 0;
};

} // namespace zk

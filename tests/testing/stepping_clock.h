// A virtual clock on which each reading of the microsecond clock finds a
// given time gone: work of a known cost, for the budgets of the frames and
// of the posted messages.
#pragma once

#include "testing/virtual_clock.h"

#include <cstdint>

namespace zk {

class SteppingClock : public VirtualClock {
public:
    explicit SteppingClock(std::int64_t step_us) : step_us_(step_us) {}

    std::int64_t monotonic_us() const override {
        spent_ += step_us_;
        return monotonic_ms() * 1000 + spent_;
    }

private:
    std::int64_t step_us_;
    mutable std::int64_t spent_ = 0;
};

} // namespace zk

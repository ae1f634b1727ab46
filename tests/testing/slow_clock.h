// A virtual clock on which each reading of the microsecond clock finds
// 6 ms gone (more than a whole budget of the shortest frame), so each budget the
// panes get applies one part of what waits.
#pragma once

#include "testing/stepping_clock.h"

namespace zk {

class SlowClock : public SteppingClock {
public:
    SlowClock() : SteppingClock(6000) {}
};

} // namespace zk

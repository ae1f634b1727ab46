// Ring: one call that is ringing, and RingOutcome, the ways a ring ends.
//
// A Ring belongs to the daemon's ring list; its table entry points back at
// it. The pop-up that shows it (if any) is the presenter's business: the
// engine only keeps an opaque link so it knows a pop-up exists.
#pragma once

#include <QString>
#include <cstdint>

namespace zk {

struct Tabent;

// The codes 0 to 3 double as the result codes of a modal ring pop-up.
enum class RingOutcome : int { Refused = 0, Accepted = 1, Ignored = 2, Withdrawn = 3, NotHere = 5 };

class RingPopup; // the presenter's pop-up for one ring

struct Ring {
    std::uint32_t caller = 0; // the caller's control address, network order
    QString host;             // resolved name, dotted address, or empty
    int countdown = 0;        // seconds left before the ring times out; 0 = never
    Tabent* entry = nullptr;  // the announcement being rung (not owned)
    RingPopup* dialog = nullptr;

    // "l_name@host", as the pop-up and the answer list show it.
    QString caller_text() const;
};

} // namespace zk

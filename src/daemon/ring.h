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
    std::uint32_t caller = 0; // the address the announcement came from, network order
    // The announcement's ctl_addr address where it is not the caller's, else
    // 0: shown, since a sender may write any address there.
    std::uint32_t via = 0;
    QString host;            // the caller's resolved name, dotted address, or empty
    int countdown = 0;       // seconds left before the ring times out; 0 = never
    Tabent* entry = nullptr; // the announcement being rung (not owned)
    RingPopup* dialog = nullptr;

    // "l_name@host", and " via " with the ctl_addr address where it differs,
    // as the pop-up, the answer list and the log show it.
    QString caller_text() const;
};

// " via a.b.c.d" for a ctl_addr address other than the caller's, or nothing.
QString via_text(std::uint32_t via);

} // namespace zk

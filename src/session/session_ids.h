// The talk session's window timers and their periods.
//
// The ids are the window's own (the session is the timer target), so they
// never clash with the icon window's timers of the same numbers. They
// live in their own namespace because the daemon names its ring timer
// RING_TIMER too.
#pragma once

namespace zk::session {

constexpr unsigned REQUEST_TIMER = 1;    // retransmit the outstanding control request
constexpr unsigned RING_TIMER = 2;       // re-ring the other party
constexpr unsigned INIT_TIMER = 3;       // wait for the peer's edit characters
constexpr unsigned SCAN_TIMER = 5;       // repeat the daemon scan
constexpr unsigned SCAN_GRACE_TIMER = 6; // after an old-talk answer, wait for the new-talk one
constexpr unsigned RESOLVE_TIMER = 7;    // time-out of the host look-up
constexpr unsigned CROSSING_TIMER = 8;   // look again for a crossing caller's invitation
constexpr unsigned OPENING_TIMER = 9;    // an accepted peer that offers nothing first gets ours

constexpr unsigned REQUEST_TIMER_MS = 5000;
constexpr unsigned RING_TIMER_MS = 30000;
constexpr unsigned INIT_TIMER_MS = 10000;
constexpr unsigned SCAN_TIMER_MS = 8000;
// A host that runs both daemons answers both probes, in either order and
// from two processes; new talk wins if its answer follows within this time.
constexpr unsigned SCAN_GRACE_MS = 500;
constexpr unsigned RESOLVE_TIMER_MS = 20000;
// A clear peer sends its edit characters at once; one silent this long
// waits for ours.
constexpr unsigned OPENING_TIMER_MS = 1000;
// A caller may ring before it leaves its invitation at its own daemon
// (netkit's client does): a crossing call looks for it this often...
constexpr unsigned CROSSING_TIMER_MS = 1000;

// Retransmissions before a request gives up (17 transmissions in all).
constexpr int MAX_REQUEST_RETRIES = 16;
// Scan timer expiries before the scan gives up (16 probe pairs in all).
constexpr int MAX_SCAN_TICKS = 15;
// Re-rings before the call gives up.
constexpr int MAX_RINGS = 5;
// ...and this many times before the window rings on.
constexpr int CROSSING_LOOK_UPS = 3;

} // namespace zk::session

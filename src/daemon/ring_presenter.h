// RingPresenter: how the daemon shows rings to the user, and RingAnswerer:
// how the user's answers come back. The engine calls the presenter; the
// answer dialogs implement it and call the answerer. Tests use recorders.
#pragma once

#include "daemon/ring.h"

#include <vector>

namespace zk {

class RingAnswerer {
public:
    virtual ~RingAnswerer() = default;
    // Ends a ring with the user's answer (also the presenter's only way to
    // act on the call); the ring is gone when this returns.
    virtual void finish_ring(Ring* ring, RingOutcome outcome) = 0;
    // The rings that are ringing, in arrival order.
    virtual std::vector<Ring*> ringing() const = 0;
};

class RingPresenter {
public:
    virtual ~RingPresenter() = default;
    // Creates and shows a modeless pop-up for ring and links it (ring.dialog).
    virtual void show_popup(Ring& ring) = 0;
    // Runs a modal pop-up (a loop of its own, always on top, the other
    // windows keeping their keys) for ring and
    // returns its code when the run ends: 0 Refused, 1 Accepted, 2 Ignored
    // (the caller then finishes the ring with it; ring.dialog is cleared), or
    // 3 when the ring went away during the run (close_popup ended it): ring
    // is gone then and must not be touched. Events keep flowing meanwhile,
    // and further modal pop-ups nest inside this one.
    virtual int run_modal_popup(Ring& ring) = 0;
    // The user moves to ring's pop-up (the notification's default action):
    // it comes forward with the keyboard focus.
    virtual void focus_popup(Ring& ring) = 0;
    // The call rings again: its pop-up shows again on top, but the keyboard
    // stays where the user is typing.
    virtual void raise_popup(Ring& ring) = 0;
    // The ring is going: a modeless pop-up is destroyed at once; a modal one
    // loses its ring and ends through a posted WM_RING_CLOSE.
    virtual void close_popup(Ring& ring) = 0;
    // Brings the program to the front for a new ring, without taking the
    // keyboard from the window the user is typing in.
    virtual void bring_to_front() = 0;

    // The answer list ("&Answer"): open it (or show it again).
    virtual void show_answer_list() = 0;
    virtual bool answer_list_open() const = 0;
    virtual void answer_list_add(Ring& ring) = 0;
    virtual void answer_list_remove(Ring& ring) = 0;
    // Shutdown: the answer list goes without touching any ring.
    virtual void destroy_answer_list() = 0;
};

} // namespace zk

// SetUpState: where a talk window's set-up stands, as one value.
//
// The phase says what the set-up waits for; the table in
// set_up_state.cpp lists every move (from phase, event, to phase), so
// an event that does not apply where the set-up stands changes nothing
// and the step it would start does not run. The variant found (new talk,
// old talk, or both daemons answered) is a value of its own: it outlives
// an attempt, so "Try again" does not scan again.
#pragma once

#include <cstdint>

namespace zk {

class SetUpState {
public:
    enum class Phase : std::uint8_t {
        idle,        // built, not started
        resolving,   // the host look-up runs
        starting,    // opening the control sockets
        scanning,    // probing both daemon ports
        choosing,    // the variant is known; opening the talk socket
        checking,    // IDENTIFY and LOOK_UP: has the party invited us?
        connecting,  // connecting to the party's invitation
        inviting,    // listening; the first LEAVE_INVITE and ANNOUNCE run
        ringing,     // the ring timer re-rings
        crossing,    // ringing, and the party called us too: looking up their invitation
        withdrawing, // their connection taken; our invitations are being deleted
        connected,   // the conversation has its connection
        ended,       // the attempt is over; "Try again" may start another
        stopped,     // the attempt is over for good: only closing is left
    };

    enum class Event : std::uint8_t {
        look_up,           // a start that needs the host's address
        address_known,     // a start with the address, or the look-up's answer
        resolve_failed,    // the name did not resolve, or the look-up timed out
        cannot_start,      // a look-up or a control socket could not be made
        scan,              // neither variant known: probe both
        protocol_known,    // the variant is given, or a daemon answered the scan
        no_daemon,         // the scan gave up
        talk_socket_open,  // IDENTIFY goes out
        no_talk_socket,    // the talk socket could not be opened
        invitation_found,  // the LOOK_UP found the party's invitation
        bad_invitation,    // it names no address a talk socket can reach
        no_invitation,     // none (or the caller had gone): invite instead
        connected,         // our connect to the invitation went through
        connect_failed,    // it failed for good
        ringing,           // the first ANNOUNCE was answered
        refused,           // an ANNOUNCE was refused
        announce_lost,     // an ANNOUNCE went unanswered
        no_answer,         // the last re-ring went by
        crossing_call,     // the party called us while we waited to re-ring
        crossing_cut_ring, // ... or while a ring waited for its answer
        their_invitation,  // the crossing call's invitation is there
        ring_on,           // it is not: ring on
        invite_on,         // it is not, and the first ring was cut short: invite again
        accepted,          // the party's connection came in
        withdrawn,         // both invitations are deleted
        closed,            // the conversation or the set-up was closed
    };

    enum class Found : std::uint8_t {
        unknown, // not yet (while scanning: no answer yet)
        new_talk,
        old_talk, // while scanning: old talk answered, new talk may still win
        both,     // both answered: new talk is used
    };

    // found: the variant a window answering a ring knows from it.
    explicit SetUpState(Found found = Found::unknown) : found_(found) {}

    // Moves on by the table; false, and no change, when the event does
    // not apply in the current phase.
    bool on(Event event);

    // A daemon answered the scan (variant: VARIANT_NTALK or
    // VARIANT_OTALK); true when that decides the variant.
    bool heard(int variant);
    // The scan's wait for new talk after old talk answered is over; true
    // when that decides the variant.
    bool grace_over();

    Phase phase() const { return phase_; }
    bool is(Phase phase) const { return phase_ == phase; }
    Found found() const { return found_; }
    // The variant in use, once it is known (VARIANT_NTALK or VARIANT_OTALK).
    int protocol() const;
    // variant is known and in use: its socket's datagrams are replies.
    bool uses(int variant) const;
    // Our invitation is out (or on its way out).
    bool inviting() const;
    bool can_retry() const { return phase_ == Phase::ended; }
    // Start_Talk may begin an attempt.
    bool may_start() const { return phase_ == Phase::idle || phase_ == Phase::ended; }
    // The crossing call cut a ring short that waited for its answer.
    bool ring_was_cut() const {
        return phase_ == Phase::crossing && entered_by_ == Event::crossing_cut_ring;
    }

private:
    Phase phase_ = Phase::idle;
    Event entered_by_ = Event::closed;
    Found found_;
};

} // namespace zk

// SetUpState: the moves of the set-up, in one table.
#include "session/set_up_state.h"

#include "protocol/talk_codes.h"

namespace zk {

namespace {

using Phase = SetUpState::Phase;
using Event = SetUpState::Event;

// No from-and-event pair appears twice in the table, so the order of its rows has no effect. A new
// row must keep that, because the search in on() stops at its first match.
struct Move {
    Phase from;
    Event event;
    Phase to;
};

// Every move of the set-up. "closed" is taken in every phase (below).
constexpr Move moves[] = {
    {Phase::idle, Event::look_up, Phase::resolving},
    {Phase::ended, Event::look_up, Phase::resolving},
    {Phase::idle, Event::address_known, Phase::starting},
    {Phase::ended, Event::address_known, Phase::starting},
    {Phase::resolving, Event::address_known, Phase::starting},
    {Phase::resolving, Event::resolve_failed, Phase::ended},
    {Phase::resolving, Event::cannot_start, Phase::stopped},

    {Phase::starting, Event::cannot_start, Phase::stopped},
    {Phase::starting, Event::scan, Phase::scanning},
    {Phase::starting, Event::protocol_known, Phase::choosing},
    {Phase::scanning, Event::protocol_known, Phase::choosing},
    {Phase::scanning, Event::no_daemon, Phase::ended},

    {Phase::choosing, Event::talk_socket_open, Phase::checking},
    {Phase::choosing, Event::no_talk_socket, Phase::ended},
    {Phase::checking, Event::no_talk_socket, Phase::ended},
    {Phase::checking, Event::invitation_found, Phase::connecting},
    {Phase::checking, Event::bad_invitation, Phase::ended},
    {Phase::checking, Event::no_invitation, Phase::inviting},

    {Phase::connecting, Event::connected, Phase::connected},
    {Phase::connecting, Event::connect_failed, Phase::stopped},
    {Phase::connecting, Event::no_invitation, Phase::inviting},

    {Phase::inviting, Event::ringing, Phase::ringing},
    {Phase::inviting, Event::refused, Phase::ended},
    {Phase::ringing, Event::refused, Phase::ended},
    {Phase::inviting, Event::announce_lost, Phase::stopped},
    {Phase::ringing, Event::announce_lost, Phase::stopped},
    {Phase::ringing, Event::no_answer, Phase::ended},

    {Phase::inviting, Event::crossing_cut_ring, Phase::crossing},
    {Phase::ringing, Event::crossing_cut_ring, Phase::crossing},
    {Phase::inviting, Event::crossing_call, Phase::crossing},
    {Phase::ringing, Event::crossing_call, Phase::crossing},
    {Phase::crossing, Event::their_invitation, Phase::checking},
    {Phase::crossing, Event::ring_on, Phase::ringing},
    {Phase::crossing, Event::invite_on, Phase::inviting},

    {Phase::inviting, Event::accepted, Phase::withdrawing},
    {Phase::ringing, Event::accepted, Phase::withdrawing},
    {Phase::crossing, Event::accepted, Phase::withdrawing},
    {Phase::withdrawing, Event::withdrawn, Phase::connected},
};

} // namespace

// No row starts from connected or stopped, so closed is the one event that leaves those phases.
bool SetUpState::on(Event event) {
    // Handled ahead of the table. An old-talk answer kept here would pass for a decided variant
    // once the phase is no longer scanning, and uses() would accept it.
    if (event == Event::closed) {
        // An old-talk answer still in its grace decides nothing.
        if (phase_ == Phase::scanning && found_ == Found::old_talk)
            found_ = Found::unknown;
        phase_ = Phase::ended;
        entered_by_ = event;
        return true;
    }
    for (const Move& move : moves) {
        if (move.from == phase_ && move.event == event) {
            // Two events lead to crossing; entered_by_ keeps which one it was, and ring_was_cut()
            // reads it.
            phase_ = move.to;
            entered_by_ = event;
            if (event == Event::scan)
                found_ = Found::unknown;
            return true;
        }
    }
    return false;
}

// Answers outside a scan are dropped, so a late datagram cannot change the variant in use.
bool SetUpState::heard(int variant) {
    if (phase_ != Phase::scanning)
        return false;
    // New talk decides at once. If old talk came first the result is both, for which protocol()
    // still gives new talk.
    if (variant == VARIANT_NTALK) {
        found_ = found_ == Found::old_talk ? Found::both : Found::new_talk;
        return true;
    }
    // Old talk waits a moment: a host with both daemons may answer on
    // new talk too.
    if (found_ == Found::unknown)
        found_ = Found::old_talk;
    // Old talk does not decide here, however often it answers; grace_over() does that later.
    return false;
}

// Changes nothing itself. If new talk answered meanwhile, or the phase moved on, the expiry
// decides nothing.
bool SetUpState::grace_over() {
    return phase_ == Phase::scanning && found_ == Found::old_talk;
}

// Unknown also gives VARIANT_NTALK, so ask found() or uses() first where that matters.
int SetUpState::protocol() const {
    return found_ == Found::old_talk ? VARIANT_OTALK : VARIANT_NTALK;
}

// While scanning neither variant is in use, even with an answer already in found_.
bool SetUpState::uses(int variant) const {
    if (found_ == Found::unknown || phase_ == Phase::scanning)
        return false;
    return protocol() == variant;
}

// Withdrawing counts too, since the invitations are still being deleted then.
bool SetUpState::inviting() const {
    return phase_ == Phase::inviting || phase_ == Phase::ringing || phase_ == Phase::crossing ||
           phase_ == Phase::withdrawing;
}

} // namespace zk

// TalkSession: finding which talk variant the remote daemon speaks.
#include "session/talk_session.h"

#include "platform/log.h"
#include "platform/timers.h"
#include "protocol/daemon_port.h"
#include "protocol/ntalk_ctl_msg.h"
#include "protocol/otalk_ctl_msg.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "protocol/wire_format.h"
#include "session/session_ids.h"

#include <arpa/inet.h>

namespace zk {

using namespace session;

namespace {

// The text before the first "@" of a party's address.
std::string user_part(const QString& party) {
    // indexOf gives -1 when there is no "@", and the whole party is then the user name. "ann@host"
    // gives "ann", "ann" stays "ann", and "@host" gives an empty string.
    const qsizetype at = party.indexOf(QLatin1Char('@'));
    return (at >= 0 ? party.left(at) : party).toStdString();
}

} // namespace

// Sends one LOOK_UP in each talk dialect, so that whichever daemon is there can answer. It waits
// for nothing: read_scan_reply takes the answers, and scan_timed_out calls this again on its
// ticks.
void TalkSession::scan_for_daemon() {
    NtalkCtlMsg nprobe;
    OtalkCtlMsg oprobe;
    CtlMsg* probes[2] = {&nprobe, &oprobe};
    for (CtlMsg* probe : probes) {
        probe->type() = LOOK_UP;
        probe->l_name = "zandrik";
        probe->r_name = "zandrik";
        probe->r_tty.clear();
        probe->pack_names();
        write_be32(probe->id_num(), 0xFFFFFFFFu);
        write_family(probe->addr(), TALK_FAMILY);
    }
    // Each probe carries the control address kept for its own variant, the same one use_protocol
    // makes ctl_addr_ if that variant wins.
    sockaddr_to_wire(ntalk_ctl_addr_, nprobe.ctl_addr());
    sockaddr_to_wire(otalk_ctl_addr_, oprobe.ctl_addr());
    // The new-talk probe's process number: 0x5432, least significant byte first.
    nprobe.pid()[0] = 0x32;
    nprobe.pid()[1] = 0x54;
    // A variant without a socket is skipped, and the scan goes on with the other one alone.
    if (ntalk_socket_ != INVALID_SOCKET)
        ws_sendto(ntalk_socket_, nprobe.raw(), nprobe.size(),
                  make_address(remote_ip_, htons(daemon_port(VARIANT_NTALK))));
    if (otalk_socket_ != INVALID_SOCKET)
        ws_sendto(otalk_socket_, oprobe.raw(), oprobe.size(),
                  make_address(remote_ip_, htons(daemon_port(VARIANT_OTALK))));
}

void TalkSession::read_scan_reply(int variant) {
    const bool ntalk = variant == VARIANT_NTALK;
    SOCKET s = ntalk ? ntalk_socket_ : otalk_socket_;
    if (s == INVALID_SOCKET)
        return;
    // The answer's contents are not looked at here: that it came, and from whom, is what counts.
    std::uint8_t image[24];
    sockaddr_in from{};
    if (RequestClient::receive_head(s, image, sizeof image, &from) == SOCKET_ERROR) {
        const int error = last_socket_error();
        // These errors are ordinary while scanning: nothing to read yet, or a host that refuses or
        // cannot be reached on this port. They pass without a report, and the scan timer decides
        // when to give up.
        if (error != WSAEWOULDBLOCK && error != WSAECONNREFUSED && error != WSAEHOSTUNREACH &&
            error != WSAEACCES)
            report_socket_error(
                ntalk ? QStringLiteral("Reading from ntalk socket while finding daemon")
                      : QStringLiteral("Reading from otalk socket while finding daemon"),
                false);
        return;
    }
    // Only the daemon probed may decide the protocol.
    if (from.sin_addr.s_addr != remote_ip_ || from.sin_port != htons(daemon_port(variant))) {
        log_message(LOG_DETAILS, "Dropped a scan answer from %s:%d (not the daemon probed)",
                    dotted(from.sin_addr.s_addr).c_str(), ntohs(from.sin_port));
        return;
    }
    // Checked after the read, so that a late answer is still taken out of the socket before it is
    // ignored.
    if (!state_.is(SetUpState::Phase::scanning))
        return;
    // Read before heard(), which may change what was found. The first old-talk answer finds
    // waiting false and starts the grace timer; a repeated one finds it true and leaves the timer
    // alone, so repeats cannot stretch the grace.
    const bool waiting = state_.found() == SetUpState::Found::old_talk;
    if (state_.heard(variant)) {
        move_on(SetUpState::Event::protocol_known);
        use_protocol();
    } else if (!waiting) {
        set_timer(this, SCAN_GRACE_TIMER, SCAN_GRACE_MS);
    }
}

void TalkSession::scan_grace_over() {
    // Killed first, so the grace runs out once even if the timer would repeat.
    kill_timer(this, SCAN_GRACE_TIMER);
    if (!state_.grace_over())
        return;
    move_on(SetUpState::Event::protocol_known);
    use_protocol();
}

void TalkSession::scan_timed_out() {
    if (!state_.is(SetUpState::Phase::scanning)) {
        kill_timer(this, SCAN_TIMER);
        return;
    }
    if (state_.found() == SetUpState::Found::old_talk)
        return; // old talk has answered; the grace decides
    // Counted before the comparison: with a limit of 3 and a count starting at 0, ticks 1 to 3
    // probe again and tick 4 gives up.
    if (++scan_ticks_ > MAX_SCAN_TICKS) {
        kill_timer(this, SCAN_TIMER);
        view_.show_status(tr("No remote talk daemon!"));
        log_message(LOG_EVENTS, "No remote talk daemon!");
        Killsocket(ntalk_socket_);
        Killsocket(otalk_socket_);
        move_on(SetUpState::Event::no_daemon);
        return;
    }
    scan_for_daemon();
}

// Needs a settled state_.protocol(). Turns the scan's winner into the control socket, fills in the
// fields the requests share, and goes on to the invitation check if the talk socket opens.
void TalkSession::use_protocol() {
    kill_timer(this, SCAN_TIMER);
    kill_timer(this, SCAN_GRACE_TIMER);
    const int variant = state_.protocol();
    SOCKET unchosen;
    if (variant == VARIANT_NTALK) {
        ctl_socket_ = ntalk_socket_;
        ctl_addr_ = ntalk_ctl_addr_;
        unchosen = otalk_socket_;
    } else {
        ctl_socket_ = otalk_socket_;
        ctl_addr_ = otalk_ctl_addr_;
        unchosen = ntalk_socket_;
    }
    if (unchosen != INVALID_SOCKET)
        ws_closesocket(unchosen);
    // The chosen handle now lives in ctl_socket_ and the other is closed. Clearing both members
    // keeps one owner per handle and makes read_scan_reply return at once.
    ntalk_socket_ = INVALID_SOCKET;
    otalk_socket_ = INVALID_SOCKET;

    requests_.create_records(variant);
    CtlMsg& request = requests_.request();
    request.l_name = local_user_.toStdString();
    request.r_name = user_part(remote_party_);
    request.r_tty = remote_tty_.toStdString();
    request.pack_names();
    write_family(request.addr(), TALK_FAMILY);
    write_family(request.ctl_addr(), TALK_FAMILY);
    write_be32(request.id_num(), 0);

    if (open_talk_socket())
        check_invitation();
}

} // namespace zk

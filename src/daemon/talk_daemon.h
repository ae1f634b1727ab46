// TalkDaemon: the PC's local talk daemon on UDP 518 (new talk) and 517
// (old talk).
//
// It owns the two daemon sockets, the invitation table, the announcements
// that wait for their caller's host name and the rings. Requests arrive as
// socket events at its host window, which hands them here; every request
// is checked, answered from the table or, for an ANNOUNCE, screened,
// resolved and rung. The rings are shown through a RingPresenter and come
// back through finish_ring.
//
// Its three jobs have a file each: talk_daemon.cpp (the sockets and the
// receive loop), talk_daemon_requests.cpp (request dispatch) and
// talk_daemon_announcements.cpp (announcements and rings).
//
// Every answer leaves from the local address its request was sent to
// (IP_PKTINFO), so that callers on connected sockets accept it on a PC
// with several addresses.
//
// Pop-ups run nested event loops, during which anything may happen,
// including the daemon's own end: code that goes on after such a call
// checks first that the daemon is still there.
#pragma once

#include "daemon/daemon_host.h"
#include "daemon/invitation_table.h"
#include "daemon/refusal_log.h"
#include "daemon/ring.h"
#include "daemon/ring_presenter.h"
#include "daemon/timed_list.h"
#include "daemon/timer_host.h"
#include "platform/plain/bound_ports.h"
#include "platform/message_target.h"
#include "platform/winsock.h"
#include "protocol/ctl_msg.h"
#include "protocol/ctl_response.h"
#include "protocol/talk_codes.h"

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zk {

class ResponseSink;

// What process_request tells the receive loop to do with the response.
constexpr int ANSWER_NOW = 0;   // send it
constexpr int ANSWER_LATER = 1; // the announcement handling keeps it and sends it later
constexpr int NO_ANSWER = 2;    // drop it

// The ring countdown timer and its period.
constexpr unsigned RING_TIMER = 8;
constexpr unsigned RING_TIMER_MS = 1000;
// One read event takes at most this many datagrams off a socket.
constexpr int MAX_DATAGRAMS_PER_EVENT = 128;
// Pop-ups open at once, modal ones included (so modal pop-ups nest no
// deeper, and a flood cannot stack up event loops). Each stands centred on the screen and on top, so
// beyond a few they only hide each other and the desktop; four leave room
// for everyday cases (two or three callers at once) and, with the per-source
// limit below, one for a caller from another host. Further calls ring in
// the answer list only, which then opens by itself.
constexpr std::size_t MAX_RING_POPUPS = 4;
// New calls from one source address that may ring (or wait for their host
// name) at once; its further new calls are answered FAILED. Three: more
// than one host's users ever call one person at once, and fewer than the
// pop-ups, so one host cannot take them all or bury a genuine caller.
constexpr std::size_t MAX_RINGS_PER_SOURCE = 3;

class TalkDaemon final : public RingAnswerer, public TimerHost {
    Q_DECLARE_TR_FUNCTIONS(TalkDaemon)

public:
    explicit TalkDaemon(DaemonHost& host);
    // Runs whatever of the shutdown steps has not run yet.
    ~TalkDaemon() override;
    TalkDaemon(const TalkDaemon&) = delete;
    TalkDaemon& operator=(const TalkDaemon&) = delete;

    // Who shows the rings; nullptr (the default) shows nothing, and the
    // rings still ring, time out and are listed.
    void set_ring_presenter(RingPresenter* presenter) { presenter_ = presenter; }
    RingPresenter* ring_presenter() const { return presenter_; }
    // Sends responses into sink instead of the sockets (nullptr: the sockets).
    void set_response_sink(ResponseSink* sink) { sink_ = sink; }

    // Opens and binds both daemon sockets to the any-address on these
    // ports and asks for their read events. With bound (the sockets the
    // launcher bound, or each bind's error) it takes those instead and
    // tells their errors the same way. False after telling the user and
    // asking the host to close.
    bool open_daemon_sockets(std::uint16_t ntalk_port, std::uint16_t otalk_port,
                             const BoundPorts* bound = nullptr);

    // Handles WM_NTALKD_EVENT, WM_OTALKD_EVENT and WM_ANNOUNCE_RESOLVED;
    // false for any other message.
    bool handle_message(unsigned message, WPARAM wparam, LPARAM lparam);
    // Handles ticks of timers 7 and 8; false for any other timer.
    bool handle_timer(unsigned timer_id);

    // Drains one daemon socket (the member itself, so a socket closed
    // meanwhile is noticed), request reused, one response per datagram;
    // yields after MAX_DATAGRAMS_PER_EVENT.
    void receive_requests(SOCKET& socket, CtlMsg& request, std::unique_ptr<CtlResponse> response);
    // Checks and performs one request: ANSWER_NOW, ANSWER_LATER (response
    // taken) or NO_ANSWER. arrived_at: the local address the request came
    // to, source: the address it came from, both network order (0 =
    // unknown; the request's ctl_addr then stands in for the source).
    int process_request(const CtlRequest& request, std::unique_ptr<CtlResponse>& response,
                        std::uint32_t arrived_at = 0, std::uint32_t source = 0);
    // Sends a response on s from local address from and deletes it.
    void send_response_from(SOCKET s, std::unique_ptr<CtlResponse> response, std::uint32_t from);

    // The "&Answer" command: shows the answer list, or grays the command
    // when no call is ringing.
    void show_answer_list();

    // The daemon's shutdown steps, in the order the icon window runs them.
    void destroy_table_entries();
    void destroy_host_requests();
    void close_daemon_sockets();
    void destroy_answer_list();
    void destroy_rings();

    // RingAnswerer
    void finish_ring(Ring* ring, RingOutcome outcome) override;
    std::vector<Ring*> ringing() const override;

    // TimerHost
    void lookup_timed_out(std::unique_ptr<HostRequest> record) override;
    void start_timer(unsigned timer_id, unsigned interval_ms) override;
    void stop_timer(unsigned timer_id) override;

    InvitationTable& table() { return table_; }
    const TimedList& host_requests() const { return host_req_; }
    std::size_t ring_count() const { return rings_.size(); }
    Ring* ring_at(std::size_t index) const { return rings_[index].get(); }
    // Filed and pending entries together, which MAX_LIVE_ENTRIES bounds.
    std::size_t live_entries() const { return table_.size() + host_req_.size(); }
    // A ring pop-up runs modally (the tray menu stays shut meanwhile).
    bool modal_ring_running() const { return modal_depth_ > 0; }

    SOCKET ntalkd_sock = INVALID_SOCKET;
    SOCKET otalkd_sock = INVALID_SOCKET;

private:
    using LifeWatch = std::weak_ptr<const bool>;
    LifeWatch watch_life() const { return life_; }

    bool open_daemon_socket(SOCKET& sock, const BoundPort* bound, const char* upper_name,
                            const char* lower_name,
                            std::uint16_t port);
    void handle_socket_event(int variant, LPARAM event);
    SOCKET socket_of(int variant) const;

    void log_request(const CtlRequest& request);
    // The answer to a checked request other than an ANNOUNCE; fills the
    // rest of response.
    std::uint8_t answer_request(const CtlRequest& request, CtlResponse& response,
                                std::uint32_t source);
    // LEAVE_INVITE: files the invitation, or finds it filed already.
    std::uint8_t leave_invite(const CtlRequest& request, CtlResponse& response,
                              std::uint32_t source);
    // LOOK_UP: the invitation left for the asker.
    std::uint8_t look_up(const CtlRequest& request, CtlResponse& response);
    // IDENTIFY: SUCCESS, and the privacy mark in id_num when the invitation
    // a LOOK_UP would find is an own window's that offers it (else 0).
    std::uint8_t identify(const CtlRequest& request, CtlResponse& response);
    int handle_announce(const CtlRequest& request, std::unique_ptr<CtlResponse>& response,
                        std::uint32_t arrived_at, std::uint32_t source);
    // The three cases of an ANNOUNCE that got through: a call not filed
    // yet (new, or its host name still being looked up), a duplicate of a
    // filed one, and a re-announcement of a filed one.
    int announce_new(const CtlRequest& request, std::unique_ptr<CtlResponse>& response,
                     std::uint32_t arrived_at, std::uint32_t source, std::uint32_t ctl_address);
    int announce_duplicate(const Tabent& entry, CtlResponse& response);
    int reannounce(Tabent* entry, CtlResponse& response, std::uint32_t ctl_address);
    std::uint8_t check_local_user(const std::string& callee);
    HostRequest* find_pending(const CtlRequest& request, std::uint32_t source);
    // Whether a new entry from source fits: the cap, then source's share;
    // a refusal is logged once per burst.
    bool room_for_entry(std::uint32_t source);
    // Filed and pending entries from source.
    std::size_t entries_from(std::uint32_t source) const;
    // Whether source may ring one more new call; a refusal is logged once
    // per burst.
    bool room_for_ring(std::uint32_t source);
    // Rings with a pop-up.
    std::size_t popups_open() const;
    void lookup_done(TaskHandle handle, LPARAM status);
    void start_ringing(std::unique_ptr<HostRequest> record, const QString& host_name);
    void announce(Tabent* entry, const QString& host_name);
    void play_ring_sound();
    void send_held_answer(HostRequest& record, std::uint8_t code);
    bool is_ringing(const Ring* ring) const;

    // What a finished ring's handling needs of its entry, copied, as the
    // entry may go while the answering window opens.
    struct FinishedCall {
        bool filed = false; // the ring still had its entry
        int variant = VARIANT_NTALK;
        std::string caller_name;
        std::string callee_name;
    };
    // The steps of finish_ring: the ring out of the ring list (nullptr when
    // it is not there), its entry unlinked and marked, its pop-up and list
    // line taken down, then what the outcome asks for.
    std::unique_ptr<Ring> take_ring(Ring* ring);
    static FinishedCall settle_entry(Ring& ring, bool marks, Tabent::Mark mark);
    void take_down(Ring& ring);
    void open_answering_window(const Ring& ring, const FinishedCall& call);
    void record_missed(const Ring& ring, const FinishedCall& call);

    void tick_host_requests();
    void tick_rings();

    DaemonHost& host_;
    RingPresenter* presenter_ = nullptr;
    ResponseSink* sink_ = nullptr;
    InvitationTable table_;
    TimedList host_req_;
    std::vector<std::unique_ptr<Ring>> rings_;
    RefusalLog full_log_;  // the whole table full (one key, 0)
    RefusalLog share_log_; // a source at its share
    RefusalLog ring_log_;  // a source at its ringing calls
    int modal_depth_ = 0;
    bool ring_timed_out_ = false;   // the ring being finished is one that timed out
    bool destroying_table_ = false; // the shutdown step that withdraws every ring
    std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

} // namespace zk

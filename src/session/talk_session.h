// TalkSession: one talk window's conversation, without widgets.
//
// It owns the window's sockets, timers, request records, the set-up and the
// conversation stream with its send queue. The window shows what it reports
// through TalkView and feeds it the keys typed in myedit. Timers and socket
// events arrive on the session itself (it is a MessageTarget), so a window
// that has gone never gets a late event.
//
// The set-up, on both sides of a call: resolve the host; scan for the
// remote daemon (a LOOK_UP probe on each variant; the first answer from
// that host's daemon port decides, but new talk wins if both answer at
// about the same time) unless the variant is known; IDENTIFY
// (our own daemon answers SUCCESS); LOOK_UP for an invitation the other
// party left us. Found: connect to it (only on the host called; else go on
// as when none is found). None: listen, ANNOUNCE at the remote
// daemon after LEAVE_INVITE at our own, re-ring every 30 s, and accept the
// other party's connection (only from the host called). Where the set-up
// stands is one SetUpState; its table holds every move.
//
// Between two Zandriks the conversation is encrypted: a window that offers
// (the setting on and our key usable) lists its listening address while
// its invitation is out, so our daemon marks its IDENTIFY answer for the
// party's window; that window then opens TLS as the client. The key the
// handshake proves is judged against the party's pin before any text.
#pragma once

#include "platform/host_lookup.h"
#include "platform/message_target.h"
#include "platform/winsock.h"
#include "protocol/talk_call.h"
#include "protocol/talk_codes.h"
#include "config/pinned_party.h"
#include "session/called_host.h"
#include "session/request_client.h"
#include "session/set_up_state.h"
#include "session/talk_connection.h"
#include "session/talk_view.h"

#include <QCoreApplication>
#include <QString>
#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zk {

struct PinDecision;

class TalkSession : public MessageTarget {
public:
    Q_DECLARE_TR_FUNCTIONS(TalkSession)

public:
    // Fills the fields from the call; does not start.
    TalkSession(TalkView& view, const TalkCall& call);
    // Abandons everything (sockets, timers, look-up); never calls the view.
    ~TalkSession() override;

    // Starts the set-up: the first attempt and "Try again" (ignored while
    // an attempt still runs, i.e. until can_retry).
    void Start_Talk();
    // Ends the conversation or the set-up: "Close connection" and the peer's close.
    void close_connection();
    // Cancels the look-up, kills the sockets and ends the conversation; the window then destroys
    // itself.
    void close_window();
    // A call from the party this window rings, to this window's user, over
    // its variant (both called each other): the window looks up the
    // caller's invitation and connects to it; not found, it looks twice
    // more a second apart, then rings on (making whole a ring the call cut
    // short). A repeat of the call while it looks is taken too. False when
    // it is not this window's party, the window is not ringing, or the
    // announcement is the window's own (listening is its socket: it called
    // this machine).
    bool take_crossing_call(const TalkCall& call, const sockaddr_in& listening);
    // Sends one character typed in myedit; true when it should be shown locally.
    bool send_char(char32_t c);
    // Queues a paste block (already transformed for auto-wrap) and flushes what it can.
    void send_block(std::string bytes);

    // The user's choice about a changed key: the new key is pinned and the
    // conversation runs. (Hanging up is close_connection.)
    void trust_new_key();
    // The two people compared the code and it matched: kept with the pin;
    // false when there is no encrypted conversation or it could not be kept.
    bool mark_verified();

    bool connected() const;
    // The party's daemon marked its IDENTIFY answer: its window offers encryption.
    bool peer_offered() const { return peer_offered_; }
    // What this conversation is, once known (ClearQuiet before).
    const PinDecision& privacy() const { return *privacy_; }
    // The code of the two keys; empty unless encrypted.
    const QString& verification_code() const { return code_; }
    bool inviting() const;
    bool can_retry() const;
    // The host look-up is outstanding.
    bool resolving() const { return resolve_task_ != 0; }
    const QString& local_user() const;
    const QString& remote_party() const;
    const QString& remote_host() const;
    std::uint32_t remote_ip() const;

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void handle_timer(unsigned timer_id) override;

    // For tests and the driver: the set-up's inner state.
    const SetUpState& state() const { return state_; }
    bool use_ntalk() const { return state_.uses(VARIANT_NTALK); }
    bool use_otalk() const { return state_.uses(VARIANT_OTALK); }
    std::uint32_t local_invite_id() const { return local_invite_id_; }
    std::uint32_t remote_invite_id() const { return remote_invite_id_; }
    int ring_count() const { return ring_count_; }
    int scan_ticks() const { return scan_ticks_; }
    SOCKET talk_socket() const { return talk_socket_; }
    SOCKET control_socket() const { return ctl_socket_; }
    const sockaddr_in& talk_addr() const { return talk_addr_; }
    const TalkConnection& connection() const { return connection_; }
    // The window takes the peer's text again after it took none.
    void resume_reading() { connection_.resume_reading(); }
    const RequestClient& requests() const { return requests_; }

private:
    static constexpr std::uint32_t ADDRESS_UNKNOWN = INADDR_NONE;

    using LifeWatch = std::weak_ptr<const bool>;
    LifeWatch watch_life() const { return life_; }

    // Set-up steps, in the order a call runs them.
    // Resolving (talk_session_resolve.cpp).
    void OnHostnameMsg(WPARAM wparam, LPARAM lparam);
    void resolve_timed_out();
    void begin_attempt();
    // The scan (talk_session_scan.cpp).
    void scan_for_daemon();
    void read_scan_reply(int variant);
    void scan_timed_out();
    void scan_grace_over();
    void use_protocol();
    // The other party's invitation, and connecting to it (talk_session_connect.cpp).
    void check_invitation();
    void identify_done(int result);
    void look_up_done(int result);
    void connect_to_caller();
    void connect_completed(int error);
    // A connect refused (the caller has gone) or failed otherwise, at once or later.
    void connect_failed(int error);
    void caller_gone();
    void stale_invitation_deleted();
    // Inviting and re-ringing (talk_session_invite.cpp).
    void start_inviting();
    void ring_party();
    void leave_invite_done(int result);
    void announce_done(int result);
    void ring_timed_out();
    void ring_again();
    void send_delete();
    // Sends the DELETEs of both invitations once, waiting for no answer.
    void send_deletes_once();
    void look_up_crossing();
    void crossing_look_up_done(int result);
    void crossing_timed_out();
    // Accepting (talk_session_accept.cpp).
    void accept_caller();
    void local_invite_deleted();
    void remote_invite_deleted();
    // Names the connection accepted or made, in the log and to the view.
    void name_connection(const char* what, const sockaddr_in& peer);
    // Whom the set-up may connect to and accept from.
    CalledHost called_host() const;
    // Opens the talk socket for the invitation step; false when the attempt
    // ended (no socket) or the window went meanwhile.
    bool open_talk_socket();
    // The conversation's start and the dispatch (talk_session.cpp).
    void init_timed_out();
    // Privacy (talk_session_private.cpp): whether this attempt offers, our
    // listed offer, and what the connection turned out to be.
    const TlsIdentity* offering_identity();
    void list_offer(bool listed);
    PartyAddress party_address() const;
    void stream_connected();
    void secure_opened();
    void secure_failed(const QString& why);
    // The peer's user is deciding about our key, or has trusted it.
    void peer_holds(bool holds);

    void handle_control_event(int variant, LPARAM event);
    void handle_talk_event(LPARAM event);
    // Moves the set-up on by its table; false when the event does not
    // apply where the set-up stands.
    bool move_on(SetUpState::Event event);

    TalkView& view_;
    QString local_user_;
    QString remote_party_;
    QString remote_tty_;
    QString remote_host_;
    std::uint32_t remote_ip_;
    // Every address the called host's name resolved to.
    std::vector<std::uint32_t> name_addresses_;
    SetUpState state_;

    TaskHandle resolve_task_ = 0;
    HostEntry host_buffer_;
    SOCKET ntalk_socket_ = INVALID_SOCKET;
    SOCKET otalk_socket_ = INVALID_SOCKET;
    sockaddr_in ntalk_ctl_addr_{};
    sockaddr_in otalk_ctl_addr_{};
    sockaddr_in ctl_addr_{};
    SOCKET ctl_socket_ = INVALID_SOCKET;
    SOCKET talk_socket_ = INVALID_SOCKET;
    sockaddr_in talk_addr_{};
    // The inviter's talk socket from the LOOK_UP reply.
    sockaddr_in caller_addr_{};
    int scan_ticks_ = 0;
    int crossing_look_ups_ = 0;
    int ring_count_ = 0;
    std::uint32_t local_invite_id_ = 0;
    std::uint32_t remote_invite_id_ = 0;
    // Our key while this attempt offers encryption; null when it talks in clear.
    const TlsIdentity* offer_ = nullptr;
    bool peer_offered_ = false;
    // The window answers a ring: its title says whether the caller's key is
    // the one pinned for the party it rang as (a ring itself proves nothing).
    bool answers_ring_ = false;
    bool offer_listed_ = false;
    sockaddr_in listed_addr_{};
    QString code_;

    RequestClient requests_;
    TalkConnection connection_;
    // Held apart: its names would clash with the shell's in every includer.
    std::unique_ptr<PinDecision> privacy_;
    std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

} // namespace zk

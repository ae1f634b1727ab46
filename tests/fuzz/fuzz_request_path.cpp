// Fuzzes the daemon's request path: each input is a short script of
// datagrams for either daemon socket, clock steps, look-up completions and
// answers to rings. Every datagram goes the way a received one goes
// (length check, names, process_request, send), responses are taken in
// memory, and after every step the daemon's state must hold together.
//
// Input records: one op byte, then for a datagram a length byte and that
// many bytes. op & 3: 0 new-talk datagram, 1 old-talk datagram, 2 clock
// step of ((op >> 2) & 63) + 1 seconds, 3 a user or settings action picked
// by op >> 2.
#include "fuzz_require.h"

#include "config/local_user_list.h"
#include "config/settings.h"
#include "daemon/invitation_table.h"
#include "daemon/response_sink.h"
#include "daemon/talk_daemon.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/timers.h"
#include "protocol/ntalk_ctl_msg.h"
#include "protocol/ntalk_ctl_response.h"
#include "protocol/otalk_ctl_msg.h"
#include "protocol/otalk_ctl_response.h"
#include "protocol/talk_codes.h"
#include "protocol/wire_format.h"
#include "testing/recording_ring_presenter.h"
#include "testing/scripted_resolver.h"
#include "testing/virtual_clock.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zk;

namespace {

// Reports success for every request without touching a device, so a run makes no noise and needs
// no audio hardware.
class SilentSound : public Sound {
public:
    bool has_audio_output() override { return true; }
    bool play_wave_async(const QString&) override { return true; }
    void beep() override {}
};

// The host window, reduced to what the daemon asks of it.
class Host : public DaemonHost, public MessageTarget {
public:
    // Null until the daemon is built and again just before it is destroyed. Messages and timers
    // that arrive in either gap are dropped by the checks in the two handlers.
    TalkDaemon* daemon = nullptr;
    unsigned mode = ANSWER_MODE_ENABLED;
    MessageTarget* event_target() override { return this; }
    unsigned answer_mode() const override { return mode; }
    // Timers are registered with the host itself as target, so an expiry comes back through
    // handle_timer to the daemon.
    void start_timer(unsigned id, unsigned ms) override { set_timer(this, id, ms); }
    void stop_timer(unsigned id) override { kill_timer(this, id); }
    void enable_answer_command(bool) override {}
    void open_talk_window(const TalkCall&) override {}
    void post_close() override {}
    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override {
        if (daemon)
            daemon->handle_message(message, wparam, lparam);
        return 0;
    }
    void handle_timer(unsigned id) override {
        if (daemon)
            daemon->handle_timer(id);
    }
};

// Takes the responses: each must be a whole, sensible answer.
class Sink : public ResponseSink {
public:
    // The socket is ignored, which lets feed send from INVALID_SOCKET: nothing goes to the
    // network.
    void take_response(SOCKET, const CtlResponse& response, std::uint32_t) override {
        require(response.size() == 24, "a response is 24 bytes");
        require(response.reply_to.sin_family == AF_INET, "answers go to an internet address");
        ++sent;
    }
    long sent = 0;
};

// Process-wide parts that outlive a single input. What an input may change is reset or rebuilt at
// the top of LLVMFuzzerTestOneInput instead.
struct World {
    World() {
        // QCoreApplication keeps referring to argc and argv, so they are static rather than locals
        // of the constructor.
        static int argc = 1;
        static char name[] = "fuzz_request_path";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        clock = new VirtualClock;
        dns = new ScriptedResolver;
        HostEntry orbit;
        orbit.name = "orbit.example";
        dns->answer_address(inet_addr("127.0.0.1"), orbit);
        dns->stay_silent_address(inet_addr("127.0.0.2"));
        dns->answer_address(inet_addr("127.0.0.3"), orbit, 3000);
        // The pointer stays valid because the World holding the sound is never deleted.
        install_sound(&sound);
        // Every log line is formatted, into nowhere.
        log_level = LOG_TRACE;
        open_log(QStringLiteral("/dev/null"), false);
        local_users.append(std::make_unique<ListEntry>(QStringLiteral("kim")));
    }
    QCoreApplication* app;
    VirtualClock* clock;
    ScriptedResolver* dns;
    SilentSound sound;
};

// Built on the first input and kept until the process ends, so there is one application object and
// no teardown at exit.
World& world() {
    static World* w = new World;
    return *w;
}

// Checks that table, waiting list and rings agree with each other.
void check_state(TalkDaemon& daemon) {
    require(daemon.live_entries() <= MAX_LIVE_ENTRIES, "the cap holds");
    InvitationTable& table = daemon.table();
    for (std::size_t i = 0; i < table.size(); ++i) {
        Tabent* entry = table.at(i);
        const std::uint32_t id = entry->request.id_num;
        require(id >= 1 && id < INVITE_ID_LIMIT, "ids run 1 to 15999");
        const Tabent::Mark mark = entry->mark;
        require(mark == Tabent::Mark::None || mark == Tabent::Mark::Refused ||
                    mark == Tabent::Mark::NotHere || mark == Tabent::Mark::Ignored,
                "marks are none, refused, not here or ignored");
        // An entry need not have a ring, but if it has one the link must run both ways. The loop
        // over the rings below checks the same pair from the other side.
        if (entry->ring)
            require(entry->ring->entry == entry, "a ring points back at its entry");
    }
    for (std::size_t i = 0; i < daemon.ring_count(); ++i) {
        Ring* ring = daemon.ring_at(i);
        require(ring->entry && ring->entry->ring == ring, "every ring has its entry");
        bool filed = false;
        // Compares addresses, not contents: a ring whose entry was removed from the table while
        // the ring lived on would be caught here.
        for (std::size_t j = 0; j < table.size(); ++j)
            filed = filed || table.at(j) == ring->entry;
        require(filed, "a ringing entry is in the table");
    }
    for (std::size_t i = 0; i < daemon.host_requests().size(); ++i)
        require(daemon.host_requests().at(i)->entry != nullptr, "a waiting call has its entry");
}

// Runs one datagram the way the receive loop does.
void feed(TalkDaemon& daemon, int variant, const std::uint8_t* data, std::size_t length) {
    // The variant picks the request and response classes together, so an old-talk request is not
    // paired with a new-talk answer.
    std::unique_ptr<CtlMsg> request;
    std::unique_ptr<CtlResponse> response;
    if (variant == VARIANT_NTALK) {
        request = std::make_unique<NtalkCtlMsg>();
        response = std::make_unique<NtalkCtlResponse>();
    } else {
        request = std::make_unique<OtalkCtlMsg>();
        response = std::make_unique<OtalkCtlResponse>();
    }
    // Only an exact match goes on, which also keeps the copy below within the request's own
    // buffer.
    if (length != static_cast<std::size_t>(request->size()))
        return; // the receive loop ignores it
    std::memcpy(request->raw(), data, length);
    // Read before process_request runs, so the later check compares the answer with the type that
    // came in.
    const std::uint8_t type = request->type();
    const int result = daemon.process_request(request->decode(), response, inet_addr("127.0.0.1"));
    require(result == ANSWER_NOW || result == ANSWER_LATER || result == NO_ANSWER,
            "process_request says what to do");
    // For a late answer the daemon has moved the response out, leaving the pointer null. For the
    // other two results it must still be here, and NO_ANSWER simply lets it be freed on return.
    if (result == ANSWER_LATER) {
        require(response == nullptr, "a kept response is taken");
        return;
    }
    require(response != nullptr, "a response to send or drop is left");
    require(response->type() == type, "the response names the request's type");
    require(response->answer() <= BADCTLADDR, "answers are 0 to 8");
    if (result == ANSWER_NOW)
        daemon.send_response_from(INVALID_SOCKET, std::move(response), inet_addr("127.0.0.1"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    // Settings and the id counter are globals. Without these two resets an input would depend on
    // those run before it, and a saved one might not reproduce its failure.
    settings = Settings{};
    reset_invite_ids();
    Host host;
    Sink sink;
    // Host and sink are declared before the daemon because it holds references to them; they must
    // outlive it.
    auto daemon = std::make_unique<TalkDaemon>(host);
    RecordingRingPresenter presenter(daemon.get());
    host.daemon = daemon.get();
    daemon->set_response_sink(&sink);
    daemon->set_ring_presenter(&presenter);

    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t op = data[at++];
        switch (op & 3) {
        case 0:
        case 1: {
            // An op byte at the very end has no length byte. The break leaves the switch only, so
            // the state is still checked before the loop ends.
            if (at >= size)
                break;
            std::size_t length = data[at++];
            // Cuts the length to what is left: a length byte of 84 with 10 bytes remaining feeds
            // 10. This keeps at from passing size.
            length = std::min(length, size - at);
            feed(*daemon, (op & 3) == 0 ? VARIANT_NTALK : VARIANT_OTALK, data + at, length);
            at += length;
            break;
        }
        case 2:
            // The clock counts milliseconds. For op 14, 14 >> 2 is 3, so it moves on 4000; the
            // longest step is 64 seconds.
            w.clock->advance(static_cast<std::int64_t>(((op >> 2) & 63) + 1) * 1000);
            break;
        default:
            // op >> 2 runs from 0 to 63, so each action is reached by several op bytes, and the
            // higher bits are left to vary its details.
            switch ((op >> 2) % 10) {
            case 0:
                VirtualClock::process_events(); // look-up answers arrive
                break;
            case 1:
            case 2:
            case 3:
                // Does nothing unless something rings, and acts on the first ring only. Action 3
                // gives outcome 5; actions 1 and 2 take the outcome from op >> 2 modulo 3, so 1,
                // 11 and 21, all action 1, give outcomes 1, 2 and 0.
                if (daemon->ring_count() > 0)
                    presenter.press(*daemon->ring_at(0),
                                    static_cast<RingOutcome>((op >> 2) % 10 == 3 ? 5 : (op >> 2) % 3));
                break;
            case 4:
                settings.answer_flags ^= AF_ANYONE;
                break;
            case 5:
                host.mode = host.mode == ANSWER_MODE_ENABLED ? ANSWER_MODE_DISABLED
                                                              : ANSWER_MODE_ENABLED;
                break;
            case 6:
                settings.disabled_response ^= 1;
                break;
            case 7:
                // The top three bits are the timeout and the highest of them also picks the
                // action. Op 71 gives 2 with TIMEOUT_NOT_HERE, op 151 gives 4 with
                // TIMEOUT_REFUSED.
                settings.ring_timeout = (op >> 5) & 7;
                settings.timeout_action = (op & 0x80) ? TIMEOUT_REFUSED : TIMEOUT_NOT_HERE;
                break;
            case 8:
                daemon->show_answer_list();
                break;
            default:
                settings.answer_flags ^= AF_DIALOG;
                break;
            }
            break;
        }
        check_state(*daemon);
    }
    // The shutdown steps, as the icon window runs them.
    daemon->destroy_table_entries();
    daemon->destroy_host_requests();
    daemon->close_daemon_sockets();
    daemon->destroy_answer_list();
    daemon->destroy_rings();
    require(daemon->ring_count() == 0 && daemon->table().empty(), "shutdown empties everything");
    // Cut the link before the daemon goes, so that nothing is passed to a destroyed object.
    host.daemon = nullptr;
    daemon.reset();
    // Delivers what is still queued while the host exists; with its daemon null it ignores the
    // messages, and they do not reach the next input.
    VirtualClock::process_events();
    return 0;
}

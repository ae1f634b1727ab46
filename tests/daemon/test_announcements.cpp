// Announcements end to end on loopback sockets, with a scripted resolver,
// a recording presenter and virtual time: every line of the table of
// answers sent to the caller, the ring with its sound and pop-up, ring
// time-outs, several rings and the answer list, modal pop-ups with a
// DELETE arriving meanwhile, and floods that must leave the daemon serving.
#include "config/load_settings.h"
#include "config/local_user_list.h"
#include "daemon/talk_daemon.h"
#include "daemon_test_support.h"
#include "support/daemon_lab.h"
#include "support/test_log.h"
#include "platform/window_messages.h"
#include "testing/message_box_recorder.h"
#include "testing/recording_ring_presenter.h"
#include "testing/scripted_resolver.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zk;
using namespace zk::test;

namespace {

// The invitation table's limits as the README gives them.
constexpr std::size_t TABLE_ENTRIES = 1024;
// The share of one source host. The test of the full table files 1023 entries and has to spread
// them over 32 made-up hosts, as 31 hosts could take only 992.
constexpr std::size_t ENTRIES_PER_HOST = 32;

// A resolver that cannot start any look-up.
class RefusingResolver : public Resolver {
public:
    // Puts itself in place of the current resolver and keeps that one for the destructor. The
    // object must therefore go before the resolver it replaced does, or the destructor would
    // install a dangling pointer.
    RefusingResolver() : previous_(install_resolver(this)) {}
    ~RefusingResolver() override { install_resolver(previous_); }
    // A copy would put the earlier resolver back a second time, possibly while another one is
    // installed, so copying is ruled out.
    RefusingResolver(const RefusingResolver&) = delete;
    RefusingResolver& operator=(const RefusingResolver&) = delete;
    // Fails at once in the way of the Windows asynchronous look-ups: the error is set for the
    // thread and the returned handle is 0, so no message will follow.
    TaskHandle get_host_by_name(MessageTarget*, unsigned, const std::string&, HostEntry*) override {
        set_last_socket_error(WSAENOBUFS);
        return 0;
    }
    TaskHandle get_host_by_addr(MessageTarget*, unsigned, std::uint32_t, HostEntry*) override {
        set_last_socket_error(WSAENOBUFS);
        return 0;
    }
    // No look-up was started, so there is no task that could be cancelled.
    int cancel(TaskHandle) override { return SOCKET_ERROR; }

private:
    // Not owned; it is only put back.
    Resolver* previous_;
};

} // namespace

// Sends real datagrams to the daemon over loopback and compares what comes out on each side: the
// answer at the caller, the presenter's record of pop-ups, the sounds, the log and the windows
// opened. Name look-ups follow the script in dns and time moves through clock->advance(), so waits
// of a minute cost nothing and end at an exact moment. The log and the caller live for the whole
// run, while the presenter is made anew for each test and each data row.
class TestAnnouncements : public QObject, public DaemonLab {
    Q_OBJECT

    QTemporaryDir dir;
    // fresh() hands out the lines logged since it was last called. A call whose result is dropped
    // therefore clears away what the preparation of a test has logged.
    std::unique_ptr<TestLog> log;
    // Shared by the tests, which is why cleanup() has to empty its sockets.
    std::unique_ptr<Caller> caller;
    // Must outlive the daemon's use of it, since the daemon holds only a plain pointer.
    std::unique_ptr<RecordingRingPresenter> presenter;

    // Builds a call to kim, the one name in the local user list. Two calls with the same names and
    // pid are the same call to the daemon, and the id then decides whether the second is a repeat
    // or a re-announcement.
    RequestFields announcement(const std::string& from = "alice", std::uint32_t id = 0,
                             int variant = VARIANT_NTALK) const {
        RequestFields fields = caller->request_fields(variant, ANNOUNCE);
        fields.l_name = from;
        fields.r_name = "kim";
        fields.r_tty = "pts/3";
        fields.id_num = id;
        return fields;
    }

    // The variant in the fields picks the port too, so an old-talk request arrives at the old-talk
    // socket.
    void send(const RequestFields& fields) { caller->send(request_image(fields), port(fields.variant)); }

    // The answer that comes at once (bounded wait).
    std::optional<Answer> answer(int variant = VARIANT_NTALK) { return caller->receive(variant); }
    // The code of the answer that comes at once, or -1 when none came.
    int answer_code(int variant = VARIANT_NTALK) {
        const std::optional<Answer> got = answer(variant);
        return got ? int(got->answer()) : -1;
    }

    // True when no answer came while the event loop ran a few rounds.
    bool no_answer() {
        // The condition is never met, so the event loop runs to the end of its bound and a late
        // answer has time to arrive before the socket is looked at.
        pump_until([] { return false; }, 5);
        return caller->nothing_waiting();
    }

    // Rings alice@orbit.example (or from@...) and returns the caller's answer.
    Answer ring(const std::string& from = "alice", std::uint32_t id = 0) {
        send(announcement(from, id));
        std::optional<Answer> got = answer();
        if (!got) {
            // qFail records the failure without leaving the function. The QFAIL macro cannot be
            // used here, because its bare return does not fit a function that has a result.
            QTest::qFail("no answer to an announcement", __FILE__, __LINE__);
            return Answer{};
        }
        return *got;
    }

    // Null when nothing rings and also when several calls ring, so a non-null result proves the
    // count as well.
    Ring* only_ring() const { return daemon->ring_count() == 1 ? daemon->ring_at(0) : nullptr; }

private Q_SLOTS:
    void initTestCase() {
        log = std::make_unique<TestLog>();
        QVERIFY(log->is_open());
        caller = std::make_unique<Caller>();
    }
    void cleanupTestCase() {
        caller.reset();
        log.reset();
    }
    // Brings settings, users, lab, presenter and ids to a known start, and opens the sockets last,
    // so no call can reach a daemon that has no presenter yet.
    void init() {
        reset_config_state();
        local_users.append(std::make_unique<ListEntry>(QStringLiteral("kim")));
        make_lab();
        // The usual script: the caller's address is answered without delay. Tests that need a
        // late, failing or silent look-up replace it.
        dns->answer_address(loopback, named("orbit.example"));
        presenter = std::make_unique<RecordingRingPresenter>(daemon.get());
        daemon->set_ring_presenter(presenter.get());
        // The first entry of each test gets id 1 and the next id 2, and the expected ids in the
        // tests rest on that.
        reset_invite_ids();
        QVERIFY(daemon->open_daemon_sockets(0, 0));
        // Drops what was logged while the daemon started.
        log->fresh();
    }
    void cleanup() {
        // The daemon goes first, while the presenter it points to still exists.
        end_daemon();
        presenter.reset();
        end_lab();
        VirtualClock::process_events();
        // The caller outlives the test, so an answer left unread would be taken for the reply to
        // the first request of the next test.
        while (!caller->nothing_waiting())
            caller->receive(VARIANT_NTALK, 1);
        reset_config_state();
    }

    // Each row names a situation, the code the caller must get, the rule for the id in the answer
    // and the moment the answer leaves. "entry" is the id of the table entry and "request" the id
    // just sent. "fresh" means 2, because the entry got id 1 when it first rang.
    void answers_sent_to_the_caller_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("id_rule"); // zero, entry, request or fresh
        QTest::addColumn<QString>("sent");    // now, after look-up or after time-out
        QTest::newRow("disabled, not here") << "disabled not here" << int(NOT_HERE) << "zero" << "now";
        QTest::newRow("disabled, refuse") << "disabled refuse" << int(PERMISSION_DENIED) << "zero" << "now";
        QTest::newRow("disabled while ringing") << "disabled while ringing" << int(PERMISSION_DENIED) << "zero" << "now";
        QTest::newRow("not a local user") << "stranger" << int(NOT_HERE) << "zero" << "now";
        QTest::newRow("a local user, users only") << "local user" << int(SUCCESS) << "entry" << "after look-up";
        QTest::newRow("look-up cannot start") << "no look-up" << int(FAILED) << "zero" << "now";
        QTest::newRow("look-up answers") << "resolved" << int(SUCCESS) << "entry" << "after look-up";
        QTest::newRow("look-up fails") << "unresolved" << int(SUCCESS) << "entry" << "after look-up";
        QTest::newRow("look-up refused, the resolver's line full") << "line full" << int(SUCCESS) << "entry" << "after look-up";
        QTest::newRow("look-up silent") << "silent" << int(SUCCESS) << "entry" << "after time-out";
        QTest::newRow("again while pending, higher id") << "pending higher" << int(SUCCESS) << "request" << "after look-up";
        QTest::newRow("again while pending, same id") << "pending same" << int(SUCCESS) << "zero" << "after look-up";
        QTest::newRow("filed, id not above") << "duplicate" << int(SUCCESS) << "entry" << "now";
        QTest::newRow("re-announced, refused") << "marked refused" << int(PERMISSION_DENIED) << "fresh" << "now";
        QTest::newRow("re-announced, ignored") << "marked ignored" << int(SUCCESS) << "fresh" << "now";
        QTest::newRow("re-announced, not here") << "marked not here" << int(NOT_HERE) << "fresh" << "now";
        QTest::newRow("re-announced, unmarked") << "unmarked" << int(SUCCESS) << "fresh" << "now";
    }
    // Works in four stages: the situation prepares resolver, settings or an earlier call; the
    // request is sent; an answer that is held back is released by a look-up or by time; then the
    // answer, the log, the rings and the sounds are compared with the row.
    void answers_sent_to_the_caller() {
        QFETCH(QString, situation);
        QFETCH(int, code);
        QFETCH(QString, id_rule);
        QFETCH(QString, sent);
        // Stays empty in the other rows. Where it is set, it replaces the scripted resolver until
        // the function returns.
        std::unique_ptr<RefusingResolver> refusing;
        RequestFields fields = announcement("alice", 0);
        std::uint32_t entry_id = 1;
        QString expected_log;
        QString expected_host = QStringLiteral("orbit.example");

        if (situation == QLatin1String("disabled not here")) {
            host->mode = ANSWER_MODE_DISABLED;
            // Chooses the "not here" reply of a disabled daemon. The next situation leaves the
            // setting at its default and is refused instead.
            settings.disabled_response = 1;
            expected_log = QStringLiteral("Disabled - not here.");
        } else if (situation == QLatin1String("disabled refuse")) {
            host->mode = ANSWER_MODE_DISABLED;
            expected_log = QStringLiteral("Disabled - refusing.");
        } else if (situation == QLatin1String("disabled while ringing")) {
            // The call rings before the daemon is disabled. Its next request, with id 99 well
            // above the filed 1, must be denied, while the ring itself stays.
            ring();
            host->mode = ANSWER_MODE_DISABLED;
            fields.id_num = 99;
        } else if (situation == QLatin1String("stranger")) {
            // Without AF_ANYONE only listed users can be called. The name is checked before a
            // look-up starts, so the answer leaves at once.
            settings.answer_flags &= ~AF_ANYONE;
            fields.r_name = "stranger";
        } else if (situation == QLatin1String("local user")) {
            settings.answer_flags &= ~AF_ANYONE;
            // The delay of 500 ms keeps the look-up open long enough to see that the answer is
            // held back.
            dns->answer_address(loopback, named("orbit.example"), 500);
        } else if (situation == QLatin1String("resolved")) {
            dns->answer_address(loopback, named("orbit.example"), 500);
        } else if (situation == QLatin1String("no look-up")) {
            // The resolver sets WSAENOBUFS, whose number 10055 then appears in the log entry.
            refusing = std::make_unique<RefusingResolver>();
            expected_log = QStringLiteral("Starting async GetHostByAddr : Error #10055");
        } else if (situation == QLatin1String("unresolved")) {
            // Error 11001 is "host not found". The call still rings, with the address standing in
            // for the name.
            dns->fail_address(loopback, WSAHOST_NOT_FOUND, 500);
            expected_host = QStringLiteral("127.0.0.1");
            expected_log = QStringLiteral("DNS error (11001), trying IP addr method.");
        } else if (situation == QLatin1String("line full")) {
            // What the real resolver answers at once beyond its waiting line.
            dns->fail_address(loopback, WSATRY_AGAIN, 500);
            expected_host = QStringLiteral("127.0.0.1");
            expected_log = QStringLiteral("DNS error (11002), trying IP addr method.");
        } else if (situation == QLatin1String("silent")) {
            dns->stay_silent_address(loopback);
            expected_host = QStringLiteral("127.0.0.1");
            expected_log = QStringLiteral("TalkIcon DNS Timeout");
        } else if (situation.startsWith(QLatin1String("pending"))) {
            // With a silent resolver the first request stays pending, so the one sent further down
            // meets a call whose look-up is still open.
            dns->stay_silent_address(loopback);
            send(fields);
            QVERIFY(no_answer());
            // Id 7 is above the 0 of the first request and comes back in the answer. Sending 0
            // again brings back 0.
            fields.id_num = situation == QLatin1String("pending higher") ? 7 : 0;
            if (fields.id_num > 0)
                entry_id = 2; // the entry takes a fresh id
        } else if (situation == QLatin1String("duplicate")) {
            // The finished call is filed under id 1. Sending id 1 once more is not above it, so it
            // is a repeat and gets the same id without ringing.
            QCOMPARE(ring().id_num(), 1u);
            fields.id_num = 1;
            expected_log = QStringLiteral("Got a duplicate request!");
        } else if (situation.startsWith(QLatin1String("marked")) || situation == QLatin1String("unmarked")) {
            ring();
            // An accepted call leaves its entry unmarked, which makes this starting value the case
            // of the "unmarked" row.
            RingOutcome outcome = RingOutcome::Accepted;
            if (situation == QLatin1String("marked refused")) {
                outcome = RingOutcome::Refused;
                expected_log = QStringLiteral("Refusing announce (tabent marked).");
            } else if (situation == QLatin1String("marked ignored")) {
                outcome = RingOutcome::Ignored;
                expected_log = QStringLiteral("Ignoring announce... (tabent marked)");
            } else if (situation == QLatin1String("marked not here")) {
                outcome = RingOutcome::NotHere;
                expected_log = QStringLiteral("Indicating not here... (tabent marked)");
            } else {
                expected_log = QStringLiteral("Calling announce from reannounce...");
            }
            // Ends the ring but keeps the table entry, whose mark then decides how the next
            // request is answered.
            presenter->press(*only_ring(), outcome);
            QCOMPARE(daemon->ring_count(), size_t{0});
            fields.id_num = 2; // the caller's last id + 1
        }
        // The counts are taken after the preparation, so rings and beeps made there are not
        // charged to the request under test.
        log->fresh();
        const std::size_t calls_before = presenter->calls.size();
        const std::size_t rings_before = daemon->ring_count();
        const int beeps_before = sounds->beeps;
        send(fields);

        // First waits until the daemon holds one look-up with a prepared response, then checks
        // that nothing has left. Looking at the socket alone could pass simply because the request
        // was not read yet.
        if (sent != QLatin1String("now")) {
            // Held back while the caller's name is looked up.
            QVERIFY(pump_until([&] { return daemon->host_requests().size() == 1 &&
                                            daemon->host_requests().at(0)->response; }));
            QVERIFY(no_answer());
        }
        if (sent == QLatin1String("after look-up")) {
            // The pending rows have a silent resolver, so their look-up is finished by hand. The
            // others come due when the clock reaches 500 ms.
            if (situation.startsWith(QLatin1String("pending")))
                QVERIFY(dns->complete(dns->pending().front(), named("orbit.example")));
            else
                clock->advance(500);
        } else if (sent == QLatin1String("after time-out")) {
            // The limit is one minute: after 59 s the answer is still held, and one second later
            // the look-up is cancelled and the answer leaves.
            clock->advance(59'000);
            QVERIFY(no_answer());
            QCOMPARE(daemon->host_requests().size(), size_t{1});
            clock->advance(1000);
            QCOMPARE(dns->cancels(), 1);
        }
        const std::optional<Answer> got = answer();
        QVERIFY(got.has_value());
        QCOMPARE(int(got->answer()), code);
        QCOMPARE(got->type(), ANNOUNCE);
        // Stays 0 for the rule "zero", which has no branch of its own.
        std::uint32_t expected_id = 0;
        if (id_rule == QLatin1String("entry"))
            expected_id = entry_id;
        else if (id_rule == QLatin1String("request"))
            expected_id = fields.id_num;
        else if (id_rule == QLatin1String("fresh"))
            expected_id = 2;
        QCOMPARE(got->id_num(), expected_id);
        QVERIFY(no_answer()); // one answer only: a dropped earlier response stays unsent

        const QStringList lines = log->fresh();
        if (!expected_log.isEmpty())
            QVERIFY2(lines.contains(expected_log), qPrintable(lines.join(QLatin1Char('\n'))));
        // Among the answers sent at once, the unmarked re-announcement alone rings. The ones that
        // waited for a look-up all do.
        const bool rings_now = sent != QLatin1String("now") || situation == QLatin1String("unmarked");
        if (rings_now) {
            QVERIFY(only_ring() != nullptr);
            // The unmarked call rings again without a host text, so the presenter records "show
            // alice@" with nothing behind the @.
            const QString host_text = situation == QLatin1String("unmarked") ? QString() : expected_host;
            QCOMPARE(only_ring()->host, host_text);
            QCOMPARE(presenter->calls.back(), QStringLiteral("show alice@") + host_text);
            QVERIFY(lines.contains(QStringLiteral("Got talk request from alice@") + expected_host) ||
                    situation == QLatin1String("unmarked"));
            QVERIFY(host->answer_enabled);
            QCOMPARE(sounds->beeps, beeps_before + 1);
        } else {
            QCOMPARE(daemon->ring_count(), rings_before);
            QCOMPARE(presenter->calls.size(), calls_before); // no pop-up, no focus
            QCOMPARE(sounds->beeps, beeps_before);           // and no sound
        }
        // Neither a refusal nor an answer with id 0 may leave a look-up behind, or a second answer
        // could follow later.
        if (code != SUCCESS || id_rule == QLatin1String("zero"))
            QVERIFY(daemon->host_requests().empty());
    }

    // "played" says whether the file was handed to the sound output, and "beeps" whether the
    // system beep stood in for it.
    void a_ring_sounds_as_the_settings_say_data() {
        QTest::addColumn<bool>("sound_on");
        QTest::addColumn<bool>("output");
        QTest::addColumn<QString>("ring_sound");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<bool>("played");
        QTest::addColumn<int>("beeps");
        QTest::newRow("wave file") << true << true << "ring.wav" << true << true << 0;
        QTest::newRow("no audio output") << true << false << "ring.wav" << true << false << 1;
        QTest::newRow("system beep, any case") << true << true << "<SYSTEM Beep>" << true << false << 1;
        // The file is tried first, so it counts as played, and the beep follows because the output
        // reports that it failed.
        QTest::newRow("file that will not play") << true << true << "ring.wav" << false << true << 1;
        QTest::newRow("missing file") << true << true << "gone.wav" << true << false << 1;
        // Neither file nor beep: with the sound flag off there is no fallback either.
        QTest::newRow("sound off") << false << true << "ring.wav" << true << false << 0;
    }
    void a_ring_sounds_as_the_settings_say() {
        QFETCH(bool, sound_on);
        QFETCH(bool, output);
        QFETCH(QString, ring_sound);
        QFETCH(bool, plays);
        QFETCH(bool, played);
        QFETCH(int, beeps);
        QFile wave(dir.filePath(QStringLiteral("ring.wav")));
        QVERIFY(wave.open(QIODevice::WriteOnly));
        // The file has to exist, as the "missing file" row depends on the difference. Whether it
        // plays is decided by sounds->plays and not by its content.
        wave.write("RIFF");
        wave.close();
        // The name of the system beep begins with "<" and is passed on as it is. File names get
        // the folder's path in front.
        if (!ring_sound.startsWith(QLatin1Char('<')))
            ring_sound = dir.filePath(ring_sound);
        settings.ring_sound = ring_sound;
        if (!sound_on)
            settings.answer_flags &= ~AF_SOUND;
        sounds->output = output;
        sounds->plays = plays;
        ring();
        QCOMPARE(sounds->played.size(), size_t(played ? 1 : 0));
        if (played)
            QCOMPARE(sounds->played[0], wave.fileName());
        QCOMPARE(sounds->beeps, beeps);
    }

    void a_ring_times_out_with_its_action_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mark");
        QTest::newRow("refuse") << TIMEOUT_REFUSED << "refused." << 0;
        QTest::newRow("not here") << TIMEOUT_NOT_HERE << "refused w/'not here'." << 1;
    }
    // Lets a ring run into its time limit and follows the result as far as the answer to the
    // caller's next request.
    void a_ring_times_out_with_its_action() {
        QFETCH(int, action);
        QFETCH(QString, text);
        QFETCH(int, mark);
        settings.ring_timeout = 10;
        settings.timeout_action = action;
        ring();
        // Fetched while the call rings: the ring is gone after the time-out, but the table entry
        // stays and holds the mark.
        Tabent* entry = only_ring()->entry;
        QVERIFY(host->timer_running(RING_TIMER));
        log->fresh();
        // With a limit of 10 s the call still rings after 9,000 ms and has ended after 1,000 ms
        // more.
        clock->advance(9000);
        QVERIFY(only_ring() != nullptr);
        clock->advance(1000);
        QCOMPARE(daemon->ring_count(), size_t{0});
        QVERIFY(entry->mark == static_cast<Tabent::Mark>(mark));
        const QStringList lines = log->fresh();
        QVERIFY(lines.contains(QStringLiteral("...Finishing ring #0 with action %1").arg(action)));
        QVERIFY(lines.contains(QStringLiteral("Talk from alice@orbit.example ") + text));
        // With the last ring gone, both the answer command and the ring timer must be off.
        QVERIFY(!host->answer_enabled);
        QVERIFY(!host->timer_running(RING_TIMER));
        QCOMPARE(presenter->calls.back(), QStringLiteral("close alice@orbit.example"));
        // The caller hears of it at the next re-announcement.
        send(announcement("alice", 50));
        // The time-out itself sends nothing. The mark answers the new request with id 50: 0 gives
        // PERMISSION_DENIED and 1 gives NOT_HERE.
        QCOMPARE(answer_code(), mark == 0 ? int(PERMISSION_DENIED) : int(NOT_HERE));
    }

    void a_ring_without_a_time_out_rings_on() {
        ring();
        // Ten minutes pass with no limit set, and neither the ring nor its timer may stop.
        clock->advance(600'000);
        QVERIFY(only_ring() != nullptr);
        QVERIFY(host->timer_running(RING_TIMER));
    }

    // Three calls ring at positions 0, 1 and 2 and are answered out of order. A ring that ends
    // leaves no gap, so the calls behind it move up by one position.
    void several_rings_are_listed_and_answered_one_by_one() {
        QVERIFY(!host->answer_enabled);
        daemon->show_answer_list(); // nothing rings: the command grays itself
        QCOMPARE(host->answer_changes, std::vector<bool>{false});
        QVERIFY(!presenter->answer_list_open());

        ring("alice");
        ring("bob");
        daemon->show_answer_list();
        QVERIFY(presenter->answer_list_open());
        QCOMPARE(presenter->list_lines().size(), size_t{2});
        QCOMPARE(presenter->list_lines()[0]->caller_text(), QStringLiteral("alice@orbit.example"));
        QCOMPARE(presenter->list_lines()[1]->caller_text(), QStringLiteral("bob@orbit.example"));
        ring("carol"); // arrives while the list is open
        QCOMPARE(presenter->calls.back(), QStringLiteral("list-add carol@orbit.example"));

        // Bob sits in the middle. Once he is refused, carol moves from position 1 + 1 to 1 and
        // alice stays at 0.
        Ring* bob = daemon->ring_at(1);
        Tabent* bob_entry = bob->entry;
        presenter->press(*bob, RingOutcome::Refused);
        QVERIFY(bob_entry->mark == Tabent::Mark::Refused);
        QCOMPARE(daemon->ring_count(), size_t{2});
        QCOMPARE(presenter->list_lines().size(), size_t{2});

        Ring* alice = daemon->ring_at(0);
        // Copied before the press, because the ring does not outlive its answer and the window's
        // address is compared afterwards.
        const std::uint32_t alice_address = alice->caller;
        presenter->press(*alice, RingOutcome::Accepted);
        QCOMPARE(host->talk_windows.size(), size_t{1});
        const TalkCall& window = host->talk_windows[0];
        QCOMPARE(window.variant, VARIANT_NTALK);
        QCOMPARE(window.remote_user, QStringLiteral("alice"));
        QCOMPARE(window.local_user, QStringLiteral("kim"));
        QCOMPARE(window.host, QStringLiteral("orbit.example"));
        QCOMPARE(window.tty, QString());
        QCOMPARE(window.remote_address, alice_address);
        // The window answers a call that came in, so it must not act as the side that started it.
        QVERIFY(!window.initiator);
        // Carol still rings, so the command stays available until her call is answered too.
        QVERIFY(host->answer_enabled);

        // With alice and bob gone, position 0 is carol.
        presenter->press(*daemon->ring_at(0), RingOutcome::Ignored);
        QCOMPARE(daemon->ring_count(), size_t{0});
        QVERIFY(!host->answer_enabled);
        QVERIFY(!host->timer_running(RING_TIMER));
        QVERIFY(!presenter->answer_list_open()); // its last line went
        const QStringList lines = log->fresh();
        QVERIFY(lines.contains(QStringLiteral("Talk from bob@orbit.example refused.")));
        QVERIFY(lines.contains(QStringLiteral("Talk from alice@orbit.example accepted.")));
        QVERIFY(lines.contains(QStringLiteral("Talk from carol@orbit.example ignored.")));
    }

    void a_flood_of_calls_keeps_a_few_pop_ups_and_a_pop_up_for_another_host() {
        // Counts the presenter's records that begin with a text. The result is a signed difference
        // type, hence the comparisons with long values.
        auto count_calls = [&](const QString& prefix) {
            return std::count_if(presenter->calls.begin(), presenter->calls.end(),
                                 [&](const QString& c) { return c.startsWith(prefix); });
        };
        // One host floods with distinct calls: only a few of them ring.
        for (int n = 0; n < 60; ++n)
            send(announcement("flood" + std::to_string(n)));
        int failed = 0, succeeded = 0;
        // Each of the 60 requests gets an answer, refused or not, so exactly 60 are read and
        // sorted by code.
        for (int n = 0; n < 60; ++n) {
            const std::optional<Answer> got = answer();
            QVERIFY(got.has_value());
            (got->answer() == FAILED ? failed : succeeded) += 1;
        }
        QCOMPARE(succeeded, static_cast<int>(MAX_RINGS_PER_SOURCE));
        QCOMPARE(failed, 60 - static_cast<int>(MAX_RINGS_PER_SOURCE));
        // The refusals share a single log entry, so a flood of calls does not become a flood in
        // the log.
        QCOMPARE(log->fresh().count(
                     QStringLiteral("127.0.0.1 has %1 calls ringing, refusing its new calls")
                         .arg(MAX_RINGS_PER_SOURCE)),
                 1);
        QCOMPARE(daemon->ring_count(), MAX_RINGS_PER_SOURCE);

        // Callers from other hosts: the first still gets a pop-up, the rest
        // ring in the answer list, which opens by itself.
        std::vector<std::unique_ptr<Caller>> hosts;
        for (std::uint32_t n = 0; n < 20; ++n) {
            const std::uint32_t address = htonl(ntohl(inet_addr("127.0.5.1")) + n);
            hosts.push_back(std::make_unique<Caller>(address));
            RequestFields fields = announcement("genuine" + std::to_string(n));
            // The answer goes where these two fields say, so they must name the socket that will
            // wait for it.
            fields.ctl_address = address;
            fields.ctl_port = hosts.back()->port();
            hosts.back()->send(request_image(fields), port());
            const std::optional<Answer> got = hosts.back()->receive(VARIANT_NTALK);
            QVERIFY(got.has_value());
            QCOMPARE(got->answer(), SUCCESS);
        }
        QCOMPARE(daemon->ring_count(), MAX_RINGS_PER_SOURCE + 20);
        // The pop-ups stop at their bound although more calls ring. The first call from another
        // host still gets one, so the flooding host cannot have used them all.
        QCOMPARE(count_calls(QStringLiteral("show ")), static_cast<long>(MAX_RING_POPUPS));
        QCOMPARE(count_calls(QStringLiteral("show genuine0@127.0.5.1")), 1L);
        QCOMPARE(count_calls(QStringLiteral("list-show")), 1L);
        QVERIFY(presenter->answer_list_open());
        // The list holds the calls that have a pop-up as well as those that have none.
        QCOMPARE(presenter->list_lines().size(), MAX_RINGS_PER_SOURCE + 20);
        QCOMPARE(presenter->list_lines().back()->caller_text(),
                 QStringLiteral("genuine19@127.0.5.20"));
        QCOMPARE(sounds->beeps, static_cast<int>(MAX_RINGS_PER_SOURCE) + 20); // each rang

        // A pop-up that closes makes room for the next new call's pop-up.
        presenter->press(*daemon->ring_at(0), RingOutcome::Refused);
        // A host that has not called before, so its own share is untouched and the number of
        // pop-ups is the limit being tried.
        hosts.push_back(std::make_unique<Caller>(inet_addr("127.0.6.1")));
        RequestFields late = announcement("late");
        late.ctl_address = inet_addr("127.0.6.1");
        late.ctl_port = hosts.back()->port();
        hosts.back()->send(request_image(late), port());
        QVERIFY(hosts.back()->receive(VARIANT_NTALK).has_value());
        // The call enters the open list after its pop-up was shown, so the list entry is the last
        // record and the pop-up is counted separately.
        QCOMPARE(presenter->calls.back(), QStringLiteral("list-add late@127.0.6.1"));
        QCOMPARE(count_calls(QStringLiteral("show late@127.0.6.1")), 1L);
    }

    // Compares a repeat with a re-announcement of a call that still rings. The entry has id 1:
    // sending 1 again changes nothing, while sending 2 sounds again and raises the pop-up already
    // there.
    void a_re_announcement_while_ringing_sounds_and_raises_again() {
        const Answer first = ring("alice", 0);
        const int beeps = sounds->beeps;
        send(announcement("alice", first.id_num())); // a repeat: no sound, no pop-up
        const std::optional<Answer> repeat = answer();
        QVERIFY(repeat.has_value());
        QCOMPARE(repeat->id_num(), first.id_num());
        QCOMPARE(sounds->beeps, beeps);
        send(announcement("alice", first.id_num() + 1));
        const std::optional<Answer> again = answer();
        QVERIFY(again.has_value());
        QCOMPARE(again->answer(), SUCCESS);
        QCOMPARE(again->id_num(), 2u);
        QCOMPARE(sounds->beeps, beeps + 1);
        QCOMPARE(presenter->calls.back(), QStringLiteral("raise alice@orbit.example"));
        // The ring was raised and not doubled.
        QCOMPARE(daemon->ring_count(), size_t{1});
    }

    // A new call from the party a window of ours rings: that window takes it
    // (SUCCESS at once, nothing filed or rung); otherwise it rings as usual.
    void a_crossing_call_goes_to_the_window_ringing_its_caller_data() {
        // The second column decides whether ctl_addr agrees with the address the datagram came
        // from. A window is asked only when the two agree.
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("ctl_addr_is_the_sender");
        QTest::newRow("a window takes it") << true << true;
        QTest::newRow("no window rings that party") << false << true;
        QTest::newRow("ctl_addr names another host than the sender's") << true << false;
    }
    void a_crossing_call_goes_to_the_window_ringing_its_caller() {
        QFETCH(bool, taken);
        QFETCH(bool, ctl_addr_is_the_sender);
        host->takes_crossing_calls = taken;
        RequestFields fields = announcement("alice", 0);
        // The datagram still leaves from the caller's own address; only the place for the answer
        // changes.
        if (!ctl_addr_is_the_sender)
            fields.ctl_address = inet_addr("127.0.0.9"); // where nobody answers
        send(fields);
        // This row ends here. No answer can reach the caller, so what remains to check is that no
        // window was offered the call.
        if (!ctl_addr_is_the_sender) {
            QVERIFY(no_answer()); // the answer went to 127.0.0.9
            QVERIFY(host->crossing_calls.empty());
            return;
        }
        if (taken) {
            const std::optional<Answer> got = answer();
            QVERIFY(got.has_value());
            QCOMPARE(got->answer(), SUCCESS);
            // The answer carries a usable id although no table entry stands behind it.
            QVERIFY(got->id_num() != 0);
            QCOMPARE(daemon->ring_count(), std::size_t{0});
            QCOMPARE(daemon->live_entries(), std::size_t{0});
            QVERIFY(presenter->calls.empty());
        } else {
            const std::optional<Answer> got = answer();
            QVERIFY(got.has_value());
            QCOMPARE(got->answer(), SUCCESS);
            QCOMPARE(daemon->ring_count(), std::size_t{1});
        }
        // The window is asked exactly once, whether it takes the call or not.
        QCOMPARE(host->crossing_calls.size(), std::size_t{1});
        const TalkCall& call = host->crossing_calls.front();
        QCOMPARE(call.remote_user, QStringLiteral("alice"));
        QCOMPARE(call.local_user, QStringLiteral("kim"));
        QCOMPARE(call.remote_address, loopback);
        QCOMPARE(call.variant, VARIANT_NTALK);
    }

    // The caller is the host the datagram came from; ctl_addr only says where
    // the answer goes. Real datagrams from several loopback addresses.
    void the_caller_is_named_by_the_datagrams_source_data() {
        QTest::addColumn<QString>("earlier");  // who sent the same call first, if anyone
        QTest::addColumn<QString>("source");   // where the call comes from
        QTest::addColumn<QString>("ctl");      // what its ctl_addr names
        QTest::addColumn<QString>("shown");    // the ring's caller text
        QTest::addColumn<int>("rings");
        QTest::newRow("ctl_addr is the source") << "" << "127.0.0.1" << "127.0.0.1" << "alice@orbit.example" << 1;
        QTest::newRow("ctl_addr names another address") << "" << "127.0.7.3" << "127.0.7.2" << "alice@three.example via 127.0.7.2" << 1;
        QTest::newRow("a third host sent it first") << "127.0.7.9" << "127.0.0.1" << "127.0.0.1" << "alice@orbit.example" << 2;
        QTest::newRow("the same host sent it first") << "127.0.0.1" << "127.0.0.1" << "127.0.0.1" << "alice@orbit.example" << 1;
    }
    // Separates the host that sends from the host that ctl_addr names, and checks that the answer
    // follows the second while the name, the ring and the later talk window follow the first.
    void the_caller_is_named_by_the_datagrams_source() {
        QFETCH(QString, earlier);
        QFETCH(QString, source);
        QFETCH(QString, ctl);
        QFETCH(QString, shown);
        QFETCH(int, rings);
        const auto address = [](const QString& dotted_text) { return inet_addr(qPrintable(dotted_text)); };
        // Each address has a name of its own, so a ring named after the wrong one would show it at
        // once.
        dns->answer_address(address(QStringLiteral("127.0.7.2")), named("two.example"));
        dns->answer_address(address(QStringLiteral("127.0.7.3")), named("three.example"));
        dns->answer_address(address(QStringLiteral("127.0.7.9")), named("nine.example"));

        if (!earlier.isEmpty()) {
            // The same names and pid, from where the table says.
            Caller first(address(earlier));
            // The names and pid are the same as in the main call. From another host this must
            // still count as a different call, and from the same host as a repeat.
            RequestFields copy = announcement("alice", 0);
            copy.ctl_address = address(earlier);
            copy.ctl_port = first.port();
            first.send(request_image(copy), port());
            const std::optional<Answer> got = first.receive(VARIANT_NTALK);
            QVERIFY(got.has_value());
            QCOMPARE(got->id_num(), 1u);
        }
        log->fresh();
        // One socket sends and the other waits where ctl_addr points. They stay separate even when
        // both have the same address, so an answer sent back to the sending port is noticed.
        Caller sender(address(source));
        Caller answered_at(address(ctl));
        RequestFields call = announcement("alice", 0);
        call.ctl_address = address(ctl);
        call.ctl_port = answered_at.port();
        sender.send(request_image(call), port());

        // The answer goes where ctl_addr says, and only there.
        const std::optional<Answer> got = answered_at.receive(VARIANT_NTALK);
        QVERIFY(got.has_value());
        QCOMPARE(got->answer(), SUCCESS);
        // A repeat from the same host gets the filed id 1 again. Otherwise the id equals the
        // number of rings: 1 for a first call, 2 after a third host's call took id 1.
        QCOMPARE(got->id_num(), earlier == source ? 1u : std::uint32_t(rings));
        pump_until([] { return false; }, 5);
        QVERIFY(sender.nothing_waiting());

        QCOMPARE(daemon->ring_count(), std::size_t(rings));
        // The newest ring stands last: position 1 when a third host rang before, otherwise 0.
        Ring* ring = daemon->ring_at(std::size_t(rings) - 1);
        QCOMPARE(ring->caller_text(), shown);
        QCOMPARE(ring->caller, address(source));
        QCOMPARE(presenter->calls.back(), QStringLiteral("show ") + shown);
        // The source's name is asked for, never ctl_addr's.
        const std::vector<std::uint32_t>& asked = dns->addresses_asked();
        // Once in each row: the repeat is answered from the filed entry and needs no second
        // look-up.
        QCOMPARE(std::count(asked.begin(), asked.end(), address(source)), 1L);
        if (ctl != source)
            QCOMPARE(std::count(asked.begin(), asked.end(), address(ctl)), 0L);
        // A repeat is not logged as a new request, so the row with the same host is left out.
        if (earlier != source)
            QVERIFY(log->fresh().contains(QStringLiteral("Got talk request from ") + shown));

        // Talk: the answering window asks the source's daemon, by its name.
        presenter->press(*ring, RingOutcome::Accepted);
        QCOMPARE(host->talk_windows.size(), std::size_t{1});
        QCOMPARE(host->talk_windows[0].remote_address, address(source));
        QCOMPARE(host->talk_windows[0].host, shown.section(u'@', 1).section(u' ', 0, 0));
        QVERIFY(log->fresh().contains(QStringLiteral("Talk from ") + shown + QStringLiteral(" accepted.")));
    }

    void sound_only_rings_without_a_pop_up() {
        // Sound and calls from anyone stay on, and no other flag does. The call can then be
        // reached through the answer list alone.
        settings.answer_flags = AF_SOUND | AF_ANYONE;
        ring();
        QVERIFY(only_ring() != nullptr);
        QVERIFY(presenter->calls.empty());
        QVERIFY(host->answer_enabled);
        daemon->show_answer_list();
        QCOMPARE(presenter->list_lines().size(), size_t{1});
    }

    // Lets the caller give up while the pop-up still waits for a reply. The pop-up runs an event
    // loop of its own, and the daemon has to serve the DELETE from inside it.
    void a_delete_while_a_modal_pop_up_runs_withdraws_the_ring() {
        settings.sysmodal_rings = true;
        std::optional<Answer> announced;
        std::optional<Answer> delete_answer;
        bool was_modal = false;
        bool hook_done = false;
        // Runs inside the pop-up's loop. Results are only noted here and checked outside, since a
        // failed check in a lambda would return from the lambda and not from the test.
        presenter->while_modal = [&](Ring&) {
            was_modal = daemon->modal_ring_running();
            // The caller already has its SUCCESS and id; it gives up.
            announced = answer();
            if (announced) {
                RequestFields remove = caller->request_fields(VARIANT_NTALK, DELETE);
                // The DELETE names the entry by the id its announcement was given.
                remove.id_num = announced->id_num();
                send(remove);
                delete_answer = answer(); // served inside the pop-up's loop
            } else {
                presenter->answer_modal(2); // no reply to go on with: end the run now
            }
            hook_done = true;
        };
        send(announcement());
        QVERIFY(pump_until([&] { return hook_done; }));
        QVERIFY(was_modal);
        QVERIFY(announced.has_value());
        QVERIFY(delete_answer.has_value());
        QCOMPARE(delete_answer->answer(), SUCCESS);
        // Nobody pressed a button: the DELETE alone has to end the pop-up's run.
        QVERIFY(pump_until([&] { return presenter->modal_depth() == 0; }));
        QCOMPARE(daemon->ring_count(), size_t{0});
        QVERIFY(daemon->table().empty());
        QVERIFY(!daemon->modal_ring_running());
        QCOMPARE(presenter->calls, (std::vector<QString>{QStringLiteral("front"),
                                                         QStringLiteral("modal alice@orbit.example"),
                                                         QStringLiteral("close alice@orbit.example")}));
        const QStringList lines = log->fresh();
        // An outcome is logged when someone answers a ring. A withdrawn ring has none, so no such
        // entry may appear.
        for (const QString& line : lines)
            QVERIFY2(!line.startsWith(QLatin1String("Talk from")), qPrintable(line));
        QVERIFY(!host->answer_enabled);
    }

    // Bob calls while alice's pop-up runs, so his pop-up opens inside hers and must end first.
    // Each outcome has to reach its own ring.
    void modal_pop_ups_nest_and_finish_with_their_codes() {
        settings.sysmodal_rings = true;
        int depth_seen = 0;
        // Called once for each pop-up, so the name decides which part to play. The alice branch is
        // still running while bob's is called.
        presenter->while_modal = [&](Ring& ring) {
            depth_seen = std::max(depth_seen, presenter->modal_depth());
            if (ring.caller_text().startsWith(QLatin1String("alice"))) {
                // Takes alice's own answer off the socket, so that the one read in bob's branch is
                // his.
                answer();
                send(announcement("bob")); // rings inside alice's pop-up
                const auto bob_rang = QStringLiteral("modal bob@orbit.example");
                // Waits until bob's pop-up has been shown and the depth is back to 1. Waiting for
                // the depth alone would succeed before he had even rung.
                QVERIFY(pump_until([&] {
                    return std::count(presenter->calls.begin(), presenter->calls.end(), bob_rang) == 1 &&
                           presenter->modal_depth() == 1;
                }));
                presenter->answer_modal(1); // Talk for alice, once bob's run has ended
            } else {
                answer();
                presenter->answer_modal(0); // Refuse bob
            }
        };
        send(announcement("alice"));
        QVERIFY(pump_until([&] { return host->talk_windows.size() == 1 && presenter->modal_depth() == 0; }));
        // Two pop-ups were open at the same time, so the nesting really took place.
        QCOMPARE(depth_seen, 2);
        QCOMPARE(host->talk_windows.size(), size_t{1});
        QCOMPARE(host->talk_windows[0].remote_user, QStringLiteral("alice"));
        const QStringList lines = log->fresh();
        QVERIFY(lines.contains(QStringLiteral("Talk from bob@orbit.example refused.")));
        QVERIFY(lines.contains(QStringLiteral("Talk from alice@orbit.example accepted.")));
        QVERIFY(!daemon->modal_ring_running());
    }

    void modal_pop_ups_stop_nesting_at_their_bound() {
        // Callers from as many hosts, so no host reaches its own limit.
        settings.sysmodal_rings = true;
        // Keeps the sockets open until the test ends, so the address and port of each caller stay
        // in use.
        std::vector<std::unique_ptr<Caller>> hosts;
        int next = 0;
        // Each pop-up brings in one more caller, which opens the next pop-up inside it. The chain
        // ends when a call goes to the answer list instead.
        presenter->while_modal = [&](Ring&) {
            const QString name = QStringLiteral("c%1").arg(++next);
            const std::uint32_t address = htonl(ntohl(loopback) + static_cast<std::uint32_t>(next));
            hosts.push_back(std::make_unique<Caller>(address));
            RequestFields fields = announcement(name.toStdString());
            fields.ctl_address = address;
            fields.ctl_port = hosts.back()->port();
            hosts.back()->send(request_image(fields), port());
            const QString text = name + QStringLiteral("@") + QString::fromStdString(dotted(address));
            const QString modal = QStringLiteral("modal ") + text;
            const QString listed = QStringLiteral("list-show");
            // Adds up both possible records, since either a further pop-up or the list is a sign
            // that the new call was handled.
            QVERIFY(pump_until([&] {
                return std::count(presenter->calls.begin(), presenter->calls.end(), modal) +
                           std::count(presenter->calls.begin(), presenter->calls.end(), listed) >
                       0;
            }));
            // The bound is reached. The open pop-ups now need a reply, or their loops would go on
            // and the test would not end.
            if (std::count(presenter->calls.begin(), presenter->calls.end(), listed) > 0) {
                for (std::size_t run = 0; run < MAX_RING_POPUPS; ++run)
                    presenter->answer_modal(2); // every run ends: Ignore
            }
        };
        send(announcement("c0"));
        QVERIFY(pump_until([&] { return next > 0 && presenter->modal_depth() == 0; }));
        // The hook ran once for each pop-up. c0 to c3 had one and c4 went to the list, so the
        // bound is four.
        QCOMPARE(next, static_cast<int>(MAX_RING_POPUPS));
        QCOMPARE(daemon->ring_count(), size_t{1}); // the one in the answer list rings on
        QCOMPARE(presenter->list_lines().size(), size_t{1});
        QCOMPARE(presenter->list_lines().front()->caller_text(), QStringLiteral("c4@127.0.0.5"));
        QVERIFY(!daemon->modal_ring_running());
    }

    // Puts a line break, a format sign and an escape character into names the network supplies.
    // The log must spell them out, while the ring keeps them as received.
    void names_from_the_network_are_logged_as_data() {
        dns->answer_address(loopback, named("evil\x1b[2J.example"));
        ring("ev\nil%n");
        const QStringList lines = log->fresh();
        QVERIFY2(lines.contains(QStringLiteral("Got talk request from ev\\nil%n@evil\\x1b[2J.example")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        // A raw line break would have split the entry and left the rest of the name as a log line
        // of its own.
        for (const QString& line : lines)
            QVERIFY(!line.startsWith(QLatin1String("il%n@")));
        QCOMPARE(only_ring()->caller_text(), QStringLiteral("ev\nil%n@evil\x1b[2J.example"));
    }

    void pending_announcements_count_towards_the_cap() {
        // Fill the table through the request path itself, without the network.
        for (std::uint32_t pid = 1; pid < TABLE_ENTRIES; ++pid) {
            // The pid sets the requests apart, so each one files a new entry. 1023 of them leave
            // room for exactly one more.
            RequestFields fields = caller->request_fields(VARIANT_NTALK, LEAVE_INVITE);
            fields.pid = pid;
            const QByteArray image = request_image(fields);
            NtalkCtlMsg request;
            // Copies the wire image into the message as a received datagram would fill it;
            // decode() then turns it into the request.
            std::memcpy(request.raw(), image.constData(), static_cast<size_t>(image.size()));
            std::unique_ptr<CtlResponse> response = std::make_unique<NtalkCtlResponse>();
            // From as many made-up hosts as their share needs (nothing is sent).
            const std::uint32_t source =
                htonl(0x0A000000 + pid / static_cast<std::uint32_t>(ENTRIES_PER_HOST));
            // Calls the request path directly. ANSWER_NOW shows that an invitation needs no
            // look-up, and the response is read here instead of being sent.
            QCOMPARE(daemon->process_request(request.decode(), response, 0, source), ANSWER_NOW);
            QCOMPARE(response->answer(), SUCCESS);
        }
        dns->stay_silent_address(loopback);
        send(announcement("alice"));
        QVERIFY(no_answer());
        // Alice's call is still waiting for its look-up and already counts as entry 1024.
        QCOMPARE(daemon->live_entries(), TABLE_ENTRIES);
        log->fresh();
        send(announcement("bob"));
        const std::optional<Answer> refused = answer();
        QVERIFY(refused.has_value());
        // Bob is refused at once, without a look-up and without an id, since nothing was filed for
        // him.
        QCOMPARE(refused->answer(), FAILED);
        QCOMPARE(refused->id_num(), 0u);
        QVERIFY(log->fresh().contains(
            QStringLiteral("Invitation table full, refusing request from 127.0.0.1")));
        send(announcement("alice", 5000)); // the pending call is still served
        QVERIFY(no_answer());
        // Finishes the one open look-up, and the held answer then carries 5000, the id of the
        // latest request.
        QVERIFY(dns->complete(dns->pending().front(), named("orbit.example")));
        const std::optional<Answer> later = answer();
        QVERIFY(later.has_value());
        QCOMPARE(later->answer(), SUCCESS);
        QCOMPARE(later->id_num(), 5000u);
    }

    // Keeps one look-up stuck and sends hundreds of requests around it, to see that the daemon
    // goes on answering others, holds a single response for the call and does not pile up rings.
    void a_stuck_look_up_and_a_flood_of_announcements_leave_the_daemon_serving() {
        dns->stay_silent_address(loopback);
        send(announcement("alice", 0));
        QVERIFY(no_answer());
        // Meanwhile the service answers everything else at once.
        RequestFields look_up = caller->request_fields(VARIANT_OTALK, LOOK_UP);
        send(look_up);
        // The old-talk request is answered while the look-up is still open, so the wait does not
        // block the service.
        QCOMPARE(answer_code(VARIANT_OTALK), int(NOT_HERE));
        // The same call re-announced with rising ids, many times.
        const HostRequest* pending = daemon->host_requests().at(0);
        // Eight batches of 50 bring the id up to 400. Waiting after each batch lets the daemon
        // empty its socket, as datagrams that find the receive buffer full are lost.
        for (std::uint32_t id = 1; id <= 400; id += 50) {
            for (std::uint32_t n = id; n < id + 50; ++n)
                send(announcement("alice", n));
            // The first batch ends with id 50, so the held response must show 50. It is kept in
            // network byte order, hence the conversion.
            QVERIFY(pump_until([&] { return read_be32(pending->response->id_num()) == id + 49; }));
        }
        QVERIFY(no_answer());
        // All the requests for the call share one look-up.
        QCOMPARE(daemon->host_requests().size(), size_t{1});
        clock->advance(60'000); // the look-up gives up; the last response goes
        const std::optional<Answer> last = answer();
        QVERIFY(last.has_value());
        QCOMPARE(last->answer(), SUCCESS);
        // The response was replaced with each request, so the last id is the one that goes out.
        QCOMPARE(last->id_num(), 400u);
        QVERIFY(no_answer());
        // A flood against the filed call: answered one by one, ringing on.
        for (std::uint32_t id = 401; id <= 600; id += 50) {
            for (std::uint32_t n = id; n < id + 50; ++n)
                send(announcement("alice", n));
            // Here the call is filed and each request is answered at once. The answers are read
            // batch by batch, so they cannot overflow the caller's socket.
            for (int n = 0; n < 50; ++n) {
                const std::optional<Answer> got = answer();
                QVERIFY(got.has_value());
                QCOMPARE(got->answer(), SUCCESS);
            }
        }
        // The 200 re-announcements renewed the same ring and added none.
        QCOMPARE(daemon->ring_count(), size_t{1});
        send(look_up);
        const std::optional<Answer> still = caller->receive(VARIANT_OTALK, 20);
        QVERIFY(still.has_value());
        QCOMPARE(still->answer(), NOT_HERE);
    }

    void a_held_answer_leaves_from_the_port_of_its_own_variant() {
        // The same call announced over new talk and then, while its name is
        // looked up, over old talk: the kept answer is an old-talk one, and
        // an old-talk client only takes it from the old-talk port.
        dns->stay_silent_address(loopback);
        send(announcement("alice", 0, VARIANT_NTALK));
        QVERIFY(no_answer());
        send(announcement("alice", 0, VARIANT_OTALK));
        QVERIFY(no_answer());
        // The variant does not make it a different call: both requests share one look-up.
        QCOMPARE(daemon->host_requests().size(), size_t{1});
        QVERIFY(dns->complete(dns->pending().front(), named("orbit.example")));
        const std::optional<Answer> got = answer(VARIANT_OTALK);
        QVERIFY(got.has_value());
        QCOMPARE(got->answer(), SUCCESS);
        // The port the answer came from is compared, as its content alone would not show which
        // socket sent it.
        QCOMPARE(ntohs(got->from.sin_port), port(VARIANT_OTALK));
    }

    // Closes the daemon's sockets while a pop-up delays an answer. The answer must then be dropped
    // and not sent by the remembered socket number.
    void an_answer_waiting_on_a_pop_up_is_dropped_once_its_socket_is_closed() {
        ring();
        // Accepting leaves the entry unmarked, so the next request with a higher id rings again.
        presenter->press(*only_ring(), RingOutcome::Accepted);
        QVERIFY(no_answer());
        settings.sysmodal_rings = true;
        int reused = -1;
        presenter->while_modal = [&](Ring&) {
            // The program shuts down while the pop-up runs; the next socket
            // made takes the closed socket's number.
            daemon->close_daemon_sockets();
            // POSIX gives out the lowest free descriptor. A datagram socket can send without being
            // bound first, so a stray answer through it would really reach the caller and be
            // noticed.
            reused = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            presenter->answer_modal(2);
        };
        send(announcement("alice", 2)); // unmarked: it rings again, modally
        // The test goes on only after the pop-up's run has ended, when the delayed answer would
        // have been sent.
        QVERIFY(pump_until([&] { return reused >= 0 && presenter->modal_depth() == 0; }));
        QCOMPARE(daemon->ring_count(), size_t{0});
        QVERIFY(no_answer()); // never sent through a socket that is not the daemon's
        ::close(reused);
    }

    void a_late_or_unknown_look_up_answer_is_only_logged() {
        // No request has this handle, as an answer has that arrives after its look-up was given
        // up.
        send_message(host.get(), WM_ANNOUNCE_RESOLVED, 12345, 0);
        QVERIFY(log->fresh().contains(QStringLiteral(
            "Got host message with unknown task handle (doesn't match any of my entries)!")));
        QVERIFY(daemon->table().empty());
    }

    // Takes the daemon down with alice ringing, bob waiting for his name and the answer list open,
    // so that each kind of unfinished work is there to be cleared.
    void shutdown_takes_pending_and_ringing_calls_down() {
        ring("alice");
        dns->stay_silent_address(loopback);
        send(announcement("bob"));
        QVERIFY(no_answer());
        daemon->show_answer_list();
        log->fresh();
        daemon->destroy_table_entries();
        daemon->destroy_host_requests();
        daemon->close_daemon_sockets();
        daemon->destroy_answer_list();
        daemon->destroy_rings();
        // Bob's look-up alone was still open; alice's had finished before she rang.
        QCOMPARE(dns->cancels(), 1);
        QCOMPARE(daemon->ring_count(), size_t{0});
        QVERIFY(!host->timer_running(RING_TIMER));
        QVERIFY(!host->timer_running(LOOKUP_TIMER));
        QVERIFY(daemon->ntalkd_sock == INVALID_SOCKET);
        QVERIFY(no_answer()); // bob's held answer went unsent
        // Taking a ring down is not an answer to it, so no outcome may be logged.
        for (const QString& line : log->fresh())
            QVERIFY2(!line.startsWith(QLatin1String("Talk from")), qPrintable(line));
    }
};

// Needs an event loop but no windows, since the presenter only records the pop-ups. The test can
// therefore run without a display.
QTEST_GUILESS_MAIN(TestAnnouncements)
#include "test_announcements.moc"

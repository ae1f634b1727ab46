// Which ring endings are missed calls: a time-out and the caller giving up
// (DELETE) are; an answer (Talk, Refuse, Ignore) and the program's own end
// are not.
#include "config/load_settings.h"
#include "config/local_user_list.h"
#include "daemon/talk_daemon.h"
#include "daemon_test_support.h"
#include "support/daemon_lab.h"
#include "testing/message_box_recorder.h"
#include "testing/recording_ring_presenter.h"
#include "testing/scripted_resolver.h"

#include <QTest>

using namespace zk;
using namespace zk::test;

namespace {

// Each row starts one ring with an announcement over loopback, ends it in the row's own way and
// compares the host's list of missed calls. init() and cleanup() build and tear down the daemon
// and its presenter around every row, while the caller lives for the whole run and has to be
// drained between rows. The lab's clock is moved by hand, so the time-out rows need no waiting. An
// expected entry has the caller's address before the '>' and the called user after it.
const QString alice_missed = QStringLiteral("alice@orbit.example>kim");

} // namespace

class TestMissedRings : public QObject, public DaemonLab {
    Q_OBJECT

    std::unique_ptr<Caller> caller;
    std::unique_ptr<RecordingRingPresenter> popups;

    // Rings alice@orbit.example calling kim; the caller's answer.
    Answer ring() {
        RequestFields fields = caller->request_fields(VARIANT_NTALK, ANNOUNCE);
        fields.l_name = "alice";
        fields.r_name = "kim";
        caller->send(request_image(fields), port());
        std::optional<Answer> got = caller->receive(VARIANT_NTALK);
        // QVERIFY leaves a function with a bare return, which a helper that returns an Answer
        // cannot have, so a missing answer aborts the run.
        if (!got)
            qFatal("no answer to an announcement");
        return *got;
    }

private Q_SLOTS:
    void initTestCase() { caller = std::make_unique<Caller>(); }
    void cleanupTestCase() { caller.reset(); }
    void init() {
        reset_config_state();
        // The announcement names kim as the called user, so kim has to be a local user.
        local_users.append(std::make_unique<ListEntry>(QStringLiteral("kim")));
        make_lab();
        dns->answer_address(loopback, named("orbit.example"));
        popups = std::make_unique<RecordingRingPresenter>(daemon.get());
        daemon->set_ring_presenter(popups.get());
        reset_invite_ids();
        QVERIFY(daemon->open_daemon_sockets(0, 0));
    }
    void cleanup() {
        // The daemon was given a plain pointer to the presenter, so it ends before popups is
        // freed.
        end_daemon();
        popups.reset();
        end_lab();
        // The caller outlives the row: a datagram left unread here would pass for the answer to
        // the next row's announcement.
        while (!caller->nothing_waiting())
            caller->receive(VARIANT_NTALK, 1);
        reset_config_state();
    }

    void ring_endings_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("missed");
        QTest::newRow("time-out, not here") << QStringLiteral("timeout") << true;
        QTest::newRow("time-out, refuse") << QStringLiteral("timeout refuse") << true;
        QTest::newRow("the caller's DELETE") << QStringLiteral("delete") << true;
        QTest::newRow("Talk") << QStringLiteral("talk") << false;
        QTest::newRow("Refuse") << QStringLiteral("refuse") << false;
        QTest::newRow("Ignore") << QStringLiteral("ignore") << false;
        QTest::newRow("the program ends") << QStringLiteral("shutdown") << false;
    }
    void ring_endings() {
        QFETCH(QString, ending);
        QFETCH(bool, missed);
        // In seconds, while the clock advances in milliseconds: 19 * 1000 leaves the ring alive,
        // and 1000 more brings it to 20 s.
        settings.ring_timeout = 20;
        if (ending == QLatin1String("timeout refuse"))
            settings.timeout_action = TIMEOUT_REFUSED;
        const Answer announced = ring();
        QCOMPARE(daemon->ring_count(), size_t{1});
        Ring& ringing = *daemon->ring_at(0);
        if (ending.startsWith(QLatin1String("timeout"))) {
            clock->advance(19 * 1000);
            QVERIFY(host->missed_calls.empty()); // one tick before, it still rings
            QCOMPARE(daemon->ring_count(), size_t{1});
            clock->advance(1000);
        } else if (ending == QLatin1String("delete")) {
            RequestFields remove = caller->request_fields(VARIANT_NTALK, DELETE);
            // The id from the announcement's answer ties the DELETE to that ring.
            remove.id_num = announced.id_num();
            caller->send(request_image(remove), port());
            // Waiting for the answer makes sure the daemon has handled the DELETE before the ring
            // count is checked.
            QVERIFY(caller->receive(VARIANT_NTALK).has_value());
        } else if (ending == QLatin1String("talk")) {
            popups->press(ringing, RingOutcome::Accepted);
        } else if (ending == QLatin1String("refuse")) {
            popups->press(ringing, RingOutcome::Refused);
        } else if (ending == QLatin1String("ignore")) {
            popups->press(ringing, RingOutcome::Ignored);
        } else {
            daemon->destroy_table_entries();
            daemon->destroy_rings();
        }
        QCOMPARE(daemon->ring_count(), size_t{0});
        // Comparing the whole list also catches a call that is entered twice.
        QCOMPARE(host->missed_calls,
                 missed ? std::vector<QString>{alice_missed} : std::vector<QString>{});
    }
};

QTEST_MAIN(TestMissedRings)
#include "test_missed_rings.moc"

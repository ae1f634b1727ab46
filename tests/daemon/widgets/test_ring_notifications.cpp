// Rings as desktop notifications, against a recording notification server
// on a private session bus: the notification names the caller as plain
// text, its actions answer as the pop-up's buttons do, it goes whichever
// way the ring ends, and without a server or with the option off the
// rings go on exactly as before.
#include "config/load_settings.h"
#include "config/local_user_list.h"
#include "daemon/daemon_test_support.h"
#include "daemon/tabent.h"
#include "daemon/talk_daemon.h"
#include "daemon/widgets/notifying_ring_presenter.h"
#include "support/daemon_lab.h"
#include "platform/desktop/desktop_notifications.h"
#include "support/notification_server.h"
#include "support/private_session_bus.h"
#include "testing/message_box_recorder.h"
#include "testing/recording_ring_presenter.h"
#include "testing/scripted_resolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

using namespace zk;
using namespace zk::test;

namespace {

// Key and label alternate, in the order the buttons are offered. The test compares the entire
// list, so a changed label, key or order fails it. The "default" key is the one a desktop sends
// when the notification itself is clicked rather than a button.
const QStringList ring_actions{QStringLiteral("talk"),   QStringLiteral("Talk"),
                               QStringLiteral("refuse"), QStringLiteral("Refuse"),
                               QStringLiteral("ignore"), QStringLiteral("Ignore"),
                               QStringLiteral("default"), QStringLiteral("Show")};

} // namespace

// An announcement goes from the caller's socket to the daemon, then through the notifying
// presenter to both the recorded pop-ups and the notification server. The bus and the caller live
// for the whole run, while the rest is built afresh for each test row.
class TestRingNotifications : public QObject, public DaemonLab {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<PrivateSessionBus> bus;
    std::unique_ptr<Caller> caller;
    std::unique_ptr<RecordingRingPresenter> popups;
    std::unique_ptr<NotificationServer> server;
    std::unique_ptr<DesktopNotifications> notifications;
    std::unique_ptr<NotifyingRingPresenter> presenter;
    // Counts up over the whole run and is shared by clients and servers, so no connection name
    // comes twice: client-2 in one test is followed by server-3.
    int connections = 0;

    // A notification server on the bus (none before this).
    void start_server(bool body_markup = false) {
        // A failed check here only leaves this helper, and the calling test runs on, though
        // already marked as failed.
        server = std::make_unique<NotificationServer>(
            bus->connect(QStringLiteral("server-%1").arg(++connections)), body_markup);
        QVERIFY(server->registered());
    }

    // The called name must be the user that init() puts in local_users.
    RequestFields announcement(const std::string& from = "alice") const {
        RequestFields fields = caller->request_fields(VARIANT_NTALK, ANNOUNCE);
        fields.l_name = from;
        fields.r_name = "kim";
        fields.r_tty = "pts/3";
        return fields;
    }

    // Rings from@orbit.example; the caller's answer.
    Answer ring(const std::string& from = "alice") {
        caller->send(request_image(announcement(from)), port());
        std::optional<Answer> got = caller->receive(VARIANT_NTALK);
        if (!got) {
            // QVERIFY returns without a value, so it can't be used in a function that returns an
            // Answer. The failure is recorded by hand and an empty answer lets the test go on.
            QTest::qFail("no answer to an announcement", __FILE__, __LINE__);
            return Answer{};
        }
        return *got;
    }

    // Null with no ring and also with two or more, so a test that gets a ring here knows there is
    // no other.
    Ring* only_ring() const { return daemon->ring_count() == 1 ? daemon->ring_at(0) : nullptr; }

    // Counts every notification the server has received, closed ones included: after one that was
    // closed, the next is awaited with shown(2). With no server the condition stays false and the
    // wait runs out.
    bool shown(size_t count) {
        return pump_until([&] { return server && server->notifications().size() == count; });
    }

private Q_SLOTS:
    void initTestCase() {
        bus = std::make_unique<PrivateSessionBus>();
        // When this fails Qt Test runs none of the test functions, which could do nothing without
        // a bus.
        QVERIFY2(bus->running(), qPrintable(bus->error()));
        caller = std::make_unique<Caller>();
    }
    void cleanupTestCase() {
        caller.reset();
        bus.reset();
    }
    void init() {
        reset_config_state();
        local_users.append(std::make_unique<ListEntry>(QStringLiteral("kim")));
        make_lab();
        dns->answer_address(loopback, named("orbit.example"));
        popups = std::make_unique<RecordingRingPresenter>(daemon.get());
        notifications = std::make_unique<DesktopNotifications>(
            bus->connect(QStringLiteral("client-%1").arg(++connections)));
        // Wraps the recording pop-ups: the daemon is given only this presenter, and what it passes
        // on shows up in popups->calls.
        presenter = std::make_unique<NotifyingRingPresenter>(*popups, *daemon, *notifications);
        daemon->set_ring_presenter(presenter.get());
        reset_invite_ids();
        // Port 0 lets the system pick free ports; port() then tells where to send.
        QVERIFY(daemon->open_daemon_sockets(0, 0));
    }
    void cleanup() {
        // The daemon goes first because it holds a plain pointer to the presenter, and the
        // presenter goes before the pop-ups and notifications it was built on. The server may be
        // null here, which reset() allows.
        end_daemon();
        presenter.reset();
        notifications.reset();
        popups.reset();
        server.reset();
        end_lab();
        // The condition is never true, so this just lets pending events run until the limit.
        pump_until([] { return false; }, 3);
        // The caller outlives the test, so an answer left unread would be taken by the next test
        // as its own.
        while (!caller->nothing_waiting())
            caller->receive(VARIANT_NTALK, 1);
        reset_config_state();
    }

    // The icon a notification names: the theme's once installed, else the
    // copy the build puts beside a program run from its build folder.
    void the_notification_icon_is_found_installed_or_in_the_build_folder() {
        QTemporaryDir root;
        const QString installed = root.filePath(QStringLiteral("share"));
        const QString build = root.filePath(QStringLiteral("build"));
        QVERIFY(QDir().mkpath(installed + QStringLiteral("/icons/hicolor/scalable/apps")));
        QVERIFY(QDir().mkpath(build + QStringLiteral("/icons")));
        // Opening for writing creates the files and nothing is put in them, so the lookup has to
        // go by their presence.
        for (const QString& file : {installed + QStringLiteral("/icons/hicolor/scalable/apps/zandrik.svg"),
                                    build + QStringLiteral("/icons/zandrik.svg")}) {
            QFile icon(file);
            QVERIFY(icon.open(QIODevice::WriteOnly));
        }
        // This folder is never created; it stands for a place without icons.
        const QString empty = root.filePath(QStringLiteral("empty"));
        struct Case {
            QStringList data_dirs;
            QString program_dir;
            QString icon;
        };
        // In turn: the installed icon wins although the build copy is there too; with only the
        // build copy, its file URL; with neither, the theme name; and the theme name again when
        // there are no folders to search at all.
        const Case cases[] = {
            {{empty, installed}, build, QStringLiteral("zandrik")},
            {{empty}, build, QUrl::fromLocalFile(build + QStringLiteral("/icons/zandrik.svg")).toString()},
            {{empty}, empty, QStringLiteral("zandrik")},
            {{}, QString(), QStringLiteral("zandrik")},
        };
        for (const Case& row : cases)
            QCOMPARE(DesktopNotifications::app_icon_for(row.data_dirs, row.program_dir), row.icon);
    }

    void a_ring_shows_a_notification_naming_the_caller() {
        start_server();
        ring();
        QVERIFY(shown(1));
        const NotificationServer::Notification& n = server->notifications()[0];
        QCOMPARE(n.app_name, QStringLiteral("Zandrik"));
        QCOMPARE(n.app_icon, QStringLiteral("zandrik"));
        QCOMPARE(n.summary, QStringLiteral("Talk request"));
        QCOMPARE(n.body, QStringLiteral("alice@orbit.example wants to talk with you."));
        QCOMPARE(n.actions, ring_actions);
        QCOMPARE(n.expire_timeout, 0); // it stays as long as the call rings
        QCOMPARE(n.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("zandrik"));
        QCOMPARE(popups->calls.front(), QStringLiteral("front"));
        QCOMPARE(popups->calls.at(1), QStringLiteral("show alice@orbit.example"));

        // A second announcement of the same call only brings its pop-up forward.
        ring();
        // Nothing signals that a notification did not come, so events are given some time before
        // the count is checked.
        pump_until([] { return false; }, 5);
        QCOMPARE(server->notifications().size(), size_t{1});
    }

    void each_action_answers_as_the_pop_up_button_does_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("mark"); // the entry's mark, -1: the entry went (talked)
        QTest::addColumn<bool>("modal");
        QTest::newRow("talk") << QStringLiteral("talk") << -1 << false;
        QTest::newRow("refuse") << QStringLiteral("refuse") << 0 << false;
        QTest::newRow("ignore") << QStringLiteral("ignore") << 3 << false;
        QTest::newRow("talk, modal pop-up") << QStringLiteral("talk") << -1 << true;
        QTest::newRow("refuse, modal pop-up") << QStringLiteral("refuse") << 0 << true;
        QTest::newRow("ignore, modal pop-up") << QStringLiteral("ignore") << 3 << true;
    }
    void each_action_answers_as_the_pop_up_button_does() {
        QFETCH(QString, key);
        QFETCH(int, mark);
        QFETCH(bool, modal);
        start_server();
        settings.sysmodal_rings = modal;
        // Taken while the ring is alive, since the ring is gone once answered. It may be followed
        // later only where the entry stays in the table, that is where mark is not -1.
        Tabent* entry = nullptr;
        bool answered_in_the_run = false;
        // Runs while the modal pop-up is open, so the click has to be handled inside that wait. A
        // failed QVERIFY leaves only the lambda; answered_in_the_run then stays false and the
        // comparison below fails.
        popups->while_modal = [&](Ring& ringing) {
            entry = ringing.entry;
            // The user clicks the notification while the modal pop-up waits.
            QVERIFY(shown(1));
            server->invoke(server->notifications()[0].id, key);
            answered_in_the_run = pump_until([&] { return daemon->ring_count() == 0; });
        };
        caller->send(request_image(announcement()), port());
        QVERIFY(caller->receive(VARIANT_NTALK).has_value());
        if (!modal) {
            QVERIFY(only_ring());
            entry = only_ring()->entry;
            QVERIFY(shown(1));
            server->invoke(server->notifications()[0].id, key);
        }
        QVERIFY(pump_until([&] { return daemon->ring_count() == 0; }));
        // A modal row must have been answered inside the callback; in the other rows the flag must
        // still be false.
        QCOMPARE(answered_in_the_run, modal);
        // The ring may be gone before the modal wait has unwound, so the depth is awaited
        // separately.
        QVERIFY(pump_until([&] { return popups->modal_depth() == 0; }));
        QCOMPARE(host->talk_windows.size(), size_t(key == QLatin1String("talk") ? 1 : 0));
        if (key == QLatin1String("talk")) {
            QCOMPARE(host->talk_windows[0].remote_user, QStringLiteral("alice"));
            QCOMPARE(host->talk_windows[0].host, QStringLiteral("orbit.example"));
        }
        // The size check comes first: it shows the entry is still in the table before the pointer
        // is used.
        if (mark >= 0) {
            QCOMPARE(daemon->table().size(), size_t{1});
            QCOMPARE(static_cast<int>(entry->mark), mark);
        }
        // Checked on both sides, since the client's record and the server's could disagree.
        QCOMPARE(notifications->open_count(), 0);
        QCOMPARE(server->open_count(), 0);
    }

    void the_notification_goes_when_the_ring_ends_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("the caller's DELETE") << QStringLiteral("delete");
        QTest::newRow("the ring's time-out") << QStringLiteral("timeout");
        QTest::newRow("the pop-up's Refuse") << QStringLiteral("pop-up");
        QTest::newRow("the program ends") << QStringLiteral("shutdown");
    }
    void the_notification_goes_when_the_ring_ends() {
        QFETCH(QString, how);
        start_server();
        // Set before the ring starts; the steps below add up to it, 29 seconds and then 1.
        settings.ring_timeout = 30;
        const Answer announced = ring();
        QVERIFY(shown(1));
        QCOMPARE(server->open_count(), 1);
        if (how == QLatin1String("delete")) {
            RequestFields remove = caller->request_fields(VARIANT_NTALK, DELETE);
            // The call to delete is named by the id the daemon gave in its answer to the
            // announcement.
            remove.id_num = announced.id_num();
            caller->send(request_image(remove), port());
            QVERIFY(caller->receive(VARIANT_NTALK).has_value());
        } else if (how == QLatin1String("timeout")) {
            clock->advance(29 * 1000);
            pump_until([] { return false; }, 3);
            QCOMPARE(server->open_count(), 1); // one second before the time-out it still rings
            clock->advance(1000);
        } else if (how == QLatin1String("pop-up")) {
            popups->press(*only_ring(), RingOutcome::Refused);
        } else {
            daemon->destroy_rings();
        }
        // The ring must be gone already, without further waiting. Only the closing of the
        // notification travels over the bus and is awaited.
        QCOMPARE(daemon->ring_count(), size_t{0});
        QVERIFY(pump_until([&] { return server->open_count() == 0; }));
        QCOMPARE(notifications->open_count(), 0);
    }

    void a_notification_withdrawn_before_the_server_answered_is_closed() {
        start_server();
        // A first ring lets the server's capabilities come in, so the next
        // notification goes out at once instead of waiting for them.
        ring("bob");
        QVERIFY(shown(1));
        popups->press(*only_ring(), RingOutcome::Ignored);
        QVERIFY(pump_until([&] { return server->open_count() == 0; }));
        ring();
        // Gone before the server's reply with its id is likely to be read.
        popups->press(*only_ring(), RingOutcome::Ignored);
        // This wait must come before the next: until the second notification arrives the open
        // count is still 0 from the first, and the test would pass without checking anything.
        QVERIFY(shown(2));
        QVERIFY(pump_until([&] { return server->open_count() == 0; }));
    }

    void names_from_the_network_go_as_plain_text_data() {
        QTest::addColumn<bool>("body_markup");
        QTest::addColumn<QByteArray>("name"); // a name fits 12 bytes
        QTest::addColumn<QString>("body");
        // The line break becomes a backslash and an n in both rows; the angle brackets and the
        // ampersand are escaped only for a server that reads markup.
        QTest::newRow("server reads markup")
            << true << QByteArray("<i>e&</i>\n")
            << QStringLiteral("&lt;i&gt;e&amp;&lt;/i&gt;\\n@orbit.example wants to talk with you.");
        QTest::newRow("server reads plain text")
            << false << QByteArray("<i>e&</i>\n")
            << QStringLiteral("<i>e&</i>\\n@orbit.example wants to talk with you.");
        // The literal is split because a hex escape takes every hex digit after it, and the e of
        // "evil" is one.
        QTest::newRow("direction override") // U+202E would show "evil" as "live"
            << false << QByteArray("\xE2\x80\xAE" "evil")
            << QStringLiteral("\\u202Eevil@orbit.example wants to talk with you.");
    }
    void names_from_the_network_go_as_plain_text() {
        QFETCH(bool, body_markup);
        QFETCH(QByteArray, name);
        QFETCH(QString, body);
        start_server(body_markup);
        ring(name.toStdString());
        QVERIFY(shown(1));
        QCOMPARE(server->notifications()[0].body, body);
    }

    void a_dismissed_notification_leaves_the_ring_ringing() {
        start_server();
        ring();
        QVERIFY(shown(1));
        server->dismiss(server->notifications()[0].id);
        // The client learns of the dismissal over the bus, so its count drops only after a while.
        QVERIFY(pump_until([&] { return notifications->open_count() == 0; }));
        QVERIFY(only_ring());
        // The ring must also keep its pop-up, which then still answers it.
        QVERIFY(only_ring()->dialog);
        popups->press(*only_ring(), RingOutcome::Refused);
        QCOMPARE(daemon->ring_count(), size_t{0});
    }

    void without_a_server_or_with_the_option_off_rings_go_on_as_before_data() {
        QTest::addColumn<bool>("server_there");
        QTest::newRow("no server") << false;
        QTest::newRow("option off") << true;
    }
    void without_a_server_or_with_the_option_off_rings_go_on_as_before() {
        QFETCH(bool, server_there);
        if (server_there) {
            start_server();
            // The server is there and reachable, so only the option can keep the notification
            // away.
            settings.desktop_notifications = false;
        }
        ring();
        pump_until([] { return false; }, 10);
        // The complete list is compared, so an extra or missing pop-up call fails as well.
        QCOMPARE(popups->calls, (std::vector<QString>{QStringLiteral("front"),
                                                      QStringLiteral("show alice@orbit.example")}));
        QCOMPARE(notifications->open_count(), 0);
        // In the "no server" row the pointer is null.
        if (server)
            QCOMPARE(server->notifications().size(), size_t{0});
        popups->press(*only_ring(), RingOutcome::Accepted);
        QCOMPARE(host->talk_windows.size(), size_t{1});

        // A server that comes later is found by the next ring.
        if (!server_there) {
            // The client connected in init(), before this server existed, and is not rebuilt. The
            // first call has been answered, so bob's is the only ring and brings the server's
            // first notification.
            start_server();
            ring("bob");
            QVERIFY(shown(1));
            QCOMPARE(server->notifications()[0].body,
                     QStringLiteral("bob@orbit.example wants to talk with you."));
        }
    }
};

// Supplies main(). The .moc include below is needed because the Q_OBJECT class is defined in this
// .cpp file and not in a header.
QTEST_MAIN(TestRingNotifications)
#include "test_ring_notifications.moc"

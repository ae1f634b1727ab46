// The icon window as a whole program instance in one process: its
// preparation order, failures that close it, answer modes, menus, the tray
// mode, the command-line hand-over, the daemon it hosts (requests, rings,
// "&Answer", its timers) and the shutdown steps.
#include "config/hot_list.h"
#include "config/local_user_list.h"
#include "config/settings.h"
#include "config/widgets/general_config_dialog.h"
#include "config/widgets/hotlist_editor.h"
#include "config/widgets/local_user_editor.h"
#include "config/widgets/missed_calls_dialog.h"
#include "daemon/daemon_test_support.h"
#include "daemon/talk_daemon.h"
#include "platform/help.h"
#include "platform/log.h"
#include "platform/timers.h"
#include "platform/window_messages.h"
#include "protocol/daemon_port.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "session/widgets/open_talk_dialog.h"
#include "session/widgets/talk_edit.h"
#include "session/widgets/talk_window.h"
#include "session/widgets/window_style_dialog.h"
#include "shell/address_probe.h"
#include "shell/app_globals.h"
#include "shell/command_line.h"
#include "shell/widgets/talk_app.h"
#include "shell/widgets/talk_icon.h"
#include "support/described_interfaces.h"
#include "support/modal_dialogs.h"
#include "support/notification_server.h"
#include "support/private_session_bus.h"
#include "support/test_support.h"
#include "support/wave_files.h"
#include "testing/help_recorder.h"
#include "testing/message_box_recorder.h"
#include "testing/recording_ring_presenter.h"
#include "testing/scripted_resolver.h"
#include "testing/virtual_clock.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <arpa/inet.h>
#include <map>
#include <memory>

using namespace zk;

namespace {

// Both init() and the tests script the resolver under this name, and it has to equal the name the
// icon asks for. Otherwise the scripted answer never matches and preparation can't get an address
// from the host name.
std::string this_host_name() {
    std::string name;
    ws_gethostname(name);
    return name;
}

// A machine's network as a test describes it: the kernel's route source,
// and the interfaces.
struct DescribedNetwork : AddressProbe {
    // The route's source address in network byte order. 0 stands for no route, in which case the
    // icon goes on to the interfaces and then to the host name.
    std::uint32_t source = 0;
    QStringList list;
    zk::test::DescribedInterfaces interfaces{list};
    // The probe is installed by the initialiser of previous, the member declared last, so source,
    // list, interfaces and source_error already exist when anyone can call it. Moving previous up
    // would publish a half-built object.
    DescribedNetwork() : previous(install_address_probe(this)) {}
    // The body runs before the members are destroyed, so the earlier probe is back in place before
    // the interface list goes. Probes that nest must be destroyed in the reverse order of their
    // creation.
    ~DescribedNetwork() override { install_address_probe(previous); }
    // The constructor registers the address of this very object and the destructor undoes that, so
    // a copy would put back the earlier probe a second time without ever having been installed.
    DescribedNetwork(const DescribedNetwork&) = delete;
    DescribedNetwork& operator=(const DescribedNetwork&) = delete;
    // 0 means the probe itself worked, even when it found no route. Any other value is handed out
    // as a socket error, which the icon treats as fatal and not as a reason to try the next
    // source.
    int source_error = 0;
    std::uint32_t route_source(int& socket_error) override {
        socket_error = source_error;
        return source;
    }
    // Interfaces pile up in the order they are added, and the whole list is described anew each
    // time. A test that adds one therefore still has the loopback entry from init() in front of
    // it.
    void add(const QString& interface) {
        list.append(interface);
        interfaces.describe(list);
    }
    AddressProbe* previous;
};

// inet_addr() gives network byte order, the same order own_address is compared in, so no
// conversion is needed on either side.
HostEntry entry_for(const char* dotted_address) {
    HostEntry entry;
    entry.name = this_host_name();
    entry.addresses = {inet_addr(dotted_address)};
    return entry;
}

} // namespace

// Each test first shapes its world (settings file, network, resolver script, queued box answers)
// and only then calls start_icon(), because starting and preparing the icon reads it. From there
// the test drives the icon by commands, window messages, real datagrams and the virtual clock, and
// looks at the recorders, the globals and the log.
class TestTalkIcon : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Ring time-outs and the time stamps of missed calls follow this clock, so a test passes
    // seconds by calling advance() and doesn't wait for them.
    std::unique_ptr<VirtualClock> clock;
    std::unique_ptr<MessageBoxRecorder> boxes;
    std::unique_ptr<ScriptedResolver> dns;
    std::unique_ptr<DescribedNetwork> network;
    // Unlike the recorders held by pointer, this one lives for the whole run, so init() has to
    // empty its contexts or one test would count the help calls of another.
    zk::test::HelpRecorder help_recorder;
    std::unique_ptr<zk::test::RecordingSound> sounds;
    std::unique_ptr<RecordingRingPresenter> rings;
    // The program's notifications go to a bus of the test's own.
    std::unique_ptr<zk::test::PrivateSessionBus> bus;
    // The window is deleted on its own some time after closing, not by the fixture. QPointer turns
    // null at that moment, which is how tests and cleanup() see that the window is really gone.
    QPointer<TalkIcon> icon;

    QString log_path() const { return dir->filePath(QStringLiteral("zandrik.log")); }

    // WriteOnly truncates, so this replaces the settings that init() wrote and adds nothing to
    // them. A test that writes its own settings must repeat the usernames entry unless it wants
    // the program to start without one.
    void write_ini(const QByteArray& text) {
        QFile f(ini_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The file is read afresh at each call while the program still has it open, so the result
    // holds the lines logged up to now. It is empty when the file can't be opened.
    QByteArray log_text() const {
        QFile f(log_path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Creates the icon window and runs its preparation to the end.
    void start_icon() {
        // Nothing here checks ready(), because the tests of failed starts use this helper too.
        // After it returns the icon may be ready, still waiting for a look-up, or already closing.
        icon = new TalkIcon;
        // Preparation goes on after the constructor returns and is driven by the clock, so without
        // this step the icon would stay unready. These 10 milliseconds are enough for it to
        // finish, fail, or stop at a look-up that gets no answer.
        clock->advance(10);
    }

    // Creates the icon window with rings shown by a recorder.
    void start_icon_with_recorded_rings() {
        start_icon();
        QVERIFY(icon->ready());
        // The recorder is built on the icon's daemon, so this comes after the ready() check. The
        // fixture owns the recorder and the icon gets a bare pointer, which is why cleanup()
        // closes the icon before it resets rings.
        rings = std::make_unique<RecordingRingPresenter>(&icon->daemon());
        icon->set_ring_presenter(rings.get());
    }

    // init() sets the daemon ports to 0, so the system picks them at bind time and the real number
    // can only be asked of the open socket. Call this only once the daemon's sockets are open.
    std::uint16_t ntalk_port() const { return zk::test::port_of(icon->daemon().ntalkd_sock); }

private Q_SLOTS:
    // One bus serves the whole run. Its address goes into the environment before the first icon
    // exists, because a session connection made earlier would reach the desktop's own bus and show
    // the tests' notifications to the user.
    void initTestCase() {
        bus = std::make_unique<zk::test::PrivateSessionBus>();
        QVERIFY2(bus->running(), qPrintable(bus->error()));
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toLocal8Bit());
    }
    void cleanupTestCase() { bus.reset(); }

    void init() {
        reset_process_state();
        dir = std::make_unique<QTemporaryDir>();
        // Missed calls of one test stay out of the others.
        qputenv("XDG_STATE_HOME", dir->filePath(QStringLiteral("state")).toLocal8Bit());
        clock = std::make_unique<VirtualClock>();
        boxes = std::make_unique<MessageBoxRecorder>();
        dns = std::make_unique<ScriptedResolver>();
        // Off the network unless a test says otherwise: the host name decides.
        network = std::make_unique<DescribedNetwork>();
        network->add(QStringLiteral("lo 127.0.0.1/8 up,carrier,loopback"));
        install_help(&help_recorder);
        help_recorder.contexts.clear();
        ini_file = dir->filePath(QStringLiteral("zandrik.ini"));
        // One configured user is the least that lets the program start without its first-run
        // question. Tests of other settings overwrite this file before they start the icon.
        write_ini("[Zandrik]\nusernames=kim:\n");
        // Set before the log opens, since many tests take lines of the log as proof of what the
        // program did and in what order.
        log_level = 7;
        QVERIFY(open_log(log_path(), true));
        set_daemon_port(VARIANT_NTALK, 0); // any free port: tests must not need the real ones
        set_daemon_port(VARIANT_OTALK, 0);
        // With only a loopback interface and no route described, this answer becomes own_address
        // in every test that doesn't change the network or the script.
        dns->answer(this_host_name(), entry_for("192.0.2.5"));
        HostEntry caller_host;
        caller_host.name = "orbit.example";
        // The tests' callers send from the loopback address, so this reverse look-up is what makes
        // a ring read as coming from orbit.example.
        dns->answer_address(inet_addr("127.0.0.1"), caller_host);
        sounds = std::make_unique<zk::test::RecordingSound>();
    }

    // The icon goes first, while the clock, the resolver, the network and the ring recorder it
    // uses still exist. Resetting those earlier would let the shutdown steps reach objects that
    // are gone.
    void cleanup() {
        // A test may get here with the shutdown steps already run but the window not yet deleted,
        // so the icon has to bear a second WM_CLOSE. This message closes without the question
        // about unsaved text, so no answer needs to be queued for it.
        if (icon)
            send_message(icon, WM_CLOSE, 0, 0);
        VirtualClock::process_events();
        // Deletion comes later than closing, so this keeps the event loop going until the window
        // is gone and only then lets its helpers be destroyed.
        QTRY_VERIFY(icon.isNull());
        rings.reset();
        sounds.reset();
        install_help(nullptr);
        dns.reset();
        network.reset();
        boxes.reset();
        clock.reset();
        // Talk windows, lists and settings live in process-wide variables, so they are emptied
        // here as well as in init() and don't outlast the fixture's own objects.
        reset_process_state();
    }

    void preparation_finds_the_address_opens_the_daemon_and_becomes_ready() {
        start_icon();
        QVERIFY(icon->ready());
        QCOMPARE(own_address, inet_addr("192.0.2.5"));
        QVERIFY(icon->daemon().ntalkd_sock != INVALID_SOCKET);
        QVERIFY(icon->daemon().otalkd_sock != INVALID_SOCKET);
        // The setting is "kim:", and the colon ends the entry and doesn't begin an empty second
        // one, so the count is 1.
        QCOMPARE(local_users.count(), 1);
        QVERIFY(boxes->boxes.empty());
        const QByteArray log = log_text();
        // Positions in the log stand for order in time: the ntalk socket is opened before the
        // otalk socket.
        QVERIFY(log.indexOf("Got ntalk daemon socket") < log.indexOf("Got otalk daemon socket"));
    }

    // The rows walk down the order of preference: the route's source, then an interface with
    // carrier, then the host name's address. Each row takes away what decided the row before it,
    // except the last, which only changes the host's address.
    void the_own_address_comes_from_the_route_an_interface_or_the_host_name_data() {
        QTest::addColumn<QString>("route_source");
        QTest::addColumn<bool>("live_link"); // an interface with carrier besides a bridge
        QTest::addColumn<QString>("host_address");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("the kernel's route source, not the first interface")
            << QStringLiteral("10.8.0.2") << true << QStringLiteral("192.0.2.5")
            << QStringLiteral("10.8.0.2");
        QTest::newRow("no route: the interface with carrier, not the bridge")
            << QString() << true << QStringLiteral("192.0.2.5") << QStringLiteral("10.77.0.1");
        // The bridge is up but has no carrier, so it doesn't count as a live link and the choice
        // falls through to the look-up.
        QTest::newRow("no route, only a bridge: the host name's address")
            << QString() << false << QStringLiteral("192.0.2.5") << QStringLiteral("192.0.2.5");
        QTest::newRow("a loopback host address is used as it is")
            << QString() << false << QStringLiteral("127.0.1.1") << QStringLiteral("127.0.1.1");
    }
    void the_own_address_comes_from_the_route_an_interface_or_the_host_name() {
        QFETCH(QString, route_source);
        QFETCH(bool, live_link);
        QFETCH(QString, host_address);
        QFETCH(QString, chosen);
        // A row without a route must give exactly 0, the value that means no route, so the empty
        // text is handled here and not passed to inet_addr().
        network->source = route_source.isEmpty() ? 0 : inet_addr(qPrintable(route_source));
        // The bridge is listed ahead of the real interface, so a program that took the first
        // non-loopback entry would choose the wrong one and fail the second row.
        network->add(QStringLiteral("docker0 172.17.0.1/16 up"));
        if (live_link)
            network->add(QStringLiteral("eth0 10.77.0.1/24 up,carrier"));
        dns->answer(this_host_name(), entry_for(qPrintable(host_address)));
        start_icon();
        QVERIFY(icon->ready());
        QCOMPARE(own_address, inet_addr(qPrintable(chosen)));
        // The look-up is a last resort that can hang or fail, so it must not happen when something
        // better is known. It is expected in the two rows with neither a route nor a live link,
        // and in the first two rows the name must not have been asked at all.
        const bool looked_up = std::find(dns->names_asked().begin(), dns->names_asked().end(),
                                         this_host_name()) != dns->names_asked().end();
        QCOMPARE(looked_up, route_source.isEmpty() && !live_link);
    }

    void a_failed_host_look_up_offers_help_and_closes_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("help_shown");
        QTest::newRow("yes") << IDYES << true;
        QTest::newRow("no") << IDNO << false;
    }
    void a_failed_host_look_up_offers_help_and_closes() {
        QFETCH(int, answer);
        QFETCH(bool, help_shown);
        dns->fail(this_host_name(), WSAHOST_NOT_FOUND);
        // The box is answered the moment it opens, inside start_icon(), so the answer has to be
        // queued beforehand.
        boxes->answers.push_back(answer);
        start_icon();
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QCOMPARE(boxes->boxes[0].caption, QStringLiteral("gethostbyname() error"));
        QVERIFY(boxes->boxes[0].text.startsWith(QStringLiteral("Zandrik couldn't resolve")));
        QVERIFY(boxes->boxes[0].text.contains(
            QStringLiteral("or a problem with the system's socket library.  Please talk")));
        // Yes opens the help once and No opens nothing, but the program closes either way. Help is
        // an offer and not a second try.
        QCOMPARE(help_recorder.contexts.size(), size_t(help_shown ? 1 : 0));
        if (help_shown)
            QCOMPARE(help_recorder.contexts[0], 0x30000u);
        QTRY_VERIFY(icon.isNull());
    }

    // The number in the caption says what it is on Linux; the text, after
    // its own words, what happened and what to do.
    void no_socket_for_the_address_test_closes_the_program() {
        // A probe that fails with a socket error is different from one that finds no route. The
        // second goes on to the interfaces, while this one ends the program, although the host
        // name could still have been resolved here.
        network->source_error = WSAEMFILE;
        start_icon();
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QCOMPARE(boxes->boxes[0].caption,
                 QStringLiteral("WinSock error #10024 (EMFILE or ENFILE, too many open files)"));
        QCOMPARE(boxes->boxes[0].text,
                 QStringLiteral("Couldn't get socket for IP-address determination.  Aborting!\n\n"
                                "The program has run out of file descriptors. Close some talk "
                                "windows, or raise the limit (ulimit -n) before starting Zandrik."));
        QTRY_VERIFY(icon.isNull());
    }

    // Only the otalk port is taken. The ntalk port stays 0 and can be bound, so this covers a
    // failure at the second socket, after the first one has been opened.
    void a_daemon_port_in_use_closes_the_program() {
        const SOCKET squatter = ws_socket(AF_INET, SOCK_DGRAM, 0);
        // Port 0 lets the system choose a free port, which is then read back and given to the
        // daemon as its otalk port. A fixed number could clash with something else on the machine
        // and make the test depend on it.
        QCOMPARE(ws_bind(squatter, make_address(htonl(INADDR_ANY), 0)), 0);
        sockaddr_in bound{};
        ws_getsockname(squatter, &bound);
        set_daemon_port(VARIANT_OTALK, ntohs(bound.sin_port));
        std::vector<int> exit_codes;
        // The hook notes the exit status instead of ending a message loop, and it refers to a
        // local variable. It is therefore taken out again before the function returns, as
        // cleanup() may still close windows afterwards.
        quit_message_loop = [&](int code) { exit_codes.push_back(code); };
        start_icon();
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QCOMPARE(boxes->boxes[0].caption, QStringLiteral("Error binding socket - Zandrik aborting!"));
        QVERIFY(boxes->boxes[0].text.contains(QStringLiteral("OTALK socket")));
        QTRY_VERIFY(icon.isNull());
        quit_message_loop = nullptr;
        // A program that could not start says so to whoever started it.
        QCOMPARE(exit_codes, std::vector<int>{1});
        ws_closesocket(squatter);
    }

    void a_program_that_started_ends_with_status_0() {
        std::vector<int> exit_codes;
        quit_message_loop = [&](int code) { exit_codes.push_back(code); };
        start_icon();
        QVERIFY(icon->ready());
        icon->run_command(ID_CLOSE);
        quit_message_loop = nullptr;
        // Comparing the whole vector checks the status and also that the program asked to quit
        // exactly once.
        QCOMPARE(exit_codes, std::vector<int>{0});
    }

    // The settings file holds the section but no usernames, which is what brings up the first-run
    // question.
    void no_user_name_given_closes_the_program() {
        write_ini("[Zandrik]\n");
        boxes->text_answers.push_back(std::nullopt); // the first-run box is cancelled
        start_icon();
        // The recorder counts the question for a name as a box too: index 0 is the cancelled
        // question and index 1 the message that ends the program.
        QCOMPARE(boxes->boxes.size(), size_t{2});
        QCOMPARE(boxes->boxes[1].text, QStringLiteral("No usernames configured.  Aborting."));
        QTRY_VERIFY(icon.isNull());
    }

    void the_answer_mode_comes_from_the_setting_and_the_menu() {
        write_ini("[Zandrik]\nusernames=kim:\ndefault-answer-mode=disabled\n");
        start_icon();
        QCOMPARE(icon->answer_mode(), ID_MODE_DISABLED);
        QCOMPARE(icon->current_icon(), IDI_DISABLED);
        // The check marks must move as a pair. Checking both items before and after the switch
        // would show a mode that was ticked without the old one being cleared.
        QVERIFY(icon->command_action(ID_MODE_DISABLED)->isChecked());
        QVERIFY(!icon->command_action(ID_MODE_ENABLED)->isChecked());
        const QByteArray before = QFile(ini_file).exists() ? log_text() : QByteArray();
        icon->run_command(ID_MODE_ENABLED);
        QCOMPARE(icon->answer_mode(), ID_MODE_ENABLED);
        QCOMPARE(icon->current_icon(), IDI_ENABLED);
        QVERIFY(icon->command_action(ID_MODE_ENABLED)->isChecked());
        QVERIFY(!icon->command_action(ID_MODE_DISABLED)->isChecked());
        // Choosing a mode from the menu leaves the setting as it was.
        QFile f(ini_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("default-answer-mode=disabled"));
        Q_UNUSED(before);
    }

    void missed_calls_are_counted_listed_and_called_back() {
        start_icon();
        QAction* item = icon->command_action(ID_MISSED_CALLS);
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("&Missed calls"));
        QVERIFY(!item->isEnabled());
        icon->record_missed_call(QStringLiteral("alice"), QStringLiteral("orbit"), QStringLiteral("kim"));
        // These 90,000 milliseconds put 90 seconds between the two calls, the difference that is
        // checked below on the stored times.
        clock->advance(90'000);
        icon->record_missed_call(QStringLiteral("bob"), QStringLiteral("zunix"), QStringLiteral("lee"));
        QCOMPARE(item->text(), QStringLiteral("&Missed calls (2)"));
        QVERIFY(item->isEnabled());
        // A fresh list loaded from disk shows that each call is saved when it is recorded, not
        // only when the program ends.
        MissedCalls written;
        written.load();
        QCOMPARE(written.count(), size_t{2});
        // Stamped by the clock the tests drive.
        QCOMPARE(written.calls()[1].time,
                 QDateTime::fromSecsSinceEpoch(clock->calendar_time(), Qt::UTC));
        QCOMPARE(written.calls()[0].time.secsTo(written.calls()[1].time), 90);

        // "Call back" on the newest: bob called lee, who is no local user any more.
        auto press_in_list = [](const char* button, bool then_close) {
            // run_command() below blocks in the dialog's own event loop, so the click is queued
            // before the dialog exists and runs once it is up. The arguments are captured by value
            // because this lambda has returned by then.
            QTimer::singleShot(0, [button, then_close] {
                auto* list = qobject_cast<MissedCallsDialog*>(QApplication::activeModalWidget());
                QVERIFY(list);
                // The dialog shows the newest call first, while the stored list has the oldest
                // first. Row 0 here is therefore calls()[1] above.
                QCOMPARE(list->list()->topLevelItem(0)->text(1), QStringLiteral("bob@zunix"));
                list->findChild<QPushButton*>(QString::fromLatin1(button))->click();
                // "Call back" ends the dialog by itself, but "clear" leaves it open, so the second
                // use has to close it or run_command() would never return.
                if (then_close)
                    list->reject();
            });
        };
        press_in_list("call_back", false);
        icon->run_command(ID_MISSED_CALLS);
        QCOMPARE(talk_windows.size(), size_t{1});
        const TalkCall& call = talk_windows.front()->call();
        QCOMPARE(call.remote_user, QStringLiteral("bob"));
        QCOMPARE(call.host, QStringLiteral("zunix"));
        // The missed call was for lee, who is not configured, so the new call can't go out under
        // that name and uses kim instead.
        QCOMPARE(call.local_user, QStringLiteral("kim"));
        QVERIFY(call.initiator);
        QCOMPARE(item->text(), QStringLiteral("&Missed calls (2)")); // calling back keeps the list

        press_in_list("clear", true);
        icon->run_command(ID_MISSED_CALLS);
        QCOMPARE(item->text(), QStringLiteral("&Missed calls"));
        QVERIFY(!item->isEnabled());
        MissedCalls stored;
        stored.load();
        // Clearing must reach the file as well as the window, or the calls would be back at the
        // next start.
        QCOMPARE(stored.count(), size_t{0});
    }

    // A call missed: the window and the tray's tip count it, and, where the
    // setting allows notifications, one names the caller with "Call back".
    void a_missed_call_shows_its_count_and_a_notification_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("markup"); // the server reads markup in bodies
        QTest::addColumn<bool>("notified");
        QTest::newRow("notifications allowed") << QByteArray("yes") << false << true;
        QTest::newRow("a server that reads markup") << QByteArray("yes") << true << true;
        QTest::newRow("notifications off") << QByteArray("no") << false << false;
    }
    void a_missed_call_shows_its_count_and_a_notification() {
        QFETCH(QByteArray, setting);
        QFETCH(bool, markup);
        QFETCH(bool, notified);
        write_ini("[Zandrik]\nusernames=kim:\ndesktop-notifications=" + setting + "\n");
        // The server has to be on the private bus before the first call is missed, or there would
        // be nobody to take the notification.
        zk::test::NotificationServer server(bus->connect(QStringLiteral("server")), markup);
        QVERIFY(server.registered());
        // Set before the start, because the icon decides during its start whether to install a
        // tray icon, whose tip is checked below.
        notification_area_exists = true;
        start_icon();
        QVERIFY(icon->ready());
        QVERIFY(!icon->toolTip().contains(QStringLiteral("missed")));
        // The caller's name comes from another machine and may hold anything. Angle brackets show
        // whether it could pass as formatting in the notification.
        icon->record_missed_call(QStringLiteral("<b>al</b>"), QStringLiteral("orbit"),
                                 QStringLiteral("kim"));
        icon->record_missed_call(QStringLiteral("bob"), QStringLiteral("zunix"),
                                 QStringLiteral("kim"));
        QVERIFY(icon->toolTip().startsWith(QStringLiteral("2 missed calls\n")));
        QVERIFY(icon->accessibleDescription().contains(QStringLiteral("2 missed calls.")));
        QCOMPARE(icon->tray_tip(), QStringLiteral("Zandrik: 2 missed calls"));

        if (!notified) {
            // As long as two notifications take to show when allowed.
            zk::test::pump_until([] { return false; }, 20);
            QVERIFY(server.notifications().empty());
            return;
        }
        QVERIFY(zk::test::pump_until([&] { return server.notifications().size() == 2; }));
        QStringList bodies;
        uint bob = 0;
        // Nothing here relies on the order in which the notifications arrive. The texts are
        // gathered and sorted, and bob's is found by its content so that its id can be used to
        // press the button.
        for (const zk::test::NotificationServer::Notification& n : server.notifications()) {
            QCOMPARE(n.summary, QStringLiteral("Missed call"));
            // Only the part before the first comma is compared. What follows it is left out of the
            // check, and a body without a comma would be kept whole.
            bodies << n.body.left(n.body.indexOf(u','));
            // Actions travel as one flat list in which each key is followed by its label, so these
            // four strings are two actions.
            QCOMPARE(n.actions, (QStringList{QStringLiteral("call-back"), QStringLiteral("Call back"),
                                             QStringLiteral("default"), QStringLiteral("Show")}));
            if (n.body.contains(QStringLiteral("bob")))
                bob = n.id;
        }
        // Both "<" and "&" sort before "b", so the entry with markup comes first in either form
        // and one expected order serves both kinds of server.
        bodies.sort();
        // The caller's name always reads as plain text, escaped for a server that reads markup.
        const QString al = markup ? QStringLiteral("&lt;b&gt;al&lt;/b&gt;") : QStringLiteral("<b>al</b>");
        QCOMPARE(bodies, (QStringList{QStringLiteral("Missed call from %1@orbit").arg(al),
                                      QStringLiteral("Missed call from bob@zunix")}));
        // The action is sent for bob's id, so the call that opens must be to bob. Calling alice's
        // namesake would mean the program had mixed up which notification belongs to which call.
        server.invoke(bob, QStringLiteral("call-back"));
        QVERIFY(zk::test::pump_until([] { return talk_windows.size() == 1; }));
        const TalkCall& call = talk_windows.front()->call();
        QCOMPARE(call.remote_user, QStringLiteral("bob"));
        QCOMPARE(call.host, QStringLiteral("zunix"));
        QCOMPARE(call.local_user, QStringLiteral("kim"));
        QVERIFY(call.initiator);

        // Clearing the list takes the other notification away with it.
        zk::test::when_modal([](QWidget* modal) {
            // This runs inside the dialog's modal loop, so it is registered before the command
            // that opens the dialog. Rejecting at the end is what lets that command return.
            auto* list = qobject_cast<MissedCallsDialog*>(modal);
            QVERIFY(list);
            list->findChild<QPushButton*>(QStringLiteral("clear"))->click();
            list->reject();
        });
        icon->run_command(ID_MISSED_CALLS);
        QVERIFY(zk::test::pump_until([&] { return server.open_count() == 0; }));
        QCOMPARE(icon->tray_tip(), QStringLiteral("Zandrik"));
        QVERIFY(!icon->toolTip().contains(QStringLiteral("missed")));
    }

    void menu_commands_after_the_shutdown_steps_touch_no_deleted_item() {
        start_icon();
        QVERIFY(icon->command_action(ID_MODE_DISABLED) != nullptr);
        // WM_CLOSE runs the shutdown steps at once but leaves the window object alive for a while,
        // and commands can still arrive in that gap.
        send_message(icon, WM_CLOSE, 0, 0); // the window itself goes later
        QVERIFY(!icon.isNull());
        // The sub-menus went with the shutdown steps, and their items with them.
        QVERIFY(icon->command_action(ID_MODE_DISABLED) == nullptr);
        QVERIFY(icon->command_action(ID_CONFIG_GENERAL) == nullptr);
        // The mode still changes although its menu item no longer exists, so the code that ticks
        // the item has to cope with finding none.
        send_message(icon, WM_COMMAND, ID_MODE_DISABLED, 0);
        QCOMPARE(icon->answer_mode(), ID_MODE_DISABLED);
        // "&Answer" sits in the window menu itself and not in a sub-menu, so its item outlives the
        // shutdown steps and can still be switched.
        icon->enable_answer_command(true);
        QVERIFY(icon->command_action(ID_ANSWER)->isEnabled());
    }

    void the_window_menu_holds_the_command_table() {
        start_icon();
        QStringList texts;
        for (QAction* action : icon->window_menu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // The list fixes the texts, their order and the separators together. Sub-menus show up as
        // one item each, by their titles.
        QCOMPARE(texts, (QStringList{QStringLiteral("&Talk..."), QStringLiteral("&Answer"),
                                     QStringLiteral("&Missed calls"), QStringLiteral("A&nswer Mode"), QStringLiteral("Con&figure"),
                                     QStringLiteral("-"), QStringLiteral("A&bout..."),
                                     QStringLiteral("&Help"), QStringLiteral("-"),
                                     QStringLiteral("&Close")}));
        QVERIFY(!icon->command_action(ID_ANSWER)->isEnabled());
        // A menu for the tray exists only in the tray-only mode. Otherwise a click on the tray
        // icon uses the window's menu.
        QVERIFY(icon->tray_menu() == nullptr);
        icon->run_command(ID_HELP);
        QCOMPARE(help_recorder.contexts, std::vector<unsigned>{0});
    }

    void tray_only_mode_lives_in_the_tray_and_opens_on_a_left_click() {
        // Both switches are set before the start because they decide whether a window is shown and
        // which menu is built.
        notification_area_exists = true;
        tray_only = true;
        start_icon_with_recorded_rings();
        QVERIFY(!icon->isVisible());
        QVERIFY(icon->tray_icon_installed());
        QStringList texts;
        for (QAction* action : icon->tray_menu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts.first(), QStringLiteral("&Close"));
        QCOMPARE(texts.last(), QStringLiteral("&Help"));

        // The mouse message travels in the last parameter. A right press must leave the menu shut,
        // while the left press further down opens it.
        send_message(icon, WM_TRAY_NOTIFY, IDI_DISABLED, WM_RBUTTONDOWN);
        QVERIFY(!icon->tray_menu()->isVisible());
        // While a ring's pop-up runs modally, the menu stays shut.
        settings.sysmodal_rings = true;
        bool shut_while_modal = false;
        // The recorder calls this from inside the ring's modal loop, the only time the condition
        // can be seen. Answering the ring at the end is what ends that loop, without which the
        // wait below would not succeed.
        rings->while_modal = [&](Ring&) {
            send_message(icon, WM_TRAY_NOTIFY, IDI_DISABLED, WM_LBUTTONDOWN);
            shut_while_modal = icon->daemon().modal_ring_running() && !icon->tray_menu()->isVisible();
            rings->answer_modal(2);
        };
        zk::test::Caller caller;
        caller.send(zk::test::request_image(caller.request_fields(VARIANT_NTALK, ANNOUNCE)), ntalk_port());
        // A depth of 0 alone would already be true before the request arrives, so the wait also
        // asks for the flag that is set inside the modal loop. Together they mean the ring has
        // come and gone.
        QVERIFY(zk::test::pump_until([&] { return rings->modal_depth() == 0 && shut_while_modal; }));
        QVERIFY(!icon->daemon().modal_ring_running());
        send_message(icon, WM_TRAY_NOTIFY, IDI_DISABLED, WM_LBUTTONDOWN);
        QVERIFY(icon->tray_menu()->isVisible());
        icon->tray_menu()->hide();

        // A second start opens it from the keyboard: "&Talk..." is active,
        // not the "&Close" above it, so Return does not end the program.
        icon->bring_to_top(true);
        QVERIFY(icon->tray_menu()->isVisible());
        QCOMPARE(icon->tray_menu()->activeAction(), icon->command_action(ID_TALK));
        bool talked = false;
        // The dialog blocks whoever opens it, so the reaction is set up before the key is pressed.
        // It notes the kind of dialog and closes it again.
        zk::test::when_modal([&](QWidget* dialog) {
            talked = qobject_cast<OpenTalkDialog*>(dialog) != nullptr;
            dialog->close();
        });
        QTest::keyClick(icon->tray_menu(), Qt::Key_Return);
        QTRY_VERIFY(talked);
        QVERIFY(main_icon == icon);
    }

    // Without a task bar the window is all a user has: its menu opens from
    // the keyboard, with the first command active.
    void keys_open_the_menu_data() {
        // The columns hold plain integers and are cast back to Qt's key and modifier types where
        // the key is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << true;
        // The Enter key of the number pad arrives with the keypad modifier set, so a strict test
        // for no modifiers at all would turn it away.
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << true;
        QTest::newRow("Menu") << int(Qt::Key_Menu) << 0 << true;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("F10") << int(Qt::Key_F10) << 0 << false;
        QTest::newRow("a letter") << int(Qt::Key_T) << 0 << false;
        // Accepting Return must not mean accepting it with any modifier. This row and the bare F10
        // above show that the modifiers take part in the decision.
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    }
    void keys_open_the_menu() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        start_icon();
        icon->show();
        // A window that isn't on the screen yet may not get the key or be able to open a pop-up,
        // so the test waits until it is shown.
        QVERIFY(QTest::qWaitForWindowExposed(icon));
        QCOMPARE(icon->focusPolicy(), Qt::StrongFocus);
        QTest::keyClick(icon, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* menu = icon->window_menu();
        QCOMPARE(menu->isVisible(), opens);
        // The second key goes to the menu and not to the window, because an open pop-up takes the
        // keyboard. That makes the active item matter: Return alone must lead on to the open-talk
        // dialog.
        if (opens) {
            QCOMPARE(menu->activeAction(), icon->command_action(ID_TALK));
            // Return on the active command runs it.
            bool talked = false;
            zk::test::when_modal([&](QWidget* dialog) {
                talked = qobject_cast<OpenTalkDialog*>(dialog) != nullptr;
                dialog->close();
            });
            QTest::keyClick(menu, Qt::Key_Return);
            QTRY_VERIFY(talked);
        }
        menu->hide();
    }

    // A second start with no target asks for the program: the window comes
    // forward with its menu open; a target brings only the window.
    void a_second_start_without_a_target_opens_the_menu() {
        start_icon();
        icon->show();
        QVERIFY(QTest::qWaitForWindowExposed(icon));
        // Minimised on purpose, so that bringing the window to the top has to restore it and not
        // just raise it.
        icon->showMinimized();
        // The argument says whether the menu opens too: false for a start that brought a target,
        // true for one that brought none.
        icon->bring_to_top(false);
        QVERIFY(!icon->isMinimized());
        QVERIFY(!icon->window_menu()->isVisible());
        icon->bring_to_top(true);
        QVERIFY(icon->window_menu()->isVisible());
        QCOMPARE(icon->window_menu()->activeAction(), icon->command_action(ID_TALK));
        icon->window_menu()->hide();
    }

    // Assistive technology finds the window by name, hears its answer mode
    // and how to open the menu, and can open it; every command has a name.
    void the_window_and_its_commands_have_accessible_names() {
        start_icon();
        icon->show();
        QVERIFY(QTest::qWaitForWindowExposed(icon));
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(icon.data());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Zandrik"));
        // Only the beginning is compared, since the description goes on with more than the mode.
        QVERIFY(window->text(QAccessible::Description).startsWith(QStringLiteral("Answer mode Enabled.")));
        icon->run_command(ID_MODE_DISABLED);
        // The same interface object is asked again after the switch, so the description has to
        // follow the current mode and may not be fixed when the window is created.
        QVERIFY(window->text(QAccessible::Description).startsWith(QStringLiteral("Answer mode Disabled.")));
        QAccessibleActionInterface* actions = window->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QMenu* menu = icon->window_menu();
        QVERIFY(menu->isVisible());

        QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(items);
        QCOMPARE(items->role(), QAccessible::PopupMenu);
        QCOMPARE(items->text(QAccessible::Name), QStringLiteral("Zandrik"));
        QStringList names;
        for (int i = 0; i < items->childCount(); ++i) {
            QAccessibleInterface* item = items->child(i);
            // Separators are children of the menu as well but have nothing to say, so they are
            // passed over. What remains must be menu items, and their names come without the "&"
            // that marks the access key.
            if (item->role() == QAccessible::Separator)
                continue;
            QCOMPARE(item->role(), QAccessible::MenuItem);
            names << item->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Talk..."), QStringLiteral("Answer"),
                                     QStringLiteral("Missed calls"), QStringLiteral("Answer Mode"),
                                     QStringLiteral("Configure"), QStringLiteral("About..."),
                                     QStringLiteral("Help"), QStringLiteral("Close")}));
        menu->hide();
    }

    // Where there is a notification area the tray icon shows beside the
    // window, and a click on it opens the window's menu.
    void the_tray_icon_shows_beside_the_window_where_there_is_a_tray() {
        notification_area_exists = true;
        start_icon();
        QVERIFY(icon->tray_icon_installed());
        QVERIFY(icon->tray_menu() == nullptr);
        send_message(icon, WM_TRAY_NOTIFY, IDI_DISABLED, WM_LBUTTONDOWN);
        QVERIFY(icon->window_menu()->isVisible());
        icon->window_menu()->hide();
    }

    void a_handed_over_target_is_parsed_and_talks_once_ready() {
        // The host look-up gets no answer, so preparation stops half way and the icon is still
        // unready after start_icon().
        dns->stay_silent(this_host_name()); // stay unready
        start_icon();
        QVERIFY(!icon->ready());
        icon->handle_command_line(QStringLiteral("kim@orbit ttyp1"));
        // A target that arrives too early is kept for later. Opening a window now would start a
        // call before the program knows its own address.
        QVERIFY(talk_windows.empty());

        QCOMPARE(dns->pending().size(), size_t{1});
        // Completing the one waiting look-up by hand releases preparation, and the advance after
        // it lets the remaining steps run and the kept target open its window.
        QVERIFY(dns->complete(dns->pending().front(), entry_for("192.0.2.5")));
        clock->advance(10);
        QVERIFY(icon->ready());
        icon->handle_command_line(QStringLiteral("lee@zunix"));
        const QByteArray log = log_text();
        QVERIFY(log.contains("Received comm-line msg, talking lee@zunix..."));
        // The early target talks once the window is ready, then the new one.
        QCOMPARE(talk_windows.size(), size_t{2});
        QCOMPARE(talk_windows.front()->call().remote_user, QStringLiteral("kim"));
        // The second word on the line is the terminal to ring, so "kim@orbit ttyp1" becomes user
        // kim, host orbit and tty ttyp1.
        QCOMPARE(talk_windows.front()->call().tty, QStringLiteral("ttyp1"));
        const TalkCall& call = talk_windows.back()->call();
        QCOMPARE(call.remote_user, QStringLiteral("lee"));
        QCOMPARE(call.host, QStringLiteral("zunix"));
        QCOMPARE(call.local_user, QStringLiteral("kim"));
        QVERIFY(call.initiator);

        boxes->boxes.clear();
        // A word without "@" names no host, so nothing can be called and the user is told how the
        // command line is used.
        icon->handle_command_line(QStringLiteral("nobody-here"));
        QCOMPARE(boxes->boxes.size(), size_t{1});
        QVERIFY(boxes->boxes[0].text.startsWith(QStringLiteral("If you use a command-line")));
    }

    // The hand-over line comes after the from-name rule: with no local user
    // name nothing is opened, so nothing is said to be talked either.
    void a_hand_over_without_a_local_name_writes_no_hand_over_line() {
        start_icon();
        QVERIFY(icon->ready());
        // The names are removed only after the start, because a program that starts without one
        // closes before it could be handed anything. A name left over from the command line is
        // cleared too, as it could stand in for a local user.
        local_users.clear();
        QCOMPARE(local_users.count(), 0);
        command_line.from_name.clear();
        icon->handle_command_line(QStringLiteral("lee@zunix"));
        QVERIFY(!log_text().contains("Received comm-line msg"));
        QVERIFY(!log_text().contains("Would open a talk window"));
        QVERIFY(boxes->boxes.empty());
    }

    void the_daemon_answers_on_its_sockets() {
        start_icon();
        zk::test::Caller caller;
        caller.send(zk::test::request_image(caller.request_fields(VARIANT_NTALK, LOOK_UP)), ntalk_port());
        const std::optional<zk::test::Answer> answer = caller.receive(VARIANT_NTALK);
        QVERIFY(answer.has_value());
        // Nobody has left an invitation in the table, so a look-up finds nothing. The request
        // still gets a reply, which shows that the socket is read and answered.
        QCOMPARE(answer->answer(), NOT_HERE);
        QVERIFY(log_text().contains("Got request type 1 from 127.0.0.1"));
    }

    void a_ring_enables_answer_and_times_out_on_the_window_timer() {
        write_ini("[Zandrik]\nusernames=kim:\nring-timeout=5\n");
        start_icon_with_recorded_rings();
        QAction* answer_item = icon->command_action(ID_ANSWER);
        QVERIFY(!answer_item->isEnabled());
        zk::test::Caller caller;
        zk::test::RequestFields fields = caller.request_fields(VARIANT_NTALK, ANNOUNCE);
        caller.send(zk::test::request_image(fields), ntalk_port());
        // The reply tells the caller its request was handled, and receiving it also makes sure the
        // daemon has done its work before the ring is counted.
        const std::optional<zk::test::Answer> answer = caller.receive(VARIANT_NTALK);
        QVERIFY(answer.has_value());
        QCOMPARE(answer->answer(), SUCCESS);
        QCOMPARE(icon->daemon().ring_count(), size_t{1});
        QVERIFY(answer_item->isEnabled());
        // The daemon's timer runs on the icon window under this id. It is there while a call rings
        // and has to stop with the last ring, as checked after the time-out.
        QVERIFY(timer_service().timer_running(icon, RING_TIMER));

        icon->run_command(ID_ANSWER);
        QVERIFY(rings->answer_list_open());
        QCOMPARE(rings->list_lines().size(), size_t{1});

        // The setting is in seconds and the clock in milliseconds, so a time-out of 5 ends exactly
        // here.
        clock->advance(5000); // ring-timeout, default action "Not here"
        QCOMPARE(icon->daemon().ring_count(), size_t{0});
        QVERIFY(!answer_item->isEnabled());
        QVERIFY(!timer_service().timer_running(icon, RING_TIMER));
        QVERIFY(log_text().contains("Talk from alice@orbit.example refused w/'not here'."));
        QVERIFY(boxes->boxes.empty());
    }

    // A second start raised only a modal dialog: a ringing call's modeless
    // pop-up and the answer list stayed behind other windows.
    void a_second_start_raises_the_ring_pop_ups_and_the_answer_list() {
        // The ring recorder isn't used here, because the test needs the real pop-up and the real
        // answer list on the screen.
        start_icon();
        QVERIFY(icon->ready());
        zk::test::Caller caller;
        caller.send(zk::test::request_image(caller.request_fields(VARIANT_NTALK, ANNOUNCE)),
                    ntalk_port());
        QVERIFY(caller.receive(VARIANT_NTALK).has_value());
        QCOMPARE(icon->daemon().ring_count(), size_t{1});
        icon->run_command(ID_ANSWER);

        // Qt sends a widget ZOrderChange when it is raised, so counting these events per window
        // shows who was brought forward. The filter returns false so that the windows still get
        // their events.
        struct RaiseCounter : QObject {
            std::map<QObject*, int> raised;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::ZOrderChange)
                    ++raised[watched];
                return false;
            }
        } counter;
        QStringList shown;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // topLevelWidgets() also returns hidden windows, menus and the icon itself. Keeping
            // the visible dialogs leaves just the two pop-ups.
            if (window->isVisible() && qobject_cast<QDialog*>(window)) {
                window->installEventFilter(&counter);
                shown << QString::fromLatin1(window->metaObject()->className());
            }
        }
        shown.sort();
        QCOMPARE(shown, QStringList({QStringLiteral("zk::AnswerDialog"),
                                     QStringLiteral("zk::RingDialog")}));
        // With no modal window open, the raise below can't be the one meant for modal dialogs.
        QVERIFY(!QApplication::activeModalWidget());
        icon->bring_to_top(true);
        // A window gets an entry in the map only through an event, so a size of 2 means both were
        // raised. Being raised more than once is accepted.
        QCOMPARE(counter.raised.size(), size_t{2});
        for (const auto& [window, times] : counter.raised)
            QVERIFY(times >= 1);
        QVERIFY(!icon->window_menu()->isVisible()); // the pop-ups come first
        icon->daemon().destroy_answer_list();
        icon->daemon().destroy_rings();
    }

    void an_accepted_ring_opens_an_answering_talk_window() {
        start_icon_with_recorded_rings();
        zk::test::Caller caller;
        // The older protocol has its own socket and message layout, so the request has to be built
        // for it and sent to that port. The ntalk socket would not do.
        caller.send(zk::test::request_image(caller.request_fields(VARIANT_OTALK, ANNOUNCE)),
                    zk::test::port_of(icon->daemon().otalkd_sock));
        QVERIFY(caller.receive(VARIANT_OTALK).has_value());
        QCOMPARE(icon->daemon().ring_count(), size_t{1});
        rings->press(*icon->daemon().ring_at(0), RingOutcome::Accepted);
        QVERIFY(log_text().contains("Talk from alice@orbit.example accepted."));
        QCOMPARE(talk_windows.size(), size_t{1});
        const TalkCall& call = talk_windows.front()->call();
        QCOMPARE(call.variant, VARIANT_OTALK);
        QCOMPARE(call.remote_user, QStringLiteral("alice"));
        // The host is the name the reverse look-up gave for the caller's address, as scripted in
        // init(), not something the request said.
        QCOMPARE(call.host, QStringLiteral("orbit.example"));
        QCOMPARE(call.local_user, QStringLiteral("kim"));
        QCOMPARE(call.tty, QString());
        // An answering window already has the caller's address, in network byte order, from the
        // request. A calling window starts with only a host name.
        QCOMPARE(call.remote_address, htonl(INADDR_LOOPBACK));
        // False marks the side that was called, which has to join the caller's talk instead of
        // leaving an invitation of its own.
        QVERIFY(!call.initiator);
    }

    // "&Talk...": the open-talk dialog; "&Talk" in it opens a calling window.
    void talk_opens_a_calling_window_through_the_open_talk_dialog() {
        write_ini("[Zandrik]\nusernames=kim:\ndefault_addrs=sam@orbit;F:\n");
        start_icon();
        QVERIFY(icon->ready());
        zk::test::when_modal([](QWidget* modal) {
            auto* dialog = qobject_cast<OpenTalkDialog*>(modal);
            QVERIFY(dialog);
            // The dialog's buttons carry their control number as object name, so the number turned
            // into text finds them. The other dialog tests look up their controls in the same way.
            dialog->findChild<QPushButton*>(QString::number(OpenTalkDialog::cancel_id))->click();
        });
        icon->run_command(ID_TALK);
        QVERIFY(talk_windows.empty());

        zk::test::when_modal([](QWidget* modal) {
            auto* dialog = qobject_cast<OpenTalkDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->address_box()->currentText(), QStringLiteral("sam@orbit"));
            dialog->tty_box()->setEditText(QStringLiteral("pts/2"));
            dialog->findChild<QPushButton*>(QString::number(OpenTalkDialog::talk_id))->click();
        });
        icon->run_command(ID_TALK);
        QCOMPARE(talk_windows.size(), size_t{1});
        const TalkCall& call = talk_windows.front()->call();
        QVERIFY(call.initiator);
        QCOMPARE(call.remote_user, QStringLiteral("sam"));
        QCOMPARE(call.host, QStringLiteral("orbit"));
        QCOMPARE(call.local_user, QStringLiteral("kim"));
        QCOMPARE(call.tty, QStringLiteral("pts/2"));
        // 0 means no address is known yet: the window has the host's name and must still look it
        // up.
        QCOMPARE(call.remote_address, 0u);
        // The terminal typed for this call is remembered with the hot-list entry and placed first,
        // so it is the one offered next time.
        QCOMPARE(hotlist.at(0).ttys.front(), QStringLiteral("pts/2"));
    }

    // "&General": a new ring sound and time-out hold from the next ring on.
    void a_new_ring_sound_and_time_out_hold_from_the_next_ring() {
        // The time-out starts at 0 and is changed to 5 in the dialog, so the ring ending after 5
        // seconds can only be due to the new value taking effect without a restart.
        write_ini("[Zandrik]\nusernames=kim:\nring-timeout=0\n");
        start_icon_with_recorded_rings();
        sounds->output = true;
        const QString chime = dir->filePath(QStringLiteral("chime.wav"));
        QVERIFY(zk::test::write_file(chime, zk::test::wave_image({})));
        zk::test::when_modal([&chime](QWidget* modal) {
            auto* dialog = qobject_cast<GeneralConfigDialog*>(modal);
            QVERIFY(dialog);
            // The file chooser is replaced by a function that returns the prepared path at once,
            // so no second dialog opens that someone would have to operate.
            dialog->choose_file = [&chime](QWidget*, const QString&, const QString&) { return chime; };
            dialog->findChild<QPushButton*>(QString::number(GeneralConfigDialog::choose_id))->click();
            dialog->findChild<QLineEdit*>(QString::number(GeneralConfigDialog::timeout_edit_id))
                ->setText(QStringLiteral("5"));
            dialog->findChild<QPushButton*>(QString::number(GeneralConfigDialog::ok_id))->click();
        });
        icon->run_command(ID_CONFIG_GENERAL);
        QCOMPARE(settings.ring_sound, chime);

        zk::test::Caller caller;
        caller.send(zk::test::request_image(caller.request_fields(VARIANT_NTALK, ANNOUNCE)),
                    ntalk_port());
        QVERIFY(caller.receive(VARIANT_NTALK).has_value());
        QCOMPARE(icon->daemon().ring_count(), size_t{1});
        QVERIFY(!sounds->played.empty());
        QCOMPARE(sounds->played.back(), QFileInfo(chime).absoluteFilePath());
        // 4 seconds are still inside the time-out and the fifth ends it, so the pair of checks
        // catches a ring that stops too early as well as one that goes on too long.
        clock->advance(4000);
        QCOMPARE(icon->daemon().ring_count(), size_t{1});
        clock->advance(1000);
        QCOMPARE(icon->daemon().ring_count(), size_t{0});
    }

    // The configuration menu's editors and the window style on the defaults.
    void the_configuration_menu_runs_the_editors_and_the_window_style() {
        start_icon();
        QVERIFY(icon->ready());
        zk::test::when_modal([](QWidget* modal) {
            auto* editor = qobject_cast<LocalUserEditor*>(modal);
            QVERIFY(editor);
            editor->name_edit()->setText(QStringLiteral("lee"));
            // Adding changes only the editor's own copy of the list. OK is what carries it over to
            // local_users and the settings file.
            editor->findChild<QPushButton*>(QString::number(ListEditorDialog::add_id))->click();
            editor->findChild<QPushButton*>(QString::number(ListEditorDialog::ok_id))->click();
        });
        icon->run_command(ID_CONFIG_LOCAL_USERS);
        QCOMPARE(local_users.count(), 2);
        QCOMPARE(local_users.at(1).name, QStringLiteral("lee"));

        zk::test::when_modal([](QWidget* modal) {
            auto* editor = qobject_cast<HotlistEditor*>(modal);
            QVERIFY(editor);
            editor->name_edit()->setText(QStringLiteral("sam@orbit"));
            editor->findChild<QPushButton*>(QString::number(ListEditorDialog::add_id))->click();
            // The entry is added and then dropped with Cancel, so neither the hot list nor the
            // file may show it. The missing default_addrs key at the end confirms this.
            editor->findChild<QPushButton*>(QString::number(ListEditorDialog::cancel_id))->click();
        });
        icon->run_command(ID_CONFIG_HOTLIST);
        QCOMPARE(hotlist.count(), 0);

        zk::test::when_modal([](QWidget* modal) {
            auto* dialog = qobject_cast<WindowStyleDialog*>(modal);
            QVERIFY(dialog);
            // The dialog was opened from the icon and not from a talk window, so there is no
            // window to apply a style to. Only the defaults can be changed.
            QVERIFY(!dialog->findChild<QPushButton*>(QString::number(WindowStyleDialog::apply_id))
                         ->isEnabled());
            dialog->findChild<QPushButton*>(QString::number(WindowStyleDialog::switch_id))->click();
            dialog->findChild<QPushButton*>(QString::number(WindowStyleDialog::defaults_id))->click();
        });
        icon->run_command(ID_CONFIG_WINDOW_STYLE);
        QVERIFY(settings.side_by_side);
        QFile f(ini_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("orientation=side/side\n"));
        QVERIFY(text.contains("usernames=kim:lee:\n"));
        QVERIFY(!text.contains("default_addrs"));
    }

    void closing_runs_the_shutdown_steps_in_order() {
        start_icon_with_recorded_rings();
        // The socket numbers are noted while the sockets are open, because they are needed
        // afterwards to find the lines that report their closing.
        const SOCKET ntalkd = icon->daemon().ntalkd_sock;
        const SOCKET otalkd = icon->daemon().otalkd_sock;
        // A ringing call, and one that waits for its caller's name.
        zk::test::Caller caller;
        caller.send(zk::test::request_image(caller.request_fields(VARIANT_NTALK, ANNOUNCE)), ntalk_port());
        QVERIFY(caller.receive(VARIANT_NTALK).has_value());
        icon->run_command(ID_ANSWER);
        // The first call was named and is ringing by now. Silence from here on leaves the second
        // one waiting for its caller's name, so shutdown meets both states.
        dns->stay_silent_address(inet_addr("127.0.0.1"));
        zk::test::RequestFields second = caller.request_fields(VARIANT_NTALK, ANNOUNCE);
        second.l_name = "bob";
        caller.send(zk::test::request_image(second), ntalk_port());
        // A call still waiting for a name has no reply to receive, so the test waits until its
        // look-up is listed.
        QVERIFY(zk::test::pump_until([&] { return icon->daemon().host_requests().size() == 1; }));
        // The entry is deleted during shutdown, so its address is turned into text now. Afterwards
        // only that text is used and the pointer is never followed.
        const Tabent* filed = icon->daemon().table().at(0);
        const QByteArray filed_line = QStringLiteral("Deleting table entry at %1")
                                          .arg(QString::asprintf("%p", static_cast<const void*>(filed)))
                                          .toUtf8();

        send_message(icon, WM_CLOSE, 0, 0);
        QVERIFY(main_icon == nullptr);
        // The look-up for the second call was still open and has to be cancelled, or its answer
        // could arrive for a daemon that no longer exists.
        QCOMPARE(dns->cancels(), 1);
        // The ringing call was withdrawn with its entry, and its line with it.
        QCOMPARE(rings->calls.back(), QStringLiteral("list-closed"));
        QVERIFY(!rings->answer_list_open());
        const QByteArray log = log_text();
        const auto entry_gone = log.indexOf(filed_line);
        // The search starts just behind the first hit, so it finds a second deletion and not the
        // same line again.
        const auto pending_gone = log.indexOf("Deleting table entry", entry_gone + 1);
        QVERIFY(entry_gone >= 0 && pending_gone > entry_gone);
        // A call withdrawn by shutdown was neither accepted nor refused by the user, so no line
        // may claim that it was.
        QVERIFY(!log.contains("Talk from"));
        // Each position must be greater than the one before it, which also rules out a missing
        // line, since that would give -1. The order is the ringing entry, the waiting one, the
        // ntalk socket, then the otalk socket.
        const auto n = log.indexOf(QStringLiteral("Killsocket(%1): closesocket returns 0").arg(ntalkd).toUtf8());
        const auto o = log.indexOf(QStringLiteral("Killsocket(%1): closesocket returns 0").arg(otalkd).toUtf8());
        QVERIFY(n > pending_gone && o > n);
        QTRY_VERIFY(icon.isNull());
    }

    // The program's Close while talk windows hold unsaved text asks once,
    // counting them (a window with nothing in it does not count): Save all
    // saves each and closes, a save cancelled keeps everything open; Close
    // closes without saving; Cancel keeps everything.
    void close_with_conversations_asks_once_data() {
        // paths_given is the number of save dialogs that get a file name. With two texts to save
        // and one name, the first file is written and the second save counts as cancelled, so one
        // file exists although nothing closes.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("paths_given");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("files_written");
        QTest::newRow("Save all") << IDYES << 2 << true << 2;
        QTest::newRow("Save all, the second save cancelled") << IDYES << 1 << false << 1;
        QTest::newRow("Close") << IDNO << 0 << true << 0;
        QTest::newRow("Cancel") << IDCANCEL << 0 << false << 0;
    }
    void close_with_conversations_asks_once() {
        QFETCH(int, answer);
        QFETCH(int, paths_given);
        QFETCH(bool, closes);
        QFETCH(int, files_written);
        start_icon();
        QVERIFY(icon->ready());
        // The windows call a host that never resolves, so they stay as they are and add no error
        // boxes of their own to the count.
        dns->stay_silent("unixhost");
        const TalkCall call{.variant = 0, .remote_user = QStringLiteral("bob"),
                            .local_user = QStringLiteral("kim"), .host = QStringLiteral("unixhost"),
                            .tty = QString(), .remote_address = 0, .initiator = true};
        // Three windows are opened and two get text: the first by typing, the third by receiving.
        // The middle one stays empty, which is why the question speaks of 2 and not 3.
        for (int i = 0; i < 3; ++i)
            icon->open_talk_window(call);
        QCOMPARE(talk_windows.size(), std::size_t{3});
        talk_windows[0]->myedit()->setPlainText(QStringLiteral("typed here"));
        const QByteArray came("came from bob\n");
        talk_windows[2]->show_received(came.constData(), static_cast<int>(came.size()));
        // Received text is held back before it shows, so it is pushed out here. Otherwise the
        // window might still look empty when the question is put together.
        talk_windows[2]->hisedit()->flush_received();
        boxes->answers.push_back(answer);
        for (int i = 0; i < paths_given; ++i)
            boxes->save_answers.push_back(dir->filePath(QStringLiteral("chat%1.txt").arg(i)));

        icon->run_command(ID_CLOSE);
        QCOMPARE(boxes->boxes.size(), std::size_t{1});
        QCOMPARE(boxes->boxes[0].text, QStringLiteral("2 talk windows hold text that is not saved."));
        // The low four bits of a message box style select its buttons. The mask leaves out the
        // icon and other flags, which don't matter here.
        QCOMPARE(boxes->boxes[0].style & 0xFu, MB_SAVEALLCLOSECANCEL);
        // main_icon is cleared by the shutdown steps, so it tells at once whether they ran,
        // without waiting for the window to be deleted.
        QCOMPARE(main_icon == nullptr, closes);
        QCOMPARE(talk_windows.empty(), closes);
        if (!closes)
            QCOMPARE(talk_windows.size(), std::size_t{3});
        int written = 0;
        for (int i = 0; i < 2; ++i)
            written += QFile::exists(dir->filePath(QStringLiteral("chat%1.txt").arg(i))) ? 1 : 0;
        QCOMPARE(written, files_written);
    }

    // Nothing to lose closes at once; a session end or a signal (WM_CLOSE)
    // never asks, even with unsaved text.
    void close_asks_nothing_when_nothing_would_be_lost() {
        start_icon();
        QVERIFY(icon->ready());
        dns->stay_silent("unixhost");
        const TalkCall call{.variant = 0, .remote_user = QStringLiteral("bob"),
                            .local_user = QStringLiteral("kim"), .host = QStringLiteral("unixhost"),
                            .tty = QString(), .remote_address = 0, .initiator = true};
        // An open talk window isn't enough to bring up the question. It has to hold text, and this
        // one has none.
        icon->open_talk_window(call);
        icon->run_command(ID_CLOSE);
        QVERIFY(boxes->boxes.empty());
        QVERIFY(main_icon == nullptr);
        // The first window must be gone before icon is assigned again, since the fixture can
        // follow only one window and would lose sight of this one.
        QTRY_VERIFY(icon.isNull());

        start_icon();
        QVERIFY(icon->ready());
        icon->open_talk_window(call);
        talk_windows[0]->myedit()->setPlainText(QStringLiteral("typed here"));
        // The message goes straight to the shutdown steps and passes by the question that ID_CLOSE
        // asks. When a session ends nobody may be there to answer, and a waiting box would hold it
        // up.
        send_message(icon, WM_CLOSE, 0, 0);
        QVERIFY(boxes->boxes.empty());
        QVERIFY(main_icon == nullptr);
        QVERIFY(talk_windows.empty());
    }
};

// The macro supplies main() with the application object that the widgets need. The generated file
// is included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestTalkIcon)
#include "test_talk_icon.moc"

// A program state puts every layer's process-wide values back to where a
// fresh process starts, when it is made and when it goes.
#include "config/hot_list.h"
#include "config/list_entry.h"
#include "config/local_user_list.h"
#include "config/settings.h"
#include "daemon/invitation_table.h"
#include "platform/log.h"
#include "protocol/daemon_port.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "shell/app_globals.h"
#include "shell/command_line.h"
#include "shell/program_state.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace zk;

// Changes process-wide values of the config, daemon, platform, protocol and shell code and checks
// that a ProgramState puts them back. The two helpers form a pair: each value that
// dirty_every_layer changes is checked in verify_fresh, so a new value belongs in both. One slot
// changes the values before the object is made and the other during its life, which tests
// constructor and destructor apart.
class TestProgramState : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Changes a value of every layer from its start.
    void dirty_every_layer() {
        log_level = 7;
        log_file = dir.filePath(QStringLiteral("zandrik.log"));
        QVERIFY(open_log(log_file, true));
        own_address = 0x0100007F;
        // Both ports move off their starting values, 518 and 517, so a reset that misses one
        // variant shows.
        set_daemon_port(VARIANT_NTALK, 0);
        set_daemon_port(VARIANT_OTALK, 4000);
        settings.ring_timeout = 30;
        ini_file = dir.filePath(QStringLiteral("other.ini"));
        local_users.append(std::make_unique<ListEntry>(QStringLiteral("kim")));
        hotlist.append(std::make_unique<ListEntry>(QStringLiteral("lee@orbit")));
        reset_invite_ids(41);
        version_text = QStringLiteral("1.26, 64-bit");
        notification_area_exists = true;
        tray_only = true;
        command_line.log_level = 3;
    }

    // Checks that every layer is where a fresh process starts.
    void verify_fresh() {
        QCOMPARE(log_level, 0);
        QVERIFY(log_file.isEmpty());
        QVERIFY(!log_is_open());
        QCOMPARE(own_address, 0u);
        QCOMPARE(daemon_port(VARIANT_NTALK), std::uint16_t{518});
        QCOMPARE(daemon_port(VARIANT_OTALK), std::uint16_t{517});
        QCOMPARE(settings.ring_timeout, 0);
        QCOMPARE(ini_file, QStringLiteral("zandrik.ini"));
        QVERIFY(local_users.empty());
        // Emptying the lists must not cost them their identity: the key and the hot list mark have
        // to survive.
        QCOMPARE(local_users.key(), LOCAL_USERS_KEY);
        QVERIFY(hotlist.empty());
        QVERIFY(hotlist.is_hotlist());
        QCOMPARE(next_invite_id(), 1u);
        QVERIFY(version_text.isEmpty());
        QVERIFY(!notification_area_exists);
        QVERIFY(!tray_only);
        QCOMPARE(command_line.log_level, 0);
        // This was not changed above; it catches a reset that merely blanks the command line and
        // loses its default file name.
        QCOMPARE(command_line.ini_file, QStringLiteral("zandrik.ini"));
    }

private Q_SLOTS:
    void making_one_starts_afresh() {
        dirty_every_layer();
        ProgramState state;
        verify_fresh();
    }

    void its_end_leaves_nothing_behind() {
        {
            // Made before the values change, so only its destructor, run at the closing brace, can
            // undo them.
            ProgramState state;
            dirty_every_layer();
        }
        verify_fresh();
    }
};

QTEST_GUILESS_MAIN(TestProgramState)
#include "test_program_state.moc"

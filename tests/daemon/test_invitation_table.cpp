// The invitation table on its own: its three searches, expiry at 60 and 61
// seconds of virtual time, the id counter and its wrap, DELETE across the
// variants, and how an entry's end finishes its ring.
#include "daemon/invitation_table.h"
#include "daemon/ring_presenter.h"
#include "daemon_test_support.h"
#include "support/test_log.h"

#include <QTest>

using namespace zk;
using namespace zk::test;

namespace {

// A request as the dispatcher hands it to the table.
std::unique_ptr<CtlRequest> make_msg(int variant, std::uint8_t type, const std::string& l_name,
                                     const std::string& r_name, std::uint32_t pid = 100,
                                     std::uint32_t id = 0) {
    auto msg = std::make_unique<CtlRequest>();
    msg->variant = variant;
    msg->type = type;
    msg->l_name = l_name;
    msg->r_name = r_name;
    msg->pid = pid;
    msg->id_num = id;
    return msg;
}

// Reads the id the table gave the entry, not the id_num of the message it was made from.
std::uint32_t id_of(const Tabent* entry) { return entry->request.id_num; }

// Where the requests' datagrams come from, network order.
const std::uint32_t caller_host = htonl(0x0A530002);   // 10.83.0.2
const std::uint32_t third_host = htonl(0x0A530003);    // 10.83.0.3

// Finishes rings the way the daemon does, and remembers how.
struct RecordingAnswerer : RingAnswerer {
    std::vector<RingOutcome> outcomes;
    // Clears the link through ring->entry, so a test must set that pointer before the ring can be
    // finished. The rings are locals of the test, so nothing is freed here.
    void finish_ring(Ring* ring, RingOutcome outcome) override {
        outcomes.push_back(outcome);
        ring->entry->ring = nullptr;
    }
    std::vector<Ring*> ringing() const override { return {}; }
};

} // namespace

class TestInvitationTable : public QObject {
    Q_OBJECT

    std::unique_ptr<VirtualClock> clock;
    std::unique_ptr<InvitationTable> table;
    std::unique_ptr<TestLog> log;

    // Makes an entry from msg, sent from source, and files it.
    Tabent* file(const CtlRequest& msg, std::uint32_t source = caller_host) {
        return table->add(table->make_entry(msg, source));
    }

private Q_SLOTS:
    void initTestCase() {
        log = std::make_unique<TestLog>();
        QVERIFY(log->is_open());
    }
    void cleanupTestCase() { log.reset(); }
    void init() {
        clock = std::make_unique<VirtualClock>();
        table = std::make_unique<InvitationTable>();
        reset_invite_ids();
        log->fresh();
    }
    void cleanup() {
        table.reset();
        clock.reset();
    }

    void an_empty_table_finds_nothing() {
        auto look_up = make_msg(VARIANT_NTALK, LOOK_UP, "bob", "alice");
        QVERIFY(table->match_invite(*look_up) == nullptr);
        QCOMPARE(table->delete_by_id(*look_up), NOT_HERE);
        QVERIFY(table->find_repeat(*look_up, caller_host) == nullptr);
    }

    void an_entry_is_a_copy_with_a_fresh_id_and_is_logged() {
        auto invite = make_msg(VARIANT_OTALK, LEAVE_INVITE, "alice", "bob", 7, 999);
        invite->r_tty = "ttyp1";
        TabentHandle made = table->make_entry(*invite, third_host);
        const Tabent* entry = made.get();
        QCOMPARE(table->size(), size_t{0}); // made, not filed
        QCOMPARE(id_of(entry), 1u);
        QCOMPARE(entry->source, third_host);
        QVERIFY(entry->mark == Tabent::Mark::None);
        QVERIFY(entry->ring == nullptr);
        QCOMPARE(entry->time, clock->calendar_time());
        QCOMPARE(entry->request.variant, VARIANT_OTALK);
        QCOMPARE(entry->request.r_tty, std::string("ttyp1"));
        invite->l_name = "mallory"; // the entry keeps its own copy
        QCOMPARE(entry->request.l_name, std::string("alice"));
        QCOMPARE(invite->id_num, 999u);

        const QString address = QString::asprintf("%p", static_cast<const void*>(entry));
        made.reset(); // never filed: no "Removing" line
        QCOMPARE(log->fresh(), (QStringList{QStringLiteral("New table entry at ") + address,
                                            QStringLiteral("Deleting table entry at ") + address}));
    }

    void a_repeat_is_the_same_request_from_the_same_source_data() {
        QTest::addColumn<int>("filed");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("l_name");
        QTest::addColumn<std::uint32_t>("pid");
        QTest::addColumn<std::uint32_t>("source");
        QTest::addColumn<bool>("repeat");
        const int invite = LEAVE_INVITE;
        const int announce = ANNOUNCE;
        // r_tty, id and variant are never compared.
        QTest::newRow("same request, other tty, id and variant") << invite << invite << "alice" << 100u << caller_host << true;
        QTest::newRow("announcement repeated") << announce << announce << "alice" << 100u << caller_host << true;
        QTest::newRow("other pid") << invite << invite << "alice" << 101u << caller_host << false;
        QTest::newRow("other type") << invite << announce << "alice" << 100u << caller_host << false;
        QTest::newRow("names are case-sensitive") << invite << invite << "Alice" << 100u << caller_host << false;
        QTest::newRow("invitation copied by a third host") << invite << invite << "alice" << 100u << third_host << false;
        QTest::newRow("announcement copied by a third host") << announce << announce << "alice" << 100u << third_host << false;
    }
    void a_repeat_is_the_same_request_from_the_same_source() {
        QFETCH(int, filed);
        QFETCH(int, asked);
        QFETCH(QString, l_name);
        QFETCH(std::uint32_t, pid);
        QFETCH(std::uint32_t, source);
        QFETCH(bool, repeat);
        Tabent* entry =
            file(*make_msg(VARIANT_NTALK, static_cast<std::uint8_t>(filed), "alice", "bob", 100));
        clock->advance(30'000);
        auto again = make_msg(VARIANT_OTALK, static_cast<std::uint8_t>(asked), l_name.toStdString(),
                              "bob", pid, 55);
        again->r_tty = "other";
        QCOMPARE(table->find_repeat(*again, source), repeat ? entry : nullptr);
        QCOMPARE(InvitationTable::is_repeat(*entry, *again, source), repeat);
        // Only a repeat refreshes the entry.
        QCOMPARE(entry->time, clock->calendar_time() - (repeat ? 0 : 30));
    }

    void a_look_up_finds_the_invitation_left_for_the_asker_data() {
        QTest::addColumn<int>("stored_type");
        QTest::addColumn<QString>("l_name");
        QTest::addColumn<QString>("r_name");
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("found");
        // The stored request always runs from alice to bob, so the callee's look-up matches with
        // the names crossed: l_name bob, r_name alice.
        QTest::newRow("the callee asks") << int(LEAVE_INVITE) << "bob" << "alice" << VARIANT_NTALK << true;
        QTest::newRow("over the other variant") << int(LEAVE_INVITE) << "bob" << "alice" << VARIANT_OTALK << true;
        QTest::newRow("names are case-sensitive") << int(LEAVE_INVITE) << "Bob" << "alice" << VARIANT_NTALK << false;
        QTest::newRow("the inviter asks") << int(LEAVE_INVITE) << "alice" << "bob" << VARIANT_NTALK << false;
        QTest::newRow("an announcement is no invitation") << int(ANNOUNCE) << "bob" << "alice" << VARIANT_NTALK << false;
    }
    void a_look_up_finds_the_invitation_left_for_the_asker() {
        QFETCH(int, stored_type);
        QFETCH(QString, l_name);
        QFETCH(QString, r_name);
        QFETCH(int, variant);
        QFETCH(bool, found);
        Tabent* entry =
            file(*make_msg(VARIANT_NTALK, static_cast<std::uint8_t>(stored_type), "alice", "bob"));
        clock->advance(20'000);
        // The pid of 5 differs from the stored 100, so the rows that match also show that a
        // look-up ignores the pid.
        auto look_up = make_msg(variant, LOOK_UP, l_name.toStdString(), r_name.toStdString(), 5);
        QCOMPARE(table->match_invite(*look_up), found ? entry : nullptr);
        // The clock advances in milliseconds but calendar_time counts seconds, so 20'000 there is
        // 20 here.
        QCOMPARE(entry->time, clock->calendar_time() - 20); // a look-up does not refresh
    }

    void searches_drop_entries_older_than_sixty_seconds_data() {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("kept");
        QTest::newRow("60 s stays") << 60 << true;
        QTest::newRow("61 s goes") << 61 << false;
    }
    void searches_drop_entries_older_than_sixty_seconds() {
        QFETCH(int, age);
        QFETCH(bool, kept);
        for (const char* search : {"match_invite", "find_repeat", "delete_by_id"}) {
            table->destroy_all();
            file(*make_msg(VARIANT_NTALK, LEAVE_INVITE, "carol", "dave"));
            file(*make_msg(VARIANT_NTALK, LEAVE_INVITE, "erin", "frank"));
            Tabent* young = nullptr;
            clock->advance(std::int64_t{age} * 1000 - 10'000);
            young = file(*make_msg(VARIANT_NTALK, LEAVE_INVITE, "gina", "hal"));
            clock->advance(10'000);
            // A search for something else walks the whole table.
            auto probe = make_msg(VARIANT_NTALK, LOOK_UP, "nobody", "none");
            const QByteArray name(search);
            if (name == "match_invite")
                QVERIFY(table->match_invite(*probe) == nullptr);
            else if (name == "find_repeat")
                QVERIFY(table->find_repeat(*probe, caller_host) == nullptr);
            else
                QCOMPARE(table->delete_by_id(*probe), NOT_HERE);
            const bool never_expires = name == "delete_by_id";
            QCOMPARE(table->size(), size_t(kept || never_expires ? 3 : 1));
            QCOMPARE(table->at(table->size() - 1), young);
        }
    }

    void ids_run_to_15999_and_start_again_at_1() {
        QCOMPARE(next_invite_id(), 1u);
        QCOMPARE(next_invite_id(), 2u);
        // The argument is the last id used, not the next one: after 15998 comes 15999, then 1.
        // Zero is skipped at the wrap.
        reset_invite_ids(15998);
        QCOMPARE(next_invite_id(), 15999u);
        QCOMPARE(next_invite_id(), 1u);
        reset_invite_ids(15999);
        QCOMPARE(next_invite_id(), 1u);
        // Entries take their ids from the same counter.
        QCOMPARE(id_of(file(*make_msg(VARIANT_NTALK, LEAVE_INVITE, "a", "b"))), 2u);
    }

    void delete_names_an_id_and_a_variant_data() {
        QTest::addColumn<int>("stored_variant");
        QTest::addColumn<int>("delete_variant");
        QTest::addColumn<int>("stored_type");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("same variant") << VARIANT_NTALK << VARIANT_NTALK << int(LEAVE_INVITE) << true;
        QTest::newRow("old talk") << VARIANT_OTALK << VARIANT_OTALK << int(LEAVE_INVITE) << true;
        QTest::newRow("announcements too") << VARIANT_NTALK << VARIANT_NTALK << int(ANNOUNCE) << true;
        QTest::newRow("other variant") << VARIANT_NTALK << VARIANT_OTALK << int(LEAVE_INVITE) << false;
        QTest::newRow("other variant, old") << VARIANT_OTALK << VARIANT_NTALK << int(LEAVE_INVITE) << false;
    }
    void delete_names_an_id_and_a_variant() {
        QFETCH(int, stored_variant);
        QFETCH(int, delete_variant);
        QFETCH(int, stored_type);
        QFETCH(bool, deleted);
        // A bystander with id 1, which must survive. The entry under test gets id 2, so the wrong
        // id tried first is 3 and belongs to nobody.
        file(*make_msg(VARIANT_NTALK, LEAVE_INVITE, "x", "y"));
        const Tabent* entry = file(*make_msg(stored_variant, static_cast<std::uint8_t>(stored_type), "alice", "bob"));
        auto wrong_id = make_msg(delete_variant, DELETE, "zz", "zz", 0, id_of(entry) + 1);
        QCOMPARE(table->delete_by_id(*wrong_id), NOT_HERE);
        // Names and pid match no entry, so a success here rests on id and variant alone. The id is
        // read before the call, since a successful delete destroys the entry.
        auto remove = make_msg(delete_variant, DELETE, "zz", "zz", 0, id_of(entry));
        QCOMPARE(table->delete_by_id(*remove), deleted ? SUCCESS : NOT_HERE);
        QCOMPARE(table->size(), size_t(deleted ? 1 : 2));
    }

    void an_announcement_that_goes_while_ringing_is_withdrawn() {
        RecordingAnswerer answerer;
        // The table is given a plain pointer to a local, so the entries are destroyed at the end
        // of the test while the answerer and both rings still exist.
        table->set_ring_answerer(&answerer);
        Tabent* announcement = file(*make_msg(VARIANT_NTALK, ANNOUNCE, "alice", "kim"));
        Tabent* invitation = file(*make_msg(VARIANT_NTALK, LEAVE_INVITE, "alice", "kim"));
        Ring ring1;
        Ring ring2;
        ring1.entry = announcement;
        announcement->ring = &ring1;
        ring2.entry = invitation; // only announcements ring
        invitation->ring = &ring2;
        // Discards the lines from making the two entries, so the comparison below starts at the
        // removal.
        log->fresh();
        const QString address = QString::asprintf("%p", static_cast<void*>(announcement));
        auto remove = make_msg(VARIANT_NTALK, DELETE, "", "", 0, id_of(announcement));
        QCOMPARE(table->delete_by_id(*remove), SUCCESS);
        QCOMPARE(answerer.outcomes, std::vector<RingOutcome>{RingOutcome::Withdrawn});
        // A filed entry logs its removal from the table first and its deletion second; one that
        // was never filed logs just the deletion.
        QCOMPARE(log->fresh(),
                 (QStringList{QStringLiteral("Removing entry at ") + address + QStringLiteral(" from table..."),
                              QStringLiteral("Deleting table entry at ") + address}));
        table->destroy_all(); // an invitation with a ring link is not finished
        // Still the single outcome from the announcement, although the invitation was destroyed
        // with its ring link set.
        QCOMPARE(answerer.outcomes.size(), size_t{1});
        QVERIFY(table->empty());
    }
};

// Runs the slots without a GUI application. The .moc include that follows is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestInvitationTable)
#include "test_invitation_table.moc"

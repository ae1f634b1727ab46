// The privacy mark in the daemon's IDENTIFY answer, on real loopback
// sockets. 127.0.0.1 is this machine's own address; 127.0.0.2 stands for
// another host. Bob's window here calls kim, whose window asks our daemon
// IDENTIFY and then LOOK_UP with the same names: the answer carries the
// mark only when that LOOK_UP would hand out the invitation of a window of
// ours that listed itself as offering, and every answer stays 24 bytes.
#include "daemon/talk_daemon.h"
#include "daemon_test_support.h"
#include "protocol/private_offers.h"
#include "protocol/socket_helpers.h"
#include "support/daemon_lab.h"

#include <QTest>

#include <vector>

using namespace zk;
using namespace zk::test;

namespace {

const std::uint32_t other_host = inet_addr("127.0.0.2");

// Listening ports of the parties' talk sockets (nothing listens on them:
// the daemon only files and hands out the addresses).
constexpr std::uint16_t OWN_WINDOW = 40001;
constexpr std::uint16_t UNIX_TALK = 40002;
constexpr std::uint16_t OTHER_WINDOW = 40003;

// An invitation left at our daemon: from which address, over which
// variant, by whom for whom, and where it says its sender listens.
struct Invitation {
    std::uint32_t from;
    int variant;
    const char* l_name;
    const char* r_name;
    std::uint16_t listening;
    std::uint32_t listening_address = loopback;
};

struct Row {
    const char* name;
    std::vector<Invitation> invitations; // in the order they are left
    std::vector<std::uint16_t> offering; // own listening ports listed as offering
    std::vector<std::uint16_t> withdrawn; // listed, then taken off again
    int identify_variant;
    int age_s; // how old the invitations are when IDENTIFY comes
    bool marked;
};

const Invitation own_window{loopback, VARIANT_NTALK, "bob", "kim", OWN_WINDOW};
const Invitation unix_talk{loopback, VARIANT_NTALK, "bob", "kim", UNIX_TALK};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"own offering window", {own_window}, {OWN_WINDOW}, {}, VARIANT_NTALK, 0, true},
        {"own offering window, asked over old talk", {own_window}, {OWN_WINDOW}, {},
         VARIANT_OTALK, 0, true},
        {"own offering window, left over old talk",
         {{loopback, VARIANT_OTALK, "bob", "kim", OWN_WINDOW}}, {OWN_WINDOW}, {}, VARIANT_NTALK,
         0, true},
        {"own offering window, 60 s old", {own_window}, {OWN_WINDOW}, {}, VARIANT_NTALK, 60,
         true},
        {"own window with the offer off", {own_window}, {}, {}, VARIANT_NTALK, 0, false},
        {"own window that withdrew its offer", {own_window}, {}, {OWN_WINDOW}, VARIANT_NTALK, 0,
         false},
        {"Unix client's invitation, another own window offering", {unix_talk},
         {OWN_WINDOW}, {}, VARIANT_NTALK, 0, false},
        {"Unix client's invitation first, own offering window's second",
         {unix_talk, own_window}, {OWN_WINDOW}, {}, VARIANT_NTALK, 0, false},
        {"own offering window's invitation first, Unix client's second",
         {own_window, unix_talk}, {OWN_WINDOW}, {}, VARIANT_NTALK, 0, true},
        {"another host's invitation naming an offering window's address",
         {{other_host, VARIANT_NTALK, "bob", "kim", OWN_WINDOW}}, {OWN_WINDOW}, {},
         VARIANT_NTALK, 0, false},
        {"own offering window's invitation for someone else",
         {{loopback, VARIANT_NTALK, "bob", "lee", OWN_WINDOW}}, {OWN_WINDOW}, {},
         VARIANT_NTALK, 0, false},
        {"own offering window's invitation, names swapped",
         {{loopback, VARIANT_NTALK, "kim", "bob", OWN_WINDOW}}, {OWN_WINDOW}, {},
         VARIANT_NTALK, 0, false},
        {"own offering window's invitation, expired", {own_window}, {OWN_WINDOW}, {},
         VARIANT_NTALK, 61, false},
        {"no invitation", {}, {OWN_WINDOW, OTHER_WINDOW}, {}, VARIANT_NTALK, 0, false},
    };
    return table;
}

sockaddr_in listening_at(std::uint16_t port) { return make_address(loopback, htons(port)); }

} // namespace

class TestIdentifyMark : public QObject, public DaemonLab {
    Q_OBJECT

    // Leaves one invitation from a control socket bound to its address.
    void leave(const Invitation& invitation) {
        Caller sender(invitation.from);
        RequestFields fields = sender.request_fields(invitation.variant, LEAVE_INVITE);
        fields.ctl_address = invitation.from;
        fields.l_name = invitation.l_name;
        fields.r_name = invitation.r_name;
        fields.addr_address = invitation.listening_address;
        fields.addr_port = invitation.listening;
        sender.send(request_image(fields), port(invitation.variant));
        const std::optional<Answer> got = sender.receive(invitation.variant);
        QVERIFY(got.has_value());
        QCOMPARE(got->answer(), SUCCESS);
    }

    // Kim's window on the other host asks as it does before its LOOK_UP.
    std::optional<Answer> ask(std::uint8_t type, int variant) {
        Caller kim(other_host);
        RequestFields fields = kim.request_fields(variant, type);
        fields.ctl_address = other_host;
        fields.l_name = "kim";
        fields.r_name = "bob";
        fields.id_num = 0;
        kim.send(request_image(fields), port(variant));
        return kim.receive(variant);
    }

private Q_SLOTS:
    void init() {
        make_lab();
        reset_invite_ids();
        own_address = loopback;
        private_offers() = PrivateOffers{};
        QVERIFY(daemon->open_daemon_sockets(0, 0));
    }
    void cleanup() {
        end_lab();
        own_address = 0;
        private_offers() = PrivateOffers{};
    }

    void identify_is_marked_only_for_an_own_offering_window_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < rows().size(); ++i)
            QTest::newRow(rows()[i].name) << static_cast<int>(i);
    }
    void identify_is_marked_only_for_an_own_offering_window() {
        QFETCH(int, row);
        const Row& r = rows()[static_cast<std::size_t>(row)];
        for (const Invitation& invitation : r.invitations)
            leave(invitation);
        for (std::uint16_t listening : r.offering)
            private_offers().add(listening_at(listening));
        for (std::uint16_t listening : r.withdrawn) {
            private_offers().add(listening_at(listening));
            private_offers().remove(listening_at(listening));
        }
        clock->advance(std::int64_t{r.age_s} * 1000);

        const std::optional<Answer> identified = ask(IDENTIFY, r.identify_variant);
        QVERIFY(identified.has_value());
        QCOMPARE(identified->image.size(), 24);
        QCOMPARE(identified->type(), IDENTIFY);
        QCOMPARE(identified->answer(), SUCCESS);
        QCOMPARE(identified->id_num(), r.marked ? PRIVACY_OFFER_MARK : 0u);
        QCOMPARE(identified->image.mid(4, 4), r.marked ? QByteArray("ZKTL") : QByteArray(4, '\0'));
        CtlReply reply;
        reply.type = identified->type();
        reply.answer = identified->answer();
        reply.id_num = identified->id_num();
        QCOMPARE(offers_privacy(reply), r.marked);

        // The window goes on to connect where the LOOK_UP points: after the
        // mark, that must be the offering window, which expects TLS.
        const std::optional<Answer> looked_up = ask(LOOK_UP, r.identify_variant);
        QVERIFY(looked_up.has_value());
        if (r.marked) {
            QCOMPARE(looked_up->answer(), SUCCESS);
            QCOMPARE(wire_ipv4(looked_up->addr()), loopback);
            QCOMPARE(ntohs(wire_port(looked_up->addr())), OWN_WINDOW);
        }
    }
};

QTEST_GUILESS_MAIN(TestIdentifyMark)
#include "test_identify_mark.moc"

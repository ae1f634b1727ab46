// The own-address facts on a network the test makes: the connect test reads
// the kernel's route source and sends nothing, and the interface list tells
// a bridge without carrier from a live link.
//
// Before Qt starts the test moves into network namespaces of its own
// (loopback only, no route out); each case adds veth pairs, bridges and routes
// there. Where namespaces cannot be made the test exits 77 (skipped).
#include "shell/own_address.h"
#include "support/private_network.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <arpa/inet.h>
#include <cstdio>

using namespace zk;
using zk::test::PrivateNetwork;

namespace {

std::uint32_t ip(const char* dotted) { return inet_addr(dotted); }

// IPv4 packets this namespace has sent (the Ip OutRequests counter of
// /proc/net/snmp). Interface counters would also count the IPv6 neighbour
// messages a link sends by itself when it comes up.
qint64 packets_sent() {
    QFile file(QStringLiteral("/proc/net/snmp"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype n = 0; n + 1 < lines.size(); n += 2) {
        const QList<QByteArray> names = lines[n].simplified().split(' ');
        const QList<QByteArray> values = lines[n + 1].simplified().split(' ');
        if (names.value(0) != "Ip:")
            continue;
        for (qsizetype i = 1; i < names.size(); ++i)
            if (names[i] == "OutRequests")
                return values.value(i).toLongLong();
    }
    return -1;
}

// Adds a live link with an address: one end of a veth pair whose other end
// (name + "p") is up too, so both have carrier.
bool add_link(const char* name, const char* address_with_prefix) {
    const std::string n = name;
    return PrivateNetwork::run("ip link add " + n + " type veth peer name " + n + "p") &&
           PrivateNetwork::run("ip addr add " + std::string(address_with_prefix) + " dev " + n) &&
           PrivateNetwork::run("ip link set " + n + "p up") &&
           PrivateNetwork::run("ip link set " + n + " up");
}

// Waits (bounded) until the kernel reports carrier on a link just set up:
// it does so a moment later, longer on a loaded machine.
bool wait_for_carrier(const char* name) {
    for (int round = 0; round < 500; ++round) {
        for (const NetInterface& i : list_interfaces())
            if (i.name == name && i.carrier)
                return true;
        QTest::qSleep(10);
    }
    return false;
}

void remove_links(std::initializer_list<const char*> names) {
    for (const char* name : names)
        PrivateNetwork::run(std::string("ip link del ") + name);
}

} // namespace

class TestRouteSource : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // New links send IPv6 neighbour discovery on their own, which the
        // packet count below would take for the connect test's.
        PrivateNetwork::run("sysctl -q -w net.ipv6.conf.all.disable_ipv6=1");
        PrivateNetwork::run("sysctl -q -w net.ipv6.conf.default.disable_ipv6=1");
    }

    void without_a_route_the_connect_test_reports_nothing() {
        int error = -1;
        QCOMPARE(address_from_connect_test(error), 0u);
        QCOMPARE(error, 0);
    }

    void the_connect_test_reads_the_default_route_and_sends_nothing() {
        // The first interface listed is not the one the default route takes.
        QVERIFY(add_link("zkfirst", "10.66.0.1/24"));
        QVERIFY(add_link("zkroute", "10.77.0.1/24"));
        QVERIFY(PrivateNetwork::run("ip route add default dev zkroute"));
        const qint64 sent_before = packets_sent();
        QVERIFY(sent_before >= 0);
        int error = -1;
        const std::uint32_t source = address_from_connect_test(error);
        QCOMPARE(packets_sent(), sent_before);
        remove_links({"zkfirst", "zkroute"});
        QCOMPARE(error, 0);
        QCOMPARE(source, ip("10.77.0.1"));
    }

    void a_bridge_without_carrier_is_passed_over() {
        // A container bridge whose only port leads to a container that is down.
        if (!PrivateNetwork::run("ip link add zkbridge type bridge"))
            QSKIP("no bridge interfaces here");
        QVERIFY(PrivateNetwork::run("ip link add zkport type veth peer name zkportp"));
        QVERIFY(PrivateNetwork::run("ip link set zkport master zkbridge"));
        QVERIFY(PrivateNetwork::run("ip link set zkport up"));
        QVERIFY(PrivateNetwork::run("ip addr add 172.17.0.1/16 dev zkbridge"));
        QVERIFY(PrivateNetwork::run("ip link set zkbridge up"));
        QVERIFY(add_link("zklink", "10.88.0.1/24"));
        QVERIFY(wait_for_carrier("zklink"));
        const std::vector<NetInterface> interfaces = list_interfaces();
        remove_links({"zkbridge", "zkport", "zklink"});
        bool bridge_listed = false;
        for (const NetInterface& i : interfaces)
            if (i.name == "zkbridge") {
                bridge_listed = true;
                QVERIFY(i.up);
                QVERIFY(!i.carrier);
            }
        QVERIFY(bridge_listed);
        QCOMPARE(choose_own_address(0, interfaces), std::optional<std::uint32_t>(ip("10.88.0.1")));
    }
};

int main(int argc, char** argv) {
    // The namespaces first, while the process has one thread.
    const PrivateNetwork network;
    if (!network.why_not().empty()) {
        std::printf("SKIP: %s\n", network.why_not().c_str());
        return zk::test::skip_exit_code;
    }
    QCoreApplication app(argc, argv);
    TestRouteSource test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_route_source.moc"

// Whom the set-up connects to and accepts from, as tables over a described
// machine: loopback 127.0.0.0/8 and one interface, 10.77.0.1, which is also
// own_address. The other host called is 10.77.0.9; 10.77.0.50 is a third host.
#include "protocol/socket_helpers.h"
#include "session/called_host.h"
#include "support/described_interfaces.h"

#include <QTest>
#include <arpa/inet.h>

using namespace zk;
using zk::test::DescribedInterfaces;

namespace {

std::uint32_t ip(const QString& dotted) { return inet_addr(dotted.toLatin1().constData()); }

const QStringList this_machine = {QStringLiteral("lo 127.0.0.1/8 up,carrier,loopback"),
                                  QStringLiteral("eth0 10.77.0.1/24 up,carrier"),
                                  QStringLiteral("wlan0 192.168.5.5/24 carrier")};

} // namespace

// Each table row describes the machine, builds a CalledHost and asks it about one address against
// a newly built MachineAddresses. The description is not passed along, so the DescribedInterfaces
// object has to be in place before MachineAddresses() is built.
class TestCalledHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { own_address = ip(QStringLiteral("10.77.0.1")); }
    // Qt Test runs this after a failed row too, so the global does not carry over.
    void cleanup() { own_address = 0; }

    void connects_only_to_the_called_host_data() {
        QTest::addColumn<QString>("called");
        QTest::addColumn<QStringList>("name_addresses"); // what the called host's name resolved to
        QTest::addColumn<QString>("invitation");         // where the LOOK_UP answer points
        QTest::addColumn<bool>("connects");
        const QString other = QStringLiteral("10.77.0.9");
        const QStringList other_name = {other, QStringLiteral("10.78.0.9")};
        QTest::newRow("other host: its address") << other << other_name << other << true;
        QTest::newRow("other host: another address of its name")
            << other << other_name << QStringLiteral("10.78.0.9") << true;
        QTest::newRow("other host: loopback")
            << other << other_name << QStringLiteral("127.0.0.1") << false;
        QTest::newRow("other host: loopback elsewhere in 127/8")
            << other << other_name << QStringLiteral("127.0.1.1") << false;
        QTest::newRow("other host: this machine's interface")
            << other << other_name << QStringLiteral("10.77.0.1") << false;
        QTest::newRow("other host: the zero address")
            << other << other_name << QStringLiteral("0.0.0.0") << false;
        QTest::newRow("other host: a third host")
            << other << other_name << QStringLiteral("10.77.0.50") << false;
        QTest::newRow("other host: a down interface's address is a third host's")
            << other << other_name << QStringLiteral("192.168.5.5") << false;
        // The resolved list does contain the invited address here, and the answer is still no: for
        // another host, being local outweighs being listed. A check of the list alone would pass
        // the other rows about another host.
        QTest::newRow("other host whose name also lists loopback: loopback")
            << other << QStringList{other, QStringLiteral("127.0.0.1")}
            << QStringLiteral("127.0.0.1") << false;
        QTest::newRow("other host called by address: another address of its name")
            << other << QStringList{} << QStringLiteral("10.78.0.9") << false;
        QTest::newRow("this machine by loopback: loopback")
            << QStringLiteral("127.0.0.1") << QStringList{} << QStringLiteral("127.0.0.1") << true;
        // Called and invited address differ and no name links them; the yes comes from both
        // belonging to this machine.
        QTest::newRow("this machine by loopback: its interface")
            << QStringLiteral("127.0.0.1") << QStringList{} << QStringLiteral("10.77.0.1") << true;
        QTest::newRow("this machine by its interface: loopback")
            << QStringLiteral("10.77.0.1") << QStringList{} << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("this machine: a third host")
            << QStringLiteral("127.0.0.1") << QStringList{} << QStringLiteral("10.77.0.50")
            << false;
    }
    void connects_only_to_the_called_host() {
        QFETCH(QString, called);
        QFETCH(QStringList, name_addresses);
        QFETCH(QString, invitation);
        QFETCH(bool, connects);
        const DescribedInterfaces machine(this_machine);
        // Stays empty in the rows that call by address.
        std::vector<std::uint32_t> resolved;
        for (const QString& a : name_addresses)
            resolved.push_back(ip(a));
        const CalledHost host(ip(called), resolved);
        QCOMPARE(host.may_connect_to(ip(invitation), MachineAddresses()), connects);
    }

    // Called host is this machine or not x the peer is this machine or not
    // x the peer is the called host or not (two of the eight cannot be).
    void accepts_only_the_called_host_data() {
        QTest::addColumn<QString>("called");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("accepted");
        const QString other = QStringLiteral("10.77.0.9");
        QTest::newRow("other host; peer elsewhere, the called host") << other << other << true;
        QTest::newRow("other host; peer elsewhere, not the called host")
            << other << QStringLiteral("10.77.0.50") << false;
        QTest::newRow("other host; peer on this machine (loopback)")
            << other << QStringLiteral("127.0.0.1") << false;
        QTest::newRow("other host; peer on this machine (interface)")
            << other << QStringLiteral("10.77.0.1") << false;
        QTest::newRow("this machine; peer on this machine, the called address")
            << QStringLiteral("127.0.0.1") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("this machine; peer on this machine, another of its addresses")
            << QStringLiteral("127.0.0.1") << QStringLiteral("10.77.0.1") << true;
        QTest::newRow("this machine by interface; peer from elsewhere in 127/8")
            << QStringLiteral("10.77.0.1") << QStringLiteral("127.0.0.5") << true;
        QTest::newRow("this machine; peer elsewhere")
            << QStringLiteral("127.0.0.1") << QStringLiteral("10.77.0.50") << false;
    }
    void accepts_only_the_called_host() {
        QFETCH(QString, called);
        QFETCH(QString, peer);
        QFETCH(bool, accepted);
        const DescribedInterfaces machine(this_machine);
        // No resolved addresses are given, so the peer is measured against the called address and
        // the machine's own addresses alone.
        const CalledHost host(ip(called));
        QCOMPARE(host.may_accept_from(ip(peer), MachineAddresses()), accepted);
    }

    // The rule reads the interfaces: a machine described without its
    // loopback network knows 127.0.0.2 as another host.
    void this_machine_is_what_its_interfaces_say() {
        const DescribedInterfaces machine({QStringLiteral("lo 127.0.0.1/32 up,loopback")});
        const CalledHost host(ip(QStringLiteral("127.0.0.2")));
        QVERIFY(!host.is_this_machine(MachineAddresses()));
        QVERIFY(!host.may_accept_from(ip(QStringLiteral("127.0.0.1")), MachineAddresses()));
        QVERIFY(!host.may_connect_to(ip(QStringLiteral("127.0.0.1")), MachineAddresses()));
        QVERIFY(host.may_connect_to(ip(QStringLiteral("127.0.0.2")), MachineAddresses()));
    }
};

QTEST_GUILESS_MAIN(TestCalledHost)
#include "test_called_host.moc"

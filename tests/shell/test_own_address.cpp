// The own-address rules: the connect test's verdict, and the choice between
// the kernel's route source and the interfaces, as a table of machines.
#include "shell/own_address.h"
#include "support/described_interfaces.h"

#include <QTest>
#include <arpa/inet.h>

using namespace zk;
using zk::test::described_interface;

namespace {

// Checks two rules on IPv4 addresses held in network byte order, as inet_addr returns them:
// whether is_usable_test_address accepts an address, and which one choose_own_address picks from a
// route source and a list of interfaces. Each machine is a table row of text, which
// described_interface turns into NetInterface records. inet_addr also returns the all-ones value
// for text it cannot parse, so a mistyped address in a row would look like 255.255.255.255.
std::uint32_t ip(const QString& dotted) { return inet_addr(dotted.toLatin1().constData()); }

} // namespace

class TestOwnAddress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connect_test_verdict_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::newRow("interface") << QStringLiteral("10.77.0.1") << true;
        QTest::newRow("any") << QStringLiteral("0.0.0.0") << false;
        QTest::newRow("loopback") << QStringLiteral("127.0.0.1") << false;
        QTest::newRow("broadcast") << QStringLiteral("255.255.255.255") << false;
        QTest::newRow("debian host name") << QStringLiteral("127.0.1.1") << true;
    }
    void connect_test_verdict() {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        QCOMPARE(is_usable_test_address(ip(address)), usable);
    }

    void the_own_address_is_chosen_data() {
        QTest::addColumn<QString>("route_source"); // what the connect test reported
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<QString>("chosen"); // empty: the host name's look-up decides
        const QString lo = QStringLiteral("lo 127.0.0.1 up,carrier,loopback");
        // Up but without the carrier flag, which the rows that list it with no route depend on.
        const QString bridge = QStringLiteral("docker0 172.17.0.1 up");
        const QString wlan = QStringLiteral("wlan0 192.168.1.20 up,carrier");
        const QString vpn = QStringLiteral("tun0 10.8.0.2 up,carrier");
        QTest::newRow("the kernel's route source beats the list order")
            << QStringLiteral("192.168.1.20") << QStringList{lo, bridge, vpn, wlan}
            << QStringLiteral("192.168.1.20");
        QTest::newRow("a route through the vpn gives the vpn's address")
            << QStringLiteral("10.8.0.2") << QStringList{lo, wlan, vpn} << QStringLiteral("10.8.0.2");
        QTest::newRow("no route: a bridge without carrier is passed over")
            << QStringLiteral("0.0.0.0") << QStringList{lo, bridge, wlan}
            << QStringLiteral("192.168.1.20");
        // eth0 has carrier but lacks the up flag, the reverse of the bridge, so neither flag is
        // enough alone.
        QTest::newRow("no route: an interface that is down is passed over")
            << QStringLiteral("0.0.0.0")
            << QStringList{lo, QStringLiteral("eth0 10.0.0.7 carrier"), wlan}
            << QStringLiteral("192.168.1.20");
        QTest::newRow("no route: the first with carrier, in the system's order")
            << QStringLiteral("0.0.0.0") << QStringList{lo, vpn, wlan} << QStringLiteral("10.8.0.2");
        QTest::newRow("a loopback route source does not count")
            << QStringLiteral("127.0.0.1") << QStringList{lo, wlan} << QStringLiteral("192.168.1.20");
        QTest::newRow("debian's 127.0.1.1 as route source does not count")
            << QStringLiteral("127.0.1.1") << QStringList{lo} << QString();
        QTest::newRow("only loopback: the look-up decides")
            << QStringLiteral("0.0.0.0") << QStringList{lo} << QString();
        QTest::newRow("only a bridge without carrier: the look-up decides")
            << QStringLiteral("0.0.0.0") << QStringList{lo, bridge} << QString();
        QTest::newRow("no interfaces at all") << QStringLiteral("0.0.0.0") << QStringList{}
                                              << QString();
    }
    void the_own_address_is_chosen() {
        QFETCH(QString, route_source);
        QFETCH(QStringList, interfaces);
        QFETCH(QString, chosen);
        std::vector<NetInterface> list;
        // The list keeps the row's order, because without a usable route source the first fitting
        // interface wins.
        for (const QString& i : interfaces)
            list.push_back(described_interface(i));
        const std::optional<std::uint32_t> got = choose_own_address(ip(route_source), list);
        // An empty expected string stands for no result, so it is checked as an absent value and
        // never passed through ip().
        if (chosen.isEmpty())
            QVERIFY(!got.has_value());
        else
            QCOMPARE(got, std::optional<std::uint32_t>(ip(chosen)));
    }
};

QTEST_GUILESS_MAIN(TestOwnAddress)
#include "test_own_address.moc"

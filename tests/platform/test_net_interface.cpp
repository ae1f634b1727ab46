// The interface list: this machine's, and a described one in its place
// until the program's state is reset.
#include "platform/net_interface.h"
#include "support/described_interfaces.h"

#include <QTest>
#include <arpa/inet.h>

using namespace zk;

// Checks list_interfaces() against the real machine and against a list put in its place.
// describe_interfaces() replaces the system's answer for the whole process, and
// ProcessState::reset_all() ends that, so the second test must reset before it looks for the real
// loopback interface.
class TestNetInterface : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_system_lists_its_loopback_interface_with_its_network() {
        bool found = false;
        // One entry has to meet all the conditions at once. Addresses are held in network byte
        // order, hence htonl().
        for (const NetInterface& i : list_interfaces())
            found = found || (i.loopback && i.up && i.address_net == htonl(INADDR_LOOPBACK) &&
                              i.netmask_net == htonl(0xFF000000u));
        QVERIFY(found);
    }

    void a_description_stands_in_until_the_process_state_is_reset() {
        describe_interfaces(std::vector<NetInterface>{
            zk::test::described_interface(QStringLiteral("eth7 10.9.8.7/20 up,carrier"))});
        const std::vector<NetInterface> described = list_interfaces();
        QCOMPARE(described.size(), std::size_t{1});
        QCOMPARE(described.front().name, std::string("eth7"));
        QCOMPARE(described.front().address_net, inet_addr("10.9.8.7"));
        // A prefix of /20 sets 8 + 8 + 4 bits, and four leading bits in the third byte make 240.
        QCOMPARE(described.front().netmask_net, inet_addr("255.255.240.0"));
        QVERIFY(described.front().up && described.front().carrier && !described.front().loopback);
        ProcessState::reset_all();
        bool loopback = false;
        for (const NetInterface& i : list_interfaces())
            loopback = loopback || i.loopback;
        QVERIFY(loopback);
    }
};

QTEST_GUILESS_MAIN(TestNetInterface)
#include "test_net_interface.moc"

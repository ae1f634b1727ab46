// The own-address rules: the connect test's verdict and the loopback correction.
#include "shell/own_address.h"

#include <QTest>
#include <arpa/inet.h>

using namespace zk;

namespace {
std::uint32_t ip(const char* dotted) { return inet_addr(dotted); }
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
        QCOMPARE(is_usable_test_address(ip(address.toLatin1().constData())), usable);
    }

    void loopback_results_are_corrected_data() {
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<QString>("chosen");
        const QStringList both{QStringLiteral("127.0.0.1"), QStringLiteral("10.77.0.1"),
                               QStringLiteral("192.0.2.7")};
        QTest::newRow("debian's 127.0.1.1 gives the first real interface")
            << QStringLiteral("127.0.1.1") << both << QStringLiteral("10.77.0.1");
        QTest::newRow("a real look-up result stays")
            << QStringLiteral("192.0.2.7") << both << QStringLiteral("192.0.2.7");
        QTest::newRow("only loopback: the result stays")
            << QStringLiteral("127.0.1.1") << QStringList{QStringLiteral("127.0.0.1")}
            << QStringLiteral("127.0.1.1");
        QTest::newRow("no interfaces at all") << QStringLiteral("127.0.0.1") << QStringList{}
                                              << QStringLiteral("127.0.0.1");
    }
    void loopback_results_are_corrected() {
        QFETCH(QString, resolved);
        QFETCH(QStringList, interfaces);
        QFETCH(QString, chosen);
        std::vector<std::uint32_t> list;
        for (const QString& i : interfaces)
            list.push_back(ip(i.toLatin1().constData()));
        QCOMPARE(correct_loopback_address(ip(resolved.toLatin1().constData()), list),
                 ip(chosen.toLatin1().constData()));
    }

    void the_connect_test_on_linux_reports_loopback() {
        int error = -1;
        const std::uint32_t tested = address_from_connect_test(error);
        QCOMPARE(error, 0);
        QCOMPARE(tested, ip("127.0.0.1"));
        QVERIFY(!up_interface_addresses().empty()); // lo at least
    }
};

QTEST_GUILESS_MAIN(TestOwnAddress)
#include "test_own_address.moc"

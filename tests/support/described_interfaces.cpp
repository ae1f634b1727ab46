/*
 * Turns short interface texts into NetInterface records and installs the list as the described
 * interfaces, each new list replacing the last, until the destructor clears it with nullopt.
 */
#include "support/described_interfaces.h"

#include <arpa/inet.h>

namespace zk::test {

NetInterface described_interface(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '));
    const QStringList address = parts.value(1).split(QLatin1Char('/'));
    const QStringList flags = parts.value(2).split(QLatin1Char(','));
    const int prefix = address.size() > 1 ? address.value(1).toInt() : 32;
    NetInterface i;
    i.name = parts.value(0).toStdString();
    i.address_net = inet_addr(address.value(0).toLatin1().constData());
    // Prefix 8 shifts by 24 and gives 255.0.0.0. Prefix 0 is handled apart because shifting a
    // 32-bit value by 32 is undefined.
    i.netmask_net = htonl(prefix <= 0 ? 0u : ~0u << (32 - prefix));
    i.up = flags.contains(QStringLiteral("up"));
    i.carrier = flags.contains(QStringLiteral("carrier"));
    i.loopback = flags.contains(QStringLiteral("loopback"));
    return i;
}

DescribedInterfaces::DescribedInterfaces(const QStringList& interfaces) { describe(interfaces); }

// Clears the description instead of restoring an earlier one, so objects should not overlap.
DescribedInterfaces::~DescribedInterfaces() { describe_interfaces(std::nullopt); }

void DescribedInterfaces::describe(const QStringList& interfaces) {
    std::vector<NetInterface> list;
    for (const QString& i : interfaces)
        list.push_back(described_interface(i));
    describe_interfaces(std::move(list));
}

} // namespace zk::test

// DescribedInterfaces: a machine's interfaces as a test describes them,
// in place of this machine's while the object lives.
//
// Each interface is one text: "name address[/prefix] flags", the flags a
// comma list of up, carrier and loopback; "lo 127.0.0.1/8 up,carrier,loopback".
#pragma once

#include "platform/net_interface.h"

#include <QString>
#include <QStringList>

namespace zk::test {

// One interface from its text (a missing prefix is /32).
NetInterface described_interface(const QString& text);

class DescribedInterfaces {
public:
    explicit DescribedInterfaces(const QStringList& interfaces);
    ~DescribedInterfaces();
    DescribedInterfaces(const DescribedInterfaces&) = delete;
    DescribedInterfaces& operator=(const DescribedInterfaces&) = delete;

    // Replaces the description.
    void describe(const QStringList& interfaces);
};

} // namespace zk::test

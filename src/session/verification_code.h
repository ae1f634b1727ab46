// The short code two people compare (by phone, say) to know that each sees
// the other's key and no one else's between them: 6 groups of 5 digits from
// both keys' fingerprints, the same whichever side computes it.
#pragma once

#include <QByteArray>
#include <QString>

namespace zk {

// "12345 67890 ..." for the two fingerprints, in either order.
QString verification_code(const QByteArray& fingerprint_a, const QByteArray& fingerprint_b);

} // namespace zk

// SHA-256 over a label and the two fingerprints, the smaller first, in
// counter blocks; each group is a 32-bit number read from the stream and
// taken only below the largest multiple of 100000, so every group of five
// digits is equally likely.
#include "verification_code.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QtEndian>

namespace zk {
namespace {

constexpr int GROUPS = 6;
constexpr std::uint32_t GROUP_RANGE = 100000;
constexpr std::uint32_t ACCEPT_BELOW =
    static_cast<std::uint32_t>((std::uint64_t{1} << 32) / GROUP_RANGE * GROUP_RANGE);

} // namespace

QString verification_code(const QByteArray& fingerprint_a, const QByteArray& fingerprint_b) {
    const bool a_first = fingerprint_a <= fingerprint_b;
    const QByteArray& low = a_first ? fingerprint_a : fingerprint_b;
    const QByteArray& high = a_first ? fingerprint_b : fingerprint_a;
    QStringList groups;
    QByteArray block;
    qsizetype at = 0;
    for (std::uint32_t counter = 0; groups.size() < GROUPS; ) {
        if (at + 4 > block.size()) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData("zandrik verification code 1");
            // Lengths first, so no two pairs of fingerprints hash alike.
            for (const QByteArray* part : {&low, &high}) {
                char size[4];
                qToBigEndian(static_cast<std::uint32_t>(part->size()), size);
                hash.addData(QByteArrayView(size, 4));
                hash.addData(*part);
            }
            char count[4];
            qToBigEndian(counter++, count);
            hash.addData(QByteArrayView(count, 4));
            block = hash.result();
            at = 0;
        }
        const auto value = qFromBigEndian<std::uint32_t>(block.constData() + at);
        at += 4;
        if (value < ACCEPT_BELOW)
            groups.append(QStringLiteral("%1").arg(value % GROUP_RANGE, 5, 10, QLatin1Char('0')));
    }
    return groups.join(QLatin1Char(' '));
}

} // namespace zk

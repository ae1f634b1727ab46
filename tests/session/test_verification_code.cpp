// The code two people compare: the same on both sides, unlike for any
// other pair of keys (such as a relay's), and six groups of five digits.
#include "session/verification_code.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

using namespace zk;

namespace {

QByteArray fingerprint(const char* key) {
    return QCryptographicHash::hash(QByteArray(key), QCryptographicHash::Sha256);
}

} // namespace

class TestVerificationCode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void both_sides_see_the_same_code() {
        const QByteArray kim = fingerprint("kim"), lee = fingerprint("lee");
        const QString code = verification_code(kim, lee);
        QCOMPARE(verification_code(lee, kim), code);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{5}( \\d{5}){5}$")).match(code).hasMatch(),
                 qPrintable(code));
    }

    void a_relay_shows_each_side_another_code() {
        // Kim talks to the relay's key r1, lee to r2; kim with lee directly
        // would see the code of kim and lee.
        const QByteArray kim = fingerprint("kim"), lee = fingerprint("lee");
        const QByteArray r1 = fingerprint("relay one"), r2 = fingerprint("relay two");
        const QString kim_sees = verification_code(kim, r1);
        const QString lee_sees = verification_code(r2, lee);
        QVERIFY(kim_sees != lee_sees);
        QVERIFY(kim_sees != verification_code(kim, lee));
        QVERIFY(lee_sees != verification_code(kim, lee));
        // Even a relay with one key for both sides.
        QVERIFY(verification_code(kim, r1) != verification_code(r1, lee));
    }

    void pairs_never_blur_into_each_other() {
        // The fingerprints' boundary counts: "ab"+"c" is not "a"+"bc".
        QVERIFY(verification_code("ab", "c") != verification_code("a", "bc"));
        QVERIFY(verification_code(fingerprint("x"), fingerprint("x")) !=
                verification_code(fingerprint("x"), fingerprint("y")));
    }

    void digits_are_spread_evenly() {
        // Over many pairs each digit appears about a tenth of the time
        // (digits read off hex or bytes carelessly favour some).
        int counts[10] = {};
        int total = 0;
        for (int i = 0; i < 2000; ++i) {
            const QString code = verification_code(fingerprint(QByteArray::number(i).constData()),
                                                   fingerprint("fixed"));
            for (const QChar c : code)
                if (c.isDigit()) {
                    ++counts[c.digitValue()];
                    ++total;
                }
        }
        for (int d = 0; d < 10; ++d)
            QVERIFY2(std::abs(counts[d] * 10 - total) < total / 20,
                     qPrintable(QStringLiteral("digit %1: %2 of %3").arg(d).arg(counts[d]).arg(total)));
    }
};

QTEST_GUILESS_MAIN(TestVerificationCode)
#include "test_verification_code.moc"

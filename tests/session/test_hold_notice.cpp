// The peer's hold and release notices, as they come in reads of any size:
// found only where they may stand, never eating text.
#include "session/hold_notice.h"

#include <QByteArray>
#include <QList>
#include <QtTest>

using namespace zk;

namespace {

// Feeds HoldNotice the reads of a conversation one by one, joins what take() gives back, and
// compares that text and the final hold state. The data rows pass the same notices whole, joined
// and cut into single bytes, so the outcome must not depend on where a read ends. The rows share
// one check that builds a new HoldNotice for each, while the reset case goes on with the object it
// already used.
const QByteArray hold = HoldNotice::HOLD.toByteArray();
const QByteArray release = HoldNotice::RELEASE.toByteArray();

} // namespace

class TestHoldNotice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void finds_notices_only_before_text_data() {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("holds");
        QTest::newRow("plain text") << QList<QByteArray>{"hello"} << QByteArray("hello") << false;
        QTest::newRow("held") << QList<QByteArray>{hold} << QByteArray() << true;
        QTest::newRow("held, then let go with text")
            << QList<QByteArray>{hold, release + "hi"} << QByteArray("hi") << false;
        QTest::newRow("both in one read") << QList<QByteArray>{hold + release + "hi"}
                                          << QByteArray("hi") << false;
        QTest::newRow("a byte at a time")
            << [] {
                   QList<QByteArray> reads;
                   for (char c : hold + release + "ok")
                       reads << QByteArray(1, c);
                   return reads;
               }()
            << QByteArray("ok") << false;
        // Four bytes that may still grow into the notice are neither text nor a hold, so take()
        // keeps them back and peer_holds() stays false.
        QTest::newRow("split hold waits") << QList<QByteArray>{hold.first(4)} << QByteArray()
                                          << false;
        QTest::newRow("a hold after text is text")
            << QList<QByteArray>{"a", hold} << QByteArray("a") + hold << false;
        QTest::newRow("a release without a hold is text")
            << QList<QByteArray>{release} << release << false;
        // Once the x rules the notice out, the three bytes kept back come out in front of it, so
        // nothing is lost or reordered.
        QTest::newRow("a notice's start, then other bytes")
            << QList<QByteArray>{hold.first(3), "x"} << hold.first(3) + "x" << false;
        QTest::newRow("text while held ends the hold")
            << QList<QByteArray>{hold, "oops"} << QByteArray("oops") << false;
        // The first hold is swallowed; the second comes while held, counts as text, and so ends
        // the hold as in the row above.
        QTest::newRow("a second hold is text")
            << QList<QByteArray>{hold, hold} << hold << false;
    }
    void finds_notices_only_before_text() {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QByteArray, text);
        QFETCH(bool, holds);
        HoldNotice notice;
        QByteArray got;
        for (const QByteArray& read : reads)
            got += notice.take(read);
        QCOMPARE(got, text);
        QCOMPARE(notice.peer_holds(), holds);
    }
    // Text closes the place where a notice may stand, and reset() opens it again, so the hold that
    // follows is swallowed instead of returned.
    void starts_over_after_a_reset() {
        HoldNotice notice;
        QCOMPARE(notice.take("text"), QByteArray("text"));
        notice.reset();
        QCOMPARE(notice.take(hold), QByteArray());
        QVERIFY(notice.peer_holds());
    }
};

QTEST_MAIN(TestHoldNotice)
#include "test_hold_notice.moc"

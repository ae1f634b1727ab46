// Two encrypted channels in memory: the handshake, bytes both ways, a
// relay with keys of its own seen as another key, and the plain reasons a
// broken or hostile peer ends an attempt with.
#include "config/identity_key_file.h"
#include "config/pinned_parties.h"
#include "session/stream_opening.h"
#include "session/tls_channel.h"
#include "session/tls_identity.h"
#include "session/tls_record_scanner.h"
#include "session/verification_code.h"

#include <QTest>
#include <memory>
#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

using namespace zk;

// Drives pairs of TlsChannel objects against each other with no socket: what one side's
// take_outgoing() gives is handed to the other's receive(), mostly through pump(). The connecting
// side must be started first, since its first flight sets everything going. The tests then read
// state, peer key, failure text and received bytes from both ends. Broken peers are played by
// feeding raw bytes to a single channel. The later tests leave the channel for what surrounds it:
// the key file's form, the guess made from a stream's first bytes, and the scanner that follows
// record lengths.
Q_DECLARE_METATYPE(zk::StreamOpening)

namespace {

// Fills the seed in place. A fresh key on each call means no test can come to rest on one fixed
// fingerprint.
IdentitySeed random_seed() {
    IdentitySeed seed;
    RAND_bytes(seed.bytes().data(), static_cast<int>(seed.bytes().size()));
    return seed;
}

std::unique_ptr<TlsIdentity> new_identity() { return TlsIdentity::from_seed(random_seed()); }

// The raw key is not freed here: adopt() takes it over. If no key could be made the result is
// null, which the caller has to check before it dereferences.
std::unique_ptr<TlsIdentity> p256_identity() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    return key ? TlsIdentity::adopt(key) : nullptr;
}

// Moves what each side has to send to the other until both are quiet;
// wire collects every byte that crossed.
void pump(TlsChannel& a, TlsChannel& b, QByteArray* wire = nullptr) {
    // The bound keeps two channels that go on answering each other from hanging the test; whatever
    // is still unsent then shows in the state checks that follow. Within a round a goes first, so
    // b's answer to it travels back in the same round.
    for (int round = 0; round < 50 && (a.has_outgoing() || b.has_outgoing()); ++round) {
        const QByteArray from_a = a.take_outgoing();
        // Both directions land in one array in the order they crossed. That is enough to search
        // for plain text, but it is not one side's stream.
        if (wire)
            *wire += from_a;
        // take_outgoing() may be empty when just the other side has something to say, so receive()
        // is called with real bytes alone.
        if (!from_a.isEmpty())
            b.receive(from_a);
        const QByteArray from_b = b.take_outgoing();
        if (wire)
            *wire += from_b;
        if (!from_b.isEmpty())
            a.receive(from_b);
    }
}

// A client's first flight, for a server to read.
QByteArray client_hello() {
    // Declared before the channel, so it is destroyed after it: the channel is built on *identity.
    auto identity = new_identity();
    TlsChannel client(TlsRole::Client, *identity);
    client.start();
    // The client ends here, so a server that reads this flight never gets an answer to its own.
    return client.take_outgoing();
}

} // namespace

// The two identities are made once, with the test object, and shared by the tests, while channels
// are made afresh inside each test, so no connection state carries over. Where they appear, kim
// connects and lee accepts.
class TestTlsChannel : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TlsIdentity> kim = new_identity();
    std::unique_ptr<TlsIdentity> lee = new_identity();

private Q_SLOTS:
    void handshake_then_bytes_both_ways() {
        TlsChannel client(TlsRole::Client, *kim);
        TlsChannel server(TlsRole::Server, *lee);
        client.start();
        // Without a first flight waiting, pump() would stop at once and leave both sides in the
        // handshake. The server is not started here: received bytes alone bring it to Open.
        QVERIFY(client.has_outgoing());
        QByteArray wire;
        pump(client, server, &wire);
        QCOMPARE(client.state(), TlsState::Open);
        QCOMPARE(server.state(), TlsState::Open);
        // Each sees the other's key, and both get the same code.
        QCOMPARE(client.peer_fingerprint(), lee->fingerprint());
        QCOMPARE(server.peer_fingerprint(), kim->fingerprint());
        QCOMPARE(client.peer_public_key(), lee->public_key());
        // The arguments stand in opposite order on the two sides, (kim, lee) and (lee, kim), so
        // this holds only while the code does not depend on the order.
        QCOMPARE(verification_code(kim->fingerprint(), client.peer_fingerprint()),
                 verification_code(lee->fingerprint(), server.peer_fingerprint()));

        // Control bytes must come through as ordinary data. The escape \x17 ends at the h because
        // h is no hex digit; a word starting with a to f would be drawn into the escape.
        const QByteArray typed = "\x7f\x15\x17hello, secret words\n";
        QVERIFY(client.send(typed));
        QByteArray burst;
        // At least 307,200 bytes. A TLS record carries at most 16,384 bytes of plain text, so this
        // takes 19 records or more, and the numbered lines make a lost or swapped piece show up in
        // the compare.
        for (int i = 0; burst.size() < 300 * 1024; ++i)
            burst += "line " + QByteArray::number(i) + " of the burst\n";
        QVERIFY(server.send(burst));
        pump(client, server, &wire);
        QCOMPARE(server.take_received(), typed);
        QCOMPARE(client.take_received(), burst);
        // Worth something only after the two compares above: they prove that the words did cross,
        // so their absence from wire means they crossed encrypted.
        QVERIFY(!wire.contains("secret words"));
        QVERIFY(!wire.contains("of the burst"));

        // close() leaves something to send, and the server reaches Closed from those bytes,
        // without end_of_stream() being called.
        client.close();
        pump(client, server);
        QCOMPARE(server.state(), TlsState::Closed);
        QVERIFY(!server.send("late"));
    }

    void the_accepting_side_can_be_split_anywhere() {
        // One byte a read, as a slow network may hand them over.
        TlsChannel client(TlsRole::Client, *kim);
        TlsChannel server(TlsRole::Server, *lee);
        client.start();
        for (int round = 0; round < 20 && (client.has_outgoing() || server.has_outgoing()); ++round) {
            // The flight is taken out once and the temporary lives until the loop ends. What a
            // side queues while it reads waits for the next take_outgoing().
            for (const char c : client.take_outgoing())
                server.receive(QByteArrayView(&c, 1));
            for (const char c : server.take_outgoing())
                client.receive(QByteArrayView(&c, 1));
        }
        QCOMPARE(client.state(), TlsState::Open);
        QCOMPARE(server.state(), TlsState::Open);
    }

    void a_relay_with_its_own_keys_is_another_key() {
        // kim -> relay (as server) ... relay (as client) -> lee.
        auto relay_keys = new_identity();
        TlsChannel kim_side(TlsRole::Client, *kim);
        TlsChannel relay_in(TlsRole::Server, *relay_keys);
        // The relay uses one identity for two unrelated channels, one facing each person.
        TlsChannel relay_out(TlsRole::Client, *relay_keys);
        TlsChannel lee_side(TlsRole::Server, *lee);
        kim_side.start();
        relay_out.start();
        // Each leg is a complete handshake of its own and both reach Open. The handshake does not
        // notice the relay; only comparing keys does.
        pump(kim_side, relay_in);
        pump(relay_out, lee_side);
        QCOMPARE(kim_side.state(), TlsState::Open);
        QCOMPARE(lee_side.state(), TlsState::Open);
        // It passes the words along, and reads them.
        QVERIFY(kim_side.send("hi lee"));
        pump(kim_side, relay_in);
        QVERIFY(relay_out.send(relay_in.take_received()));
        pump(relay_out, lee_side);
        QCOMPARE(lee_side.take_received(), QByteArray("hi lee"));

        // Kim had pinned lee's real key: the relay is a changed key.
        QVERIFY(kim_side.peer_fingerprint() != lee->fingerprint());
        QVERIFY(lee_side.peer_fingerprint() != kim->fingerprint());
        QTemporaryDir dir;
        PinnedParties pins(dir.filePath(QStringLiteral("pins")));
        pins.load();
        const PartyAddress lee_at{QStringLiteral("lee"), {QStringLiteral("comet")}, {}};
        // The pin holds lee's real fingerprint, while the check below passes the one kim's channel
        // saw, which is the relay's. A known party with another key must give Changed.
        QVERIFY(pins.pin_first_key(lee_at, lee->fingerprint(), QDateTime::currentDateTimeUtc()));
        QCOMPARE(pins.check(lee_at, kim_side.peer_fingerprint()), PinCheck::Changed);
        // On first contact the two codes differ.
        QVERIFY(verification_code(kim->fingerprint(), kim_side.peer_fingerprint()) !=
                verification_code(lee->fingerprint(), lee_side.peer_fingerprint()));
    }

    void a_broken_peer_ends_with_a_plain_reason_data() {
        QTest::addColumn<QByteArray>("sent");
        // True where the bytes are only unfinished: the server must still be in the handshake
        // after them, and fails when the stream ends. False where the bytes alone must fail it.
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QString>("reason");
        const QByteArray hello = client_hello();
        QTest::newRow("garbage") << QByteArray("hello there\n") << false
                                 << QStringLiteral("The other side does not speak TLS");
        QTest::newRow("a web request") << QByteArray("GET / HTTP/1.1\r\n\r\n") << false
                                       << QStringLiteral("The other side does not speak TLS");
        QTest::newRow("edit characters") << QByteArray("\x7f\x15\x17") << false
                                         << QStringLiteral("The other side does not speak TLS");
        // The length is given because the literal holds a zero byte; without it the array would
        // stop after three bytes. The header is well formed, but such a record cannot open a
        // connection.
        QTest::newRow("application data first") << QByteArray("\x17\x03\x03\x00\x10", 5) << false
                                                 << QStringLiteral("The other side does not speak TLS");
        // The length field 0x4101 is 16,641, one more than the 16,640 allowed. The five header
        // bytes are enough to fail; no body is awaited.
        QTest::newRow("an oversized record") << QByteArray("\x16\x03\x01\x41\x01", 5) << false
                                             << QStringLiteral("The other side sent a record larger than TLS allows");
        // The limit holds for later records too, even when they arrive in the same read as a good
        // hello.
        QTest::newRow("a hello, then an oversized record")
            << hello + QByteArray("\x16\x03\x03\xff\xff", 5) << false
            << QStringLiteral("The other side sent a record larger than TLS allows");
        QTest::newRow("half a handshake, then the end")
            << hello.left(hello.size() / 2) << true
            << QStringLiteral("The connection ended before the secure handshake was done");
        QTest::newRow("a hello, then the end") << hello << true
            << QStringLiteral("The connection ended before the secure handshake was done");
        // Five header bytes and a body of eight, as the length field says, so the framing is in
        // order and the failure comes from reading the content. The expected text stops at the
        // bracket because the detail after it is left open.
        QTest::newRow("a record of garbage") << QByteArray("\x16\x03\x01\x00\x08garbage!", 13)
                                             << false << QStringLiteral("The secure connection failed (");
    }
    void a_broken_peer_ends_with_a_plain_reason() {
        QFETCH(QByteArray, sent);
        QFETCH(bool, ends);
        QFETCH(QString, reason);
        TlsChannel server(TlsRole::Server, *lee);
        server.start();
        server.receive(sent);
        if (ends) {
            QCOMPARE(server.state(), TlsState::Handshaking);
            server.end_of_stream();
        }
        QCOMPARE(server.state(), TlsState::Failed);
        QVERIFY2(server.failure().startsWith(reason), qPrintable(server.failure()));
        QVERIFY(server.peer_fingerprint().isEmpty());
        QVERIFY(!server.send("anything"));
        // Nothing more is read once it failed.
        QCOMPARE(server.receive(client_hello()), TlsState::Failed);
    }

    void an_answer_that_is_not_tls_ends_the_connecting_side() {
        TlsChannel client(TlsRole::Client, *kim);
        client.start();
        // Edit characters in clear, where the client awaits a TLS answer.
        client.receive("\x08\x15\x17");
        QCOMPARE(client.state(), TlsState::Failed);
        QCOMPARE(client.failure(), QStringLiteral("The other side does not speak TLS"));
    }

    void a_key_of_another_type_is_refused_data() {
        QTest::addColumn<bool>("server_is_p256");
        QTest::newRow("the accepting side's") << true;
        QTest::newRow("the connecting side's") << false;
    }
    void a_key_of_another_type_is_refused() {
        QFETCH(bool, server_is_p256);
        auto p256 = p256_identity();
        QVERIFY(p256);
        // Row one: kim connects to a P-256 server and the client judges. Row two: a P-256 client
        // connects to lee and the server judges.
        TlsChannel client(TlsRole::Client, server_is_p256 ? *kim : *p256);
        TlsChannel server(TlsRole::Server, server_is_p256 ? *p256 : *lee);
        client.start();
        // The judge fails in the middle of this, yet its alert must still be taken out and
        // delivered, or the other side would not reach Failed.
        pump(client, server);
        TlsChannel& judge = server_is_p256 ? client : server;
        TlsChannel& other = server_is_p256 ? server : client;
        QCOMPARE(judge.state(), TlsState::Failed);
        QCOMPARE(judge.failure(),
                 QStringLiteral("The other side's certificate holds a key of another type than Ed25519"));
        QVERIFY(judge.peer_fingerprint().isEmpty());
        // The other side learns of it from the alert, and never runs.
        QCOMPARE(other.state(), TlsState::Failed);
        QVERIFY2(other.failure().startsWith(QLatin1String("The other side broke off")),
                 qPrintable(other.failure()));
    }

    void the_key_file_is_the_standard_form() {
        const IdentitySeed seed = random_seed();
        auto identity = TlsIdentity::from_seed(seed);
        QVERIFY(identity);
        BIO* out = BIO_new(BIO_s_mem());
        QVERIFY(PEM_write_bio_PrivateKey(out, identity->key(), nullptr, nullptr, 0, nullptr, nullptr));
        char* data = nullptr;
        const long size = BIO_get_mem_data(out, &data);
        // BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied before
        // BIO_free.
        const QByteArray openssl_pem(data, static_cast<qsizetype>(size));
        BIO_free(out);
        // Byte for byte what OpenSSL writes for the same key without a passphrase.
        QCOMPARE(IdentityKeyFile::encode(seed), openssl_pem);
        QCOMPARE(identity->public_key().size(), 32);
        QCOMPARE(identity->fingerprint(), TlsIdentity::fingerprint_of(identity->public_key()));
    }

    void the_first_bytes_tell_tls_from_edit_characters_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<StreamOpening>("opening");
        QTest::newRow("nothing yet") << QByteArray() << StreamOpening::NeedMore;
        QTest::newRow("a Unix peer's") << QByteArray("\x7f\x15\x17") << StreamOpening::EditChars;
        QTest::newRow("ours, in clear") << QByteArray("\x08\x15\x17") << StreamOpening::EditChars;
        // 0x16 may open a handshake record or be somebody's erase character. After 16 03 it is
        // still open; a third byte 01 makes it Tls, 17 makes it EditChars.
        QTest::newRow("a first byte of a record") << QByteArray("\x16") << StreamOpening::NeedMore;
        QTest::newRow("two bytes of a record") << QByteArray("\x16\x03") << StreamOpening::NeedMore;
        QTest::newRow("a handshake record") << QByteArray("\x16\x03\x01") << StreamOpening::Tls;
        QTest::newRow("a client's first flight") << client_hello() << StreamOpening::Tls;
        QTest::newRow("^V as erase") << QByteArray("\x16\x15\x17") << StreamOpening::EditChars;
        QTest::newRow("^V ^C, then ^W") << QByteArray("\x16\x03\x17") << StreamOpening::EditChars;
        QTest::newRow("edit characters and text") << QByteArray("\x7f\x15\x17hi") << StreamOpening::EditChars;
    }
    void the_first_bytes_tell_tls_from_edit_characters() {
        QFETCH(QByteArray, first);
        QFETCH(StreamOpening, opening);
        QCOMPARE(classify_opening(first), opening);
    }

    void the_framing_is_followed_across_any_split() {
        TlsChannel client(TlsRole::Client, *kim);
        TlsChannel server(TlsRole::Server, *lee);
        client.start();
        // Gathered by hand, not with pump(), to keep the client's direction alone: its first
        // flight, then its reply to the server.
        QByteArray from_client = client.take_outgoing();
        server.receive(from_client);
        QByteArray from_server = server.take_outgoing();
        client.receive(from_server);
        from_client += client.take_outgoing();
        TlsRecordScanner whole, bytewise;
        QCOMPARE(whole.feed(from_client), TlsRecordScanner::Verdict::Fine);
        for (const char c : from_client)
            QCOMPARE(bytewise.feed(QByteArrayView(&c, 1)), TlsRecordScanner::Verdict::Fine);
        QCOMPARE(bytewise.records(), whole.records());
        // Keeps the compare above from passing on two counts of zero.
        QVERIFY(whole.records() >= 2);
        // A record body of exactly the largest size passes; one byte more does not.
        TlsRecordScanner largest, larger;
        // 0x4100 is 16,640. Without the explicit 5 the array would lose its last zero byte, the
        // header would stay incomplete, and Fine would prove nothing.
        QCOMPARE(largest.feed(QByteArray("\x16\x03\x03\x41\x00", 5)), TlsRecordScanner::Verdict::Fine);
        QCOMPARE(larger.feed(QByteArray("\x16\x03\x03\x41\x01", 5)), TlsRecordScanner::Verdict::TooLarge);
    }
};

QTEST_GUILESS_MAIN(TestTlsChannel)
#include "test_tls_channel.moc"

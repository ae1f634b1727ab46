// The response images of both talk variants, and how a held-back answer
// reaches the daemon socket of its own variant.
#include "protocol/daemon_endpoint.h"
#include "protocol/ntalk_ctl_response.h"
#include "protocol/otalk_ctl_response.h"
#include "protocol/talk_codes.h"

#include <QTest>

#include <vector>

using namespace zk;

namespace {

std::unique_ptr<CtlResponse> make_response(int variant) {
    if (variant == VARIANT_NTALK)
        return std::make_unique<NtalkCtlResponse>();
    return std::make_unique<OtalkCtlResponse>();
}

QByteArray image_of(const CtlResponse& response) {
    return QByteArray(reinterpret_cast<const char*>(response.raw()), response.size());
}

// A daemon that keeps what it is asked to send.
class RecordingEndpoint : public DaemonEndpoint {
public:
    SOCKET ntalkd_socket() const override { return 51; }
    SOCKET otalkd_socket() const override { return 52; }
    void send_response(SOCKET s, CtlResponse* response) override {
        sockets.push_back(s);
        sent.emplace_back(response);
    }
    std::vector<SOCKET> sockets;
    std::vector<std::unique_ptr<CtlResponse>> sent;
};

// Sets the process-wide daemon for one test and clears it after.
class EndpointScope {
public:
    explicit EndpointScope(DaemonEndpoint* endpoint) { daemon_endpoint = endpoint; }
    ~EndpointScope() { daemon_endpoint = nullptr; }
    EndpointScope(const EndpointScope&) = delete;
    EndpointScope& operator=(const EndpointScope&) = delete;
};

} // namespace

class TestCtlResponse : public QObject {
    Q_OBJECT

    void add_variants() {
        QTest::addColumn<int>("variant");
        QTest::newRow("ntalk") << VARIANT_NTALK;
        QTest::newRow("otalk") << VARIANT_OTALK;
    }

private Q_SLOTS:
    void new_images_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QByteArray>("image");
        QTest::newRow("ntalk") << VARIANT_NTALK << QByteArray(1, '\x01') + QByteArray(23, '\0');
        QTest::newRow("otalk") << VARIANT_OTALK << QByteArray(24, '\0');
    }
    void new_images() {
        QFETCH(int, variant);
        QFETCH(QByteArray, image);
        auto response = make_response(variant);
        QCOMPARE(response->size(), 24);
        QCOMPARE(image_of(*response), image);
        QCOMPARE(response->reply_to.sin_port, in_port_t{0});
        QCOMPARE(response->reply_to.sin_addr.s_addr, in_addr_t{0});
    }

    void fields_lie_at_their_offsets_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("type_at");
        QTest::addColumn<int>("answer_at");
        QTest::newRow("ntalk") << VARIANT_NTALK << 1 << 2;
        QTest::newRow("otalk") << VARIANT_OTALK << 0 << 1;
    }
    void fields_lie_at_their_offsets() {
        QFETCH(int, variant);
        QFETCH(int, type_at);
        QFETCH(int, answer_at);
        auto response = make_response(variant);
        QByteArray expected = image_of(*response);
        response->type() = 0x11;
        response->answer() = 0x22;
        write_be32(response->id_num(), 0x31323334u);
        for (std::size_t i = 0; i < 16; ++i)
            response->addr()[i] = static_cast<std::uint8_t>(0x40 + i);
        expected[type_at] = '\x11';
        expected[answer_at] = '\x22';
        expected.replace(4, 4, QByteArray("\x31\x32\x33\x34", 4));
        for (int i = 0; i < 16; ++i)
            expected[8 + i] = static_cast<char>(0x40 + i);
        QCOMPARE(image_of(*response), expected);
    }

    void create_gives_an_empty_response_of_the_same_variant_data() { add_variants(); }
    void create_gives_an_empty_response_of_the_same_variant() {
        QFETCH(int, variant);
        auto filled = make_response(variant);
        filled->type() = LOOK_UP;
        filled->answer() = NOT_HERE;
        write_be32(filled->id_num(), 9);
        filled->reply_to.sin_port = 1234;
        auto fresh = filled->create();
        QCOMPARE(image_of(*fresh), image_of(*make_response(variant)));
        QCOMPARE(fresh->reply_to.sin_port, in_port_t{0});
        QCOMPARE(dynamic_cast<NtalkCtlResponse*>(fresh.get()) != nullptr,
                 variant == VARIANT_NTALK);
    }

    void daemon_socket_follows_the_variant() {
        QCOMPARE(NtalkCtlResponse().daemon_socket(), INVALID_SOCKET);
        QCOMPARE(OtalkCtlResponse().daemon_socket(), INVALID_SOCKET);
        RecordingEndpoint endpoint;
        EndpointScope scope(&endpoint);
        QCOMPARE(NtalkCtlResponse().daemon_socket(), SOCKET{51});
        QCOMPARE(OtalkCtlResponse().daemon_socket(), SOCKET{52});
    }

    void send_answer_hands_over_to_the_daemon_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("socket");
        QTest::addColumn<int>("answer_at");
        QTest::newRow("ntalk") << VARIANT_NTALK << 51 << 2;
        QTest::newRow("otalk") << VARIANT_OTALK << 52 << 1;
    }
    void send_answer_hands_over_to_the_daemon() {
        QFETCH(int, variant);
        QFETCH(int, socket);
        QFETCH(int, answer_at);
        RecordingEndpoint endpoint;
        EndpointScope scope(&endpoint);
        auto kept = make_response(variant);
        kept->type() = ANNOUNCE;
        CtlResponse* const handed = kept.get();
        kept.release()->send_answer(PERMISSION_DENIED);
        QCOMPARE(endpoint.sockets, std::vector<SOCKET>{socket});
        QCOMPARE(endpoint.sent.size(), std::size_t{1});
        QCOMPARE(endpoint.sent.front().get(), handed);
        QCOMPARE(endpoint.sent.front()->raw()[answer_at], PERMISSION_DENIED);
        QCOMPARE(endpoint.sent.front()->type(), ANNOUNCE);
    }

    // Without a daemon the response is still freed (the sanitizer build sees a leak).
    void send_answer_without_a_daemon_frees_it_data() { add_variants(); }
    void send_answer_without_a_daemon_frees_it() {
        QFETCH(int, variant);
        QVERIFY(daemon_endpoint == nullptr);
        make_response(variant).release()->send_answer(SUCCESS);
    }
};

QTEST_GUILESS_MAIN(TestCtlResponse)
#include "test_ctl_response.moc"

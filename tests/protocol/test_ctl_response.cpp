// The response images of both talk variants.
#include "protocol/ntalk_ctl_response.h"
#include "protocol/otalk_ctl_response.h"
#include "protocol/talk_codes.h"

#include <QTest>
#include <arpa/inet.h>

#include <cstring>

#include <vector>

using namespace zk;

namespace {

// A value other than VARIANT_NTALK yields the otalk class, as with the requests.
std::unique_ptr<CtlResponse> make_response(int variant) {
    if (variant == VARIANT_NTALK)
        return std::make_unique<NtalkCtlResponse>();
    return std::make_unique<OtalkCtlResponse>();
}

// Returns a copy, so images taken before a change can be compared with the later state.
QByteArray image_of(const CtlResponse& response) {
    return QByteArray(reinterpret_cast<const char*>(response.raw()), response.size());
}

} // namespace

// Both variants use 24 bytes, with id_num at 4 and addr at 8. They differ in the first bytes:
// ntalk puts a version ahead of type and answer, so those two lie one byte later than in otalk.
class TestCtlResponse : public QObject {
    Q_OBJECT

    void add_variants() {
        // Declared outside the private slots, so Qt Test does not run it as a test; a _data slot
        // calls it to fill its table.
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
        // The return address is a member beside the image, so the image comparison says nothing
        // about it and it is checked separately.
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
        // Each field gets its own marker values, so two swapped accessors would show in the single
        // comparison at the end.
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
        // The source is filled first, in the image and in reply_to, to show that create takes over
        // the variant and none of the contents.
        filled->type() = LOOK_UP;
        filled->answer() = NOT_HERE;
        write_be32(filled->id_num(), 9);
        filled->reply_to.sin_port = 1234;
        auto fresh = filled->create();
        QCOMPARE(image_of(*fresh), image_of(*make_response(variant)));
        QCOMPARE(fresh->reply_to.sin_port, in_port_t{0});
        // The cast checks the concrete class, since the size is 24 for both variants and could not
        // tell them apart.
        QCOMPARE(dynamic_cast<NtalkCtlResponse*>(fresh.get()) != nullptr,
                 variant == VARIANT_NTALK);
    }

    void decode_reads_every_field_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("type_at");
        QTest::newRow("ntalk") << VARIANT_NTALK << 1;
        QTest::newRow("otalk") << VARIANT_OTALK << 0;
    }
    void decode_reads_every_field() {
        QFETCH(int, variant);
        QFETCH(int, type_at);
        auto response = make_response(variant);
        // After the first four bytes, 00 00 30 39 is 12345, 00 02 the family, 9C 40 port 40000 and
        // 0A 01 02 03 the address 10.1.2.3.
        const QByteArray bytes =
            QByteArray("\x01\x01\x00\x00\x00\x00\x30\x39\x00\x02\x9c\x40\x0a\x01\x02\x03", 16) +
            QByteArray(8, '\0');
        std::memcpy(response->raw(), bytes.constData(), 24);
        // Type and answer are neighbours, at 1 and 2 in ntalk and 0 and 1 in otalk. In ntalk the
        // leading 01 survives as the version.
        response->raw()[type_at] = LOOK_UP;
        response->raw()[type_at + 1] = NOT_HERE;
        const QByteArray before = image_of(*response);
        const CtlReply reply = response->decode();
        QCOMPARE(image_of(*response), before);
        QCOMPARE(reply.type, LOOK_UP);
        QCOMPARE(reply.answer, NOT_HERE);
        QCOMPARE(reply.id_num, 12345u);
        QCOMPARE(reply.addr.sin_family, sa_family_t{AF_INET});
        QCOMPARE(reply.addr.sin_port, htons(40000));
        // The address stays in network order, hence htonl around the readable number.
        QCOMPARE(reply.addr.sin_addr.s_addr, htonl(0x0A010203u));
    }
};

QTEST_GUILESS_MAIN(TestCtlResponse)
#include "test_ctl_response.moc"

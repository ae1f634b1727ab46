// The request images of both talk variants: new images, where every field
// lies, copying names in and out, the version rule, clones, the byte-order
// helpers for addresses, and the answer texts.
#include "platform/winsock.h"
#include "protocol/ntalk_ctl_msg.h"
#include "protocol/otalk_ctl_msg.h"
#include "protocol/talk_codes.h"
#include "protocol/wire_format.h"

#include <QTest>
#include <arpa/inet.h>

#include <cstring>

using namespace zk;

namespace {

// Builds a new message for one data row. A value other than VARIANT_NTALK yields the otalk class,
// so the tables must hold nothing but the two variant constants.
std::unique_ptr<CtlMsg> make_request(int variant) {
    if (variant == VARIANT_NTALK)
        return std::make_unique<NtalkCtlMsg>();
    return std::make_unique<OtalkCtlMsg>();
}

// The byte array copies the bytes, so an image taken earlier stays a snapshot while the message
// changes; the before-and-after comparisons depend on that. The explicit length keeps zero bytes
// inside the image.
QByteArray image_of(const CtlMsg& msg) {
    return QByteArray(reinterpret_cast<const char*>(msg.raw()), msg.size());
}

// A name field's expected bytes: text, then zeros up to width.
QByteArray field(const char* text, int width) {
    // The text must not be longer than width, or the result would outgrow the field. For example,
    // field("joe", 12) gives 3 letters and 9 zeros.
    QByteArray bytes(text);
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    return bytes;
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, so the columns
// fetched must match the columns added in name and type. Each run builds its own message, and no
// state passes between tests. Offsets are written here as plain numbers rather than taken from the
// classes, so a shifted field makes a test fail.
class TestCtlMsg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void new_images_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QByteArray>("image");
        // A new ntalk image is 84 bytes with 1 in the version byte at offset 0. The otalk image is
        // 76 zero bytes, because its byte 0 is the type and it carries no version.
        QTest::newRow("ntalk") << VARIANT_NTALK << QByteArray(1, '\x01') + QByteArray(83, '\0');
        QTest::newRow("otalk") << VARIANT_OTALK << QByteArray(76, '\0');
    }
    void new_images() {
        QFETCH(int, variant);
        QFETCH(QByteArray, image);
        auto msg = make_request(variant);
        QCOMPARE(msg->variant(), variant);
        QCOMPARE(msg->size(), image.size());
        QCOMPARE(image_of(*msg), image);
        // The name strings are members beside the image and start empty as well.
        QVERIFY(msg->l_name.empty() && msg->r_name.empty() && msg->r_tty.empty());
    }

    // Writes a marker through one accessor and checks it lands at the field's
    // offset and nowhere else.
    void fields_lie_at_their_offsets_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("width");
        // The fields checked here leave room for the names. In ntalk the pid ends at 44, where two
        // 12-byte names and a 16-byte tty follow: 44 + 12 + 12 + 16 = 84. In otalk two 9-byte
        // names follow the type and end at 19, one pad byte brings id_num to 20, the tty fills 28
        // to 44, and the addresses run on to 76.
        const struct {
            int variant;
            const char* tag;
            const char* name;
            int offset;
            int width;
        } rows[] = {
            {VARIANT_NTALK, "ntalk type", "type", 1, 1},
            {VARIANT_NTALK, "ntalk id_num", "id_num", 4, 4},
            {VARIANT_NTALK, "ntalk addr", "addr", 8, 16},
            {VARIANT_NTALK, "ntalk ctl_addr", "ctl_addr", 24, 16},
            {VARIANT_NTALK, "ntalk pid", "pid", 40, 4},
            {VARIANT_OTALK, "otalk type", "type", 0, 1},
            {VARIANT_OTALK, "otalk id_num", "id_num", 20, 4},
            {VARIANT_OTALK, "otalk pid", "pid", 24, 4},
            {VARIANT_OTALK, "otalk addr", "addr", 44, 16},
            {VARIANT_OTALK, "otalk ctl_addr", "ctl_addr", 60, 16},
        };
        for (const auto& row : rows)
            QTest::newRow(row.tag) << row.variant << QString::fromLatin1(row.name) << row.offset
                                   << row.width;
    }
    void fields_lie_at_their_offsets() {
        QFETCH(int, variant);
        QFETCH(QString, name);
        QFETCH(int, offset);
        QFETCH(int, width);
        auto msg = make_request(variant);
        // The expectation starts from the untouched image, so a stray write anywhere else shows up
        // as a difference.
        QByteArray expected = image_of(*msg);
        std::span<std::uint8_t> bytes;
        // The type accessor returns a reference to a byte within the image. Wrapping it in a span
        // of one lets it share the marker loop with the wider fields.
        if (name == QLatin1String("type"))
            bytes = std::span<std::uint8_t>(&msg->type(), 1);
        else if (name == QLatin1String("id_num"))
            bytes = msg->id_num();
        else if (name == QLatin1String("pid"))
            bytes = msg->pid();
        else if (name == QLatin1String("addr"))
            bytes = msg->addr();
        else
            bytes = msg->ctl_addr();
        // This has to come before the loop, which indexes by width: QCOMPARE leaves the function
        // on a mismatch, so a shorter span is not written past its end.
        QCOMPARE(static_cast<int>(bytes.size()), width);
        for (int i = 0; i < width; ++i) {
            // The marker differs from byte to byte, 0xA0 to 0xAF for a 16-byte address, so a
            // shifted or reversed field cannot match by chance.
            bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA0 + i);
            expected[offset + i] = static_cast<char>(0xA0 + i);
        }
        QCOMPARE(image_of(*msg), expected);
    }

    void numbers_travel_big_endian() {
        NtalkCtlMsg msg;
        // The four bytes all differ, so a swap of any two is visible. The most significant byte,
        // 01, must land first, at offset 4, and reading back must restore the number on a host of
        // either byte order.
        write_be32(msg.id_num(), 0x01020304u);
        QCOMPARE(image_of(msg).mid(4, 4), QByteArray("\x01\x02\x03\x04", 4));
        QCOMPARE(read_be32(msg.id_num()), 0x01020304u);
    }

    // A received image decodes into host-order numbers and platform
    // addresses, and the image itself stays as it came.
    void decode_reads_every_field_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("version_ok");
        QTest::newRow("ntalk") << VARIANT_NTALK << true;
        // A wrong version does not stop the decoding: the same field checks run for this row, and
        // just the version_ok flag differs. Callers of decode must therefore look at the flag
        // themselves.
        QTest::newRow("ntalk version 2") << VARIANT_NTALK << false;
        QTest::newRow("otalk") << VARIANT_OTALK << true;
    }
    void decode_reads_every_field() {
        QFETCH(int, variant);
        QFETCH(bool, version_ok);
        auto msg = make_request(variant);
        // Overwriting byte 0 makes sense for ntalk alone; in otalk the type lives there, and the
        // next assignment would replace it.
        if (!version_ok)
            msg->raw()[0] = 2;
        msg->type() = ANNOUNCE;
        write_be32(msg->id_num(), 0x01020304u);
        write_be32(msg->pid(), 4711u);
        // Both arguments are already in network order, as inet_addr and htons deliver them, and
        // the decoded address is compared in the same order further down.
        sockaddr_in talk = make_address(inet_addr("10.1.2.3"), htons(40000));
        talk.sin_zero[7] = 0x5A; // the field's tail comes back as it went
        sockaddr_to_wire(talk, msg->addr());
        sockaddr_to_wire(make_address(inet_addr("10.1.2.4"), htons(517)), msg->ctl_addr());
        msg->l_name = "alice";
        msg->r_name = "bob";
        msg->r_tty = "pts/3";
        // Assigning the strings leaves the image alone; this call copies them into it. It must
        // precede the snapshot, or the later comparison would cover an image without names.
        msg->pack_names();
        const QByteArray before = image_of(*msg);

        const CtlRequest request = msg->decode();
        // Decoding must convert into the returned structure and not in place. Swapping bytes
        // inside the image would make a second decode, or passing the image on, give wrong values.
        QCOMPARE(image_of(*msg), before);
        QCOMPARE(request.variant, variant);
        QCOMPARE(request.version_ok, version_ok);
        QCOMPARE(request.type, ANNOUNCE);
        // The numbers come back in host order, whereas the ports and addresses below stay in
        // network order inside sockaddr_in.
        QCOMPARE(request.id_num, 0x01020304u);
        QCOMPARE(request.pid, 4711u);
        QCOMPARE(request.addr.sin_family, sa_family_t{AF_INET});
        QCOMPARE(request.addr.sin_port, htons(40000));
        QCOMPARE(request.addr.sin_addr.s_addr, inet_addr("10.1.2.3"));
        QCOMPARE(request.addr.sin_zero[7], char{0x5A});
        QCOMPARE(request.ctl_addr.sin_port, htons(517));
        QCOMPARE(request.ctl_addr.sin_addr.s_addr, inet_addr("10.1.2.4"));
        QCOMPARE(request.l_name, std::string("alice"));
        QCOMPARE(request.r_name, std::string("bob"));
        QCOMPARE(request.r_tty, std::string("pts/3"));

        // Writing the decoded address back must reproduce all 16 original bytes, including the
        // marked tail. An ntalk message serves for both variants because the address has the same
        // wire form in each; the offset alone differs, 8 against 44.
        NtalkCtlMsg back;
        sockaddr_to_wire(request.addr, back.addr());
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(back.addr().data()), 16),
                 before.mid(variant == VARIANT_NTALK ? 8 : 44, 16));
    }

    // The rows pin down three rules: a name is cut so that a zero still fits in its field, the
    // rest of the field is zero-filled, and a tty of "any" in upper, lower or mixed case is sent
    // as an empty field.
    void pack_names_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QByteArray>("l_name");
        QTest::addColumn<QByteArray>("r_name");
        QTest::addColumn<QByteArray>("r_tty");
        QTest::addColumn<QByteArray>("l_field");
        QTest::addColumn<QByteArray>("r_field");
        QTest::addColumn<QByteArray>("tty_field");
        QTest::newRow("ntalk short")
            << VARIANT_NTALK << QByteArray("joe") << QByteArray("ann") << QByteArray("tty1")
            << field("joe", 12) << field("ann", 12) << field("tty1", 16);
        // A 12-byte field keeps 11 characters: the 12 letters a to l lose the l, and the 14
        // letters A to N lose L, M and N. An exact fit is thus cut too.
        QTest::newRow("ntalk 12 chars keep 11")
            << VARIANT_NTALK << QByteArray("abcdefghijkl") << QByteArray("ABCDEFGHIJKLMN")
            << QByteArray("") << field("abcdefghijk", 12) << field("ABCDEFGHIJK", 12)
            << field("", 16);
        // The otalk field is 9 bytes wide, so 8 characters remain and the ninth byte is the
        // closing zero. Even the 9-letter name loses its last letter.
        QTest::newRow("otalk 12 chars keep 8")
            << VARIANT_OTALK << QByteArray("abcdefghijkl") << QByteArray("ABCDEFGHI")
            << QByteArray("pts/3") << field("abcdefgh", 9) << field("ABCDEFGH", 9)
            << field("pts/3", 16);
        QTest::newRow("tty Any") << VARIANT_NTALK << QByteArray("a") << QByteArray("b")
                                 << QByteArray("Any") << field("a", 12) << field("b", 12)
                                 << field("", 16);
        QTest::newRow("tty ANY") << VARIANT_OTALK << QByteArray("a") << QByteArray("b")
                                 << QByteArray("ANY") << field("a", 9) << field("b", 9)
                                 << field("", 16);
        QTest::newRow("tty any") << VARIANT_NTALK << QByteArray("a") << QByteArray("b")
                                 << QByteArray("any") << field("a", 12) << field("b", 12)
                                 << field("", 16);
        // The word has to match as a whole; a terminal whose name merely begins with "any" is
        // kept.
        QTest::newRow("tty anyx is a terminal")
            << VARIANT_NTALK << QByteArray("a") << QByteArray("b") << QByteArray("anyx")
            << field("a", 12) << field("b", 12) << field("anyx", 16);
        // The tty field is 16 bytes in both variants, so 15 of the 20 characters remain, ending at
        // e.
        QTest::newRow("tty of 20 keeps 15")
            << VARIANT_OTALK << QByteArray("a") << QByteArray("b")
            << QByteArray("0123456789abcdefghij") << field("a", 9) << field("b", 9)
            << field("0123456789abcde", 16);
    }
    void pack_names() {
        QFETCH(int, variant);
        QFETCH(QByteArray, l_name);
        QFETCH(QByteArray, r_name);
        QFETCH(QByteArray, r_tty);
        QFETCH(QByteArray, l_field);
        QFETCH(QByteArray, r_field);
        QFETCH(QByteArray, tty_field);
        auto msg = make_request(variant);
        // Leftovers of an earlier, longer request must not survive.
        std::memset(msg->raw(), 0xEE, static_cast<std::size_t>(msg->size()));
        msg->l_name = l_name.toStdString();
        msg->r_name = r_name.toStdString();
        msg->r_tty = r_tty.toStdString();
        msg->pack_names();

        const QByteArray image = image_of(*msg);
        const bool ntalk = variant == VARIANT_NTALK;
        const int l_at = ntalk ? 44 : 1, r_at = ntalk ? 56 : 10, tty_at = ntalk ? 68 : 28;
        // The whole field is compared and not just the text, so a fill byte of 0xEE left behind
        // the name would fail here.
        QCOMPARE(image.mid(l_at, l_field.size()), l_field);
        QCOMPARE(image.mid(r_at, r_field.size()), r_field);
        QCOMPARE(image.mid(tty_at, 16), tty_field);
        // Other bytes stay as they were (the otalk pad byte sits between the names and id_num).
        QCOMPARE(static_cast<std::uint8_t>(image[ntalk ? 43 : 19]), std::uint8_t{0xEE});
        // Byte 40 is the first of the ntalk pid, and byte 27 is the last of the otalk pid,
        // directly before the tty at 28. A tty copy that started early in otalk would be caught
        // here.
        QCOMPARE(static_cast<std::uint8_t>(image[ntalk ? 40 : 27]), std::uint8_t{0xEE});
        // The strings themselves are not cut.
        QCOMPARE(QByteArray::fromStdString(msg->l_name), l_name);
    }

    // Unpacking is more lenient than packing. A name ends at the first zero or at the field's
    // width, so a sender that fills all 12 or 9 bytes without a zero gets its full name read,
    // although pack_names would have cut it.
    void unpack_names_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QByteArray>("l_field");
        QTest::addColumn<QByteArray>("r_field");
        QTest::addColumn<QByteArray>("l_name");
        QTest::addColumn<QByteArray>("r_name");
        QTest::newRow("ntalk full width")
            << VARIANT_NTALK << QByteArray("abcdefghijkl") << QByteArray("ABCDEFGHIJKL")
            << QByteArray("abcdefghijkl") << QByteArray("ABCDEFGHIJKL");
        // The explicit count of 12 keeps the x bytes after the zero (3 letters, 1 zero, 8 x).
        // Without it the array would stop at "joe" and the stale tail would go untested.
        QTest::newRow("ntalk stops at zero")
            << VARIANT_NTALK << QByteArray("joe\0xxxxxxxx", 12) << field("", 12)
            << QByteArray("joe") << QByteArray("");
        QTest::newRow("otalk full width") << VARIANT_OTALK << QByteArray("abcdefghi")
                                          << QByteArray("ABCDEFGHI") << QByteArray("abcdefghi")
                                          << QByteArray("ABCDEFGHI");
        QTest::newRow("otalk stops at zero") << VARIANT_OTALK << field("ann", 9)
                                             << QByteArray("b\0cdefghi", 9) << QByteArray("ann")
                                             << QByteArray("b");
    }
    void unpack_names() {
        QFETCH(int, variant);
        QFETCH(QByteArray, l_field);
        QFETCH(QByteArray, r_field);
        QFETCH(QByteArray, l_name);
        QFETCH(QByteArray, r_name);
        auto msg = make_request(variant);
        const bool ntalk = variant == VARIANT_NTALK;
        // The two name fields touch each other, so in the full-width rows the first name has no
        // zero before the second one starts. Reading it as an ordinary C string would run on into
        // the capitals.
        std::memcpy(msg->raw() + (ntalk ? 44 : 1), l_field.constData(), static_cast<std::size_t>(l_field.size()));
        std::memcpy(msg->raw() + (ntalk ? 56 : 10), r_field.constData(), static_cast<std::size_t>(r_field.size()));
        // Non-zero bytes right after each field must not run into the name.
        std::memset(msg->raw() + (ntalk ? 68 : 28), 'Z', 16);
        // The image's tty now holds 16 Z bytes, yet the string must keep its old value:
        // unpack_names sets the two names and leaves r_tty alone.
        msg->r_tty = "kept";
        msg->unpack_names();
        QCOMPARE(QByteArray::fromStdString(msg->l_name), l_name);
        QCOMPARE(QByteArray::fromStdString(msg->r_name), r_name);
        QCOMPARE(msg->r_tty, std::string("kept"));
    }

    // Ntalk accepts exactly 1 in byte 0. Otalk has no version byte, its byte 0 being the type, so
    // 0, 2 and 255 all pass.
    void version_ok_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("first_byte");
        QTest::addColumn<bool>("ok");
        QTest::newRow("ntalk 1") << VARIANT_NTALK << 1 << true;
        QTest::newRow("ntalk 0") << VARIANT_NTALK << 0 << false;
        QTest::newRow("ntalk 2") << VARIANT_NTALK << 2 << false;
        QTest::newRow("otalk 0") << VARIANT_OTALK << 0 << true;
        QTest::newRow("otalk 2") << VARIANT_OTALK << 2 << true;
        QTest::newRow("otalk 255") << VARIANT_OTALK << 255 << true;
    }
    void version_ok() {
        QFETCH(int, variant);
        QFETCH(int, first_byte);
        QFETCH(bool, ok);
        auto msg = make_request(variant);
        msg->raw()[0] = static_cast<std::uint8_t>(first_byte);
        QCOMPARE(msg->version_ok(), ok);
    }

    void clone_copies_everything_data() {
        QTest::addColumn<int>("variant");
        QTest::newRow("ntalk") << VARIANT_NTALK;
        QTest::newRow("otalk") << VARIANT_OTALK;
    }
    void clone_copies_everything() {
        QFETCH(int, variant);
        auto msg = make_request(variant);
        msg->l_name = "joe";
        msg->r_name = "ann";
        msg->r_tty = "tty1";
        msg->pack_names();
        msg->type() = ANNOUNCE;
        write_be32(msg->id_num(), 77);
        write_be32(msg->pid(), 4242);
        // Zero bytes get their own index as value, so a part of the image that clone failed to
        // copy cannot hide behind zeros. The id_num 77, stored as 00 00 00 4D at offset 4 in
        // ntalk, becomes 04 05 06 4D. The largest index, 83, fits in a byte.
        for (int i = 0; i < msg->size(); ++i)
            if (msg->raw()[i] == 0)
                msg->raw()[i] = static_cast<std::uint8_t>(i);
        // The string now differs from the "joe" packed in the image. The clone must copy both as
        // they are; rebuilding the string from the image, or the image from the string, would fail
        // one of the checks below.
        msg->l_name = "joe-string";

        auto copy = msg->clone();
        QCOMPARE(copy->variant(), variant);
        QCOMPARE(copy->size(), msg->size());
        QCOMPARE(image_of(*copy), image_of(*msg));
        QCOMPARE(copy->l_name, std::string("joe-string"));
        QCOMPARE(copy->r_name, std::string("ann"));
        QCOMPARE(copy->r_tty, std::string("tty1"));
        QCOMPARE(copy->version_ok(), msg->version_ok());

        // The copy has an image of its own.
        copy->type() = DELETE;
        // Changing the copy must leave the source as it was, for the image through type() and for
        // the strings through l_name.
        copy->l_name = "other";
        QCOMPARE(msg->type(), ANNOUNCE);
        QCOMPARE(msg->l_name, std::string("joe-string"));
    }

    void address_families_are_big_endian_data() {
        QTest::addColumn<int>("variant");
        QTest::newRow("ntalk") << VARIANT_NTALK;
        QTest::newRow("otalk") << VARIANT_OTALK;
    }
    void address_families_are_big_endian() {
        QFETCH(int, variant);
        auto msg = make_request(variant);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_port = htons(518);
        from.sin_addr.s_addr = inet_addr("127.0.0.1");
        sockaddr_to_wire(from, msg->ctl_addr());
        const int at = variant == VARIANT_NTALK ? 24 : 60;
        // Family 2 becomes 00 02, port 518 is 0x0206 and becomes 02 06, then come the four address
        // bytes and eight zeros of padding. The count of 8 is needed because the literal begins
        // with a zero byte.
        QCOMPARE(image_of(*msg).mid(at, 16),
                 QByteArray("\x00\x02\x02\x06\x7f\x00\x00\x01", 8) + QByteArray(8, '\0'));
        // The family is returned as a host-order number, while wire_port and wire_ipv4 return
        // network order, ready to be stored in sockaddr_in without another conversion.
        QCOMPARE(read_family(msg->ctl_addr()), TALK_FAMILY);
        QCOMPARE(wire_port(msg->ctl_addr()), htons(518));
        QCOMPARE(wire_ipv4(msg->ctl_addr()), inet_addr("127.0.0.1"));

        // The way back must restore the platform's own sin_family rather than copy the two wire
        // bytes, which a little-endian host would read as 0x0200.
        const sockaddr_in back = sockaddr_from_wire(msg->ctl_addr());
        QCOMPARE(back.sin_family, sa_family_t{AF_INET});
        QCOMPARE(back.sin_port, from.sin_port);
        QCOMPARE(back.sin_addr.s_addr, from.sin_addr.s_addr);
        QCOMPARE(msg->decode().ctl_addr.sin_family, sa_family_t{AF_INET});
    }

    void wrong_family_reads_as_such() {
        NtalkCtlMsg msg;
        // Bytes 8 and 9 open the ntalk addr field. 02 00 is what a little-endian host produces by
        // copying a 16-bit family in its own order; it must read as 0x0200 and not be quietly
        // corrected to 2.
        msg.raw()[8] = 0x02;
        msg.raw()[9] = 0x00;
        QCOMPARE(read_family(msg.addr()), std::uint16_t{0x0200});
    }

    void answer_texts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Success has no sentence of its own and yields a generic text with its number. The braces
        // widen the constant to int, since Qt Test requires the streamed type to match the
        // column's type.
        QTest::newRow("SUCCESS") << int{SUCCESS} << QStringLiteral("answer #0");
        QTest::newRow("NOT_HERE") << int{NOT_HERE} << QStringLiteral("Your party is not logged on");
        QTest::newRow("FAILED") << int{FAILED}
                                << QStringLiteral("Target machine is too confused to talk to us");
        QTest::newRow("MACHINE_UNKNOWN")
            << int{MACHINE_UNKNOWN} << QStringLiteral("Target machine does not recognize us");
        QTest::newRow("PERMISSION_DENIED")
            << int{PERMISSION_DENIED} << QStringLiteral("Your party is refusing messages");
        QTest::newRow("UNKNOWN_REQUEST")
            << int{UNKNOWN_REQUEST} << QStringLiteral("Target machine can not handle remote talk");
        QTest::newRow("BADVERSION")
            << int{BADVERSION} << QStringLiteral("Target machine indicates protocol mismatch");
        QTest::newRow("BADADDR")
            << int{BADADDR} << QStringLiteral("Target machine indicates protocol botch (addr)");
        QTest::newRow("BADCTLADDR") << int{BADCTLADDR}
                                    << QStringLiteral("Target machine indicates protocol botch (ctl_addr)");
        // Codes outside the known range, above or below, give an empty string, so a caller can
        // test for that. The comparison does not tell a null QString from an empty one.
        QTest::newRow("9 has none") << 9 << QString();
        QTest::newRow("255 has none") << 255 << QString();
        QTest::newRow("negative has none") << -1 << QString();
    }
    void answer_texts() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(answer_text(code), text);
    }
};

// The guiless main needs no display. The moc output is included below because a Q_OBJECT class
// defined in a .cpp file needs its meta-object code compiled after the class definition.
QTEST_GUILESS_MAIN(TestCtlMsg)
#include "test_ctl_msg.moc"

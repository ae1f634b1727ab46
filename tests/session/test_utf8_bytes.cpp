// One character as the stream's bytes: each length at its edges, and the
// values that have no UTF-8 form give no bytes at all.
#include "session/utf8_bytes.h"

#include <QTest>
#include <string>

using namespace zk;

// Checks utf8_bytes against a table of code points and their exact bytes. Qt Test runs the test
// slot once per row of the slot named the same plus _data, and QFETCH looks values up by column
// name and type, so both must match the addColumn calls. This macro lets std::string be a column
// type.
Q_DECLARE_METATYPE(std::string)

class TestUtf8Bytes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void each_character_has_its_bytes_data() {
        QTest::addColumn<uint>("character");
        QTest::addColumn<std::string>("bytes");
        QTest::newRow("U+0041") << 0x41u << std::string("A");
        QTest::newRow("U+007F, last of one byte") << 0x7Fu << std::string("\x7f");
        QTest::newRow("U+0080, first of two") << 0x80u << std::string("\xc2\x80");
        QTest::newRow("U+07FF, last of two") << 0x7FFu << std::string("\xdf\xbf");
        QTest::newRow("U+0800, first of three") << 0x800u << std::string("\xe0\xa0\x80");
        QTest::newRow("U+D7FF, before the surrogates") << 0xD7FFu << std::string("\xed\x9f\xbf");
        // Surrogates are halves of UTF-16 pairs, not characters, so the row expects an empty
        // string.
        QTest::newRow("U+D800, a surrogate") << 0xD800u << std::string();
        QTest::newRow("U+DFFF, a surrogate") << 0xDFFFu << std::string();
        QTest::newRow("U+E000, after the surrogates") << 0xE000u << std::string("\xee\x80\x80");
        QTest::newRow("U+FFFF, last of three") << 0xFFFFu << std::string("\xef\xbf\xbf");
        // 0x10000 splits into the bits 000, 010000, 000000 and 000000; added to f0, 80, 80 and 80
        // they give f0 90 80 80.
        QTest::newRow("U+10000, first of four") << 0x10000u << std::string("\xf0\x90\x80\x80");
        QTest::newRow("U+10FFFF, the last character") << 0x10FFFFu << std::string("\xf4\x8f\xbf\xbf");
        QTest::newRow("past U+10FFFF") << 0x110000u << std::string();
    }
    void each_character_has_its_bytes() {
        QFETCH(uint, character);
        QFETCH(std::string, bytes);
        QCOMPARE(utf8_bytes(static_cast<char32_t>(character)), bytes);
    }
};

QTEST_GUILESS_MAIN(TestUtf8Bytes)
#include "test_utf8_bytes.moc"

// What reaches the log of a message: printable UTF-8 as it is, every other
// byte as \xHH (line feed, return and tab as \n, \r and \t).
#include "platform/log_escape.h"

#include <QTest>

using namespace zk;

// Runs escape_log_text() on a table of inputs and compares the logged text byte by byte. The data
// function fills a table with an input and its expected output, and Qt Test then calls the test
// function once for a row. The rows cover both sides of the rule: text that must pass unchanged,
// and bytes or code points that must come out as visible escapes.
class TestLogEscape : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapes_what_is_not_printable_utf8_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("logged");
        auto row = [](const char* name, const QByteArray& text, const QByteArray& logged) {
            QTest::newRow(name) << text << logged;
        };
        row("plain ASCII", "Got request type 3 from 10.1.2.3", "Got request type 3 from 10.1.2.3");
        row("line feed, return, tab", "a\nb\rc\td", "a\\nb\\rc\\td");
        // The length 7 is given because a plain literal would end at its leading NUL. Only the
        // control bytes are replaced; the "[2J" after the escape byte is printable and stays.
        row("other C0 controls and DEL", QByteArray("\x00\x01\x1b[2J\x7f", 7), "\\x00\\x01\\x1b[2J\\x7f");
        row("two-byte letters", "J\xC3\xBCrgen", "J\xC3\xBCrgen");
        row("three-byte letters", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC");
        row("four-byte sign", "ok \xF0\x9F\x98\x80", "ok \xF0\x9F\x98\x80");
        // The literal is split because "2" is a hex digit and would be read as part of \x9B.
        row("C1 CSI as a code point (U+009B)", "a\xC2\x9B" "2Jb", "a\\xc2\\x9b2Jb");
        row("first and last C1 code points", "\xC2\x80\xC2\x9F", "\\xc2\\x80\\xc2\\x9f");
        row("U+00A0 after C1 is printable", "\xC2\xA0", "\xC2\xA0");
        row("raw C1 byte 0x9B", "a\x9B" "2J", "a\\x9b2J");
        row("stray continuation byte", "a\x80z", "a\\x80z");
        row("cut sequence at the end", "a\xE6\x97", "a\\xe6\\x97");
        row("cut sequence before ASCII", "\xE6\x97z", "\\xe6\\x97z");
        row("overlong slash", "\xC0\xAF", "\\xc0\\xaf");
        row("overlong three-byte", "\xE0\x80\xAF", "\\xe0\\x80\\xaf");
        row("surrogate half", "\xED\xA0\x80", "\\xed\\xa0\\x80");
        // These bits decode to 0x110000, one past the last code point.
        row("past U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80");
        row("invalid lead bytes", "\xF5\xFF\xFE", "\\xf5\\xff\\xfe");
        row("line separator U+2028", "a\xE2\x80\xA8z", "a\\xe2\\x80\\xa8z");
        row("right-to-left override U+202E", "\xE2\x80\xAE" "gpj.exe", "\\xe2\\x80\\xaegpj.exe");
        row("isolate U+2066", "\xE2\x81\xA6", "\\xe2\\x81\\xa6");
        row("right-to-left mark U+200F", "a\xE2\x80\x8F", "a\\xe2\\x80\\x8f");
        row("zero-width space U+200B", "ki\xE2\x80\x8Bm", "ki\\xe2\\x80\\x8bm");
        // The escapes are thus not reversible: "c:", a tab and "mp" would be logged as the same
        // text.
        row("a backslash stays", "c:\\tmp", "c:\\tmp");
    }
    void escapes_what_is_not_printable_utf8() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, logged);
        const std::string out = escape_log_text(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        QCOMPARE(QByteArray::fromStdString(out), logged);
    }
};

QTEST_GUILESS_MAIN(TestLogEscape)
#include "test_log_escape.moc"

// The one rule of what may be shown, at the edges of each class, and the
// escapes that names are shown with.
#include "platform/char_class.h"
#include "platform/printable_text.h"

#include <QTest>

using namespace zk;

// Test columns and QFETCH carry values through Qt's meta-type system, which has to know the type.
// The macro must stand outside any namespace.
Q_DECLARE_METATYPE(zk::CharClass)

class TestCharClass : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Where a class is a range, the rows take its ends and often a neighbour just outside: U+FDD0
    // and U+FDEF are Control, while U+FDCF and U+FDF0 are Plain. A change that moves a limit by
    // one then fails on a named row.
    void classes_data() {
        QTest::addColumn<uint>("code");
        QTest::addColumn<CharClass>("expected");
        // Written out for each row, not derived from the class, so that a change to either rule
        // shows up by itself.
        QTest::addColumn<bool>("in_pane");
        const struct {
            const char* name;
            char32_t code;
            CharClass expected;
            bool in_pane;
        } rows[] = {
            {"space", 0x20, CharClass::Plain, true},
            {"tilde", 0x7E, CharClass::Plain, true},
            {"no-break space", 0xA0, CharClass::Plain, true},
            {"emoji", 0x1F600, CharClass::Plain, true},
            {"tab", 0x09, CharClass::Layout, true},
            {"line feed", 0x0A, CharClass::Layout, true},
            {"NUL", 0x00, CharClass::Control, false},
            {"return", 0x0D, CharClass::Control, false},
            {"escape", 0x1B, CharClass::Control, false},
            {"DEL", 0x7F, CharClass::Control, false},
            {"first C1", 0x80, CharClass::Control, false},
            {"last C1", 0x9F, CharClass::Control, false},
            {"surrogate half", 0xD800, CharClass::Control, false},
            {"past U+10FFFF", 0x110000, CharClass::Control, false},
            {"just before the noncharacters", 0xFDCF, CharClass::Plain, true},
            {"first noncharacter", 0xFDD0, CharClass::Control, false},
            {"last of the noncharacter block", 0xFDEF, CharClass::Control, false},
            {"just past the noncharacter block", 0xFDF0, CharClass::Plain, true},
            {"U+FFFE", 0xFFFE, CharClass::Control, false},
            {"U+FFFF", 0xFFFF, CharClass::Control, false},
            {"last of a plane", 0x1FFFF, CharClass::Control, false},
            {"last code point", 0x10FFFF, CharClass::Control, false},
            {"replacement character", 0xFFFD, CharClass::Plain, true},
            {"line separator", 0x2028, CharClass::Separator, false},
            {"paragraph separator", 0x2029, CharClass::Separator, false},
            {"left-to-right embedding", 0x202A, CharClass::Reordering, false},
            {"right-to-left override", 0x202E, CharClass::Reordering, false},
            {"left-to-right isolate", 0x2066, CharClass::Reordering, false},
            {"pop directional isolate", 0x2069, CharClass::Reordering, false},
            {"just past the isolates", 0x206A, CharClass::Format, true},
            {"zero-width joiner", 0x200D, CharClass::Format, true},
            {"right-to-left mark", 0x200F, CharClass::Format, true},
            {"Arabic letter mark", 0x061C, CharClass::Format, true},
            {"soft hyphen", 0xAD, CharClass::Format, true},
            {"byte order mark", 0xFEFF, CharClass::Format, true},
        };
        // The code travels as a plain uint column, and classes() casts it back to char32_t before
        // asking.
        for (const auto& row : rows)
            QTest::newRow(row.name) << static_cast<uint>(row.code) << row.expected << row.in_pane;
    }
    void classes() {
        QFETCH(uint, code);
        QFETCH(CharClass, expected);
        QFETCH(bool, in_pane);
        const auto c = static_cast<char32_t>(code);
        QCOMPARE(classify_char(c), expected);
        QCOMPARE(shown_in_pane(c), in_pane);
        // A single line is stricter than a pane and shows Plain characters alone, so it needs no
        // column. A tab, 0x09, is Layout: the pane shows it and the line does not. The zero-width
        // joiner, which is Format, goes the same way.
        QCOMPARE(shown_in_line(c), expected == CharClass::Plain);
    }

    void names_show_escapes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        auto row = [](const char* tag, const QString& name, const QString& shown) {
            QTest::newRow(tag) << name << shown;
        };
        // Letters beyond ASCII and markup characters pass unchanged; the escapes are not HTML
        // escapes.
        row("plain", QStringLiteral("J\u00FCrgen@h\u00F6st <b>"), QStringLiteral("J\u00FCrgen@h\u00F6st <b>"));
        row("override", QStringLiteral("gro.\u202Eevil"), QStringLiteral("gro.\\u202Eevil"));
        row("isolate", QStringLiteral("\u2067x"), QStringLiteral("\\u2067x"));
        row("line feed, return, tab", QStringLiteral("a\nb\rc\td"), QStringLiteral("a\\nb\\rc\\td"));
        row("escape and C1", QStringLiteral("a\x1b[2J\u009B"), QStringLiteral("a\\x1B[2J\\x9B"));
        row("line separator", QStringLiteral("a\u2028b"), QStringLiteral("a\\u2028b"));
        // Format characters are allowed in a pane but not in a name, where an invisible character
        // would make two different names look alike.
        row("zero-width space", QStringLiteral("ki\u200Bm"), QStringLiteral("ki\\u200Bm"));
        // QString holds this character as two surrogate halves. They must be joined before they
        // are classified: one escape for the whole code point is expected, not one for each half.
        row("tag character", QString::fromUcs4(U"x\U000E0041"), QStringLiteral("x\\U000E0041"));
        // The counterpart of the row above: also a surrogate pair, but Plain once joined, so it is
        // left as it is. Taken singly, its halves would be Control.
        row("emoji stays", QString::fromUcs4(U"\U0001F600"), QString::fromUcs4(U"\U0001F600"));
    }
    void names_show_escapes() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(printable_text(name), shown);
    }
};

QTEST_GUILESS_MAIN(TestCharClass)
#include "test_char_class.moc"

// The remote auto-wrap bookkeeping: the worked examples of typing and
// pasting, the bounds of the line buffer, and what the other party's
// screen ends up showing for longer texts.
#include "session/wrap_tracker.h"

#include <QTest>
#include <random>
#include <string>
#include <vector>

using namespace zk;
using namespace std::string_literals;

namespace {

// The other party's screen: what a talk peer shows of the characters we send.
struct Screen {
    std::vector<std::u32string> lines{std::u32string()};

    void put(char32_t c) {
        std::u32string& line = lines.back();
        if (c == 0x08) {
            if (!line.empty())
                line.pop_back();
        } else if (c == 0x0A) {
            lines.emplace_back();
        } else if (c == 0x17) {
            std::size_t i = line.size();
            while (i > 0 && line[i - 1] == U' ')
                --i;
            while (i > 0 && line[i - 1] != U' ')
                --i;
            line.resize(i);
        } else if (c == 0x15) {
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    void put(const std::u32string& s) {
        for (char32_t c : s)
            put(c);
    }
    void put_bytes(const std::string& bytes) {
        for (uint c :
             QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toUcs4())
            put(static_cast<char32_t>(c));
    }
    // Every word on the screen, in order.
    std::vector<std::u32string> words() const {
        std::vector<std::u32string> out;
        for (const auto& line : lines) {
            std::u32string word;
            for (char32_t c : line) {
                if (c == U' ') {
                    if (!word.empty())
                        out.push_back(word);
                    word.clear();
                } else {
                    word.push_back(c);
                }
            }
            if (!word.empty())
                out.push_back(word);
        }
        return out;
    }
};

// Types c as myedit does: the character goes out, then whatever the wrap re-sends.
void type(WrapTracker& tracker, Screen& screen, char32_t c) {
    screen.put(c);
    if (c == 0x08)
        tracker.erase_char();
    else if (c == 0x17)
        tracker.erase_word();
    else if (c == 0x15)
        tracker.start_line();
    else
        screen.put(tracker.add_char(c));
}

std::u32string u32(const char* s) {
    std::u32string out;
    for (const char* p = s; *p; ++p)
        out.push_back(static_cast<unsigned char>(*p));
    return out;
}

// Words of 1 to max_len letters (some not ASCII), with one or two blanks between.
std::u32string random_text(std::mt19937& rng, int words, int max_len) {
    std::u32string out;
    std::uniform_int_distribution<int> len(1, max_len), letter(0, 27), gap(1, 2);
    for (int w = 0; w < words; ++w) {
        if (w)
            out.append(static_cast<std::size_t>(gap(rng)), U' ');
        for (int i = len(rng); i > 0; --i) {
            const int l = letter(rng);
            out.push_back(l == 26   ? U'é'
                          : l == 27 ? U'\U0001F600'
                                    : static_cast<char32_t>(U'a' + static_cast<char32_t>(l)));
        }
    }
    return out;
}

// The screen's lines are shorter than the wrap column, except a line that
// is one word longer than a line (after a blank typed at its start).
void check_lines_fit(const Screen& screen, int w) {
    for (std::size_t i = 0; i + 1 < screen.lines.size() || i < screen.lines.size(); ++i) {
        const std::u32string& line = screen.lines[i];
        if (static_cast<int>(line.size()) >= w)
            QVERIFY2(line.find(U' ', 1) == std::u32string::npos,
                     qPrintable(QStringLiteral("line %1 is %2 long: [%3]")
                                    .arg(i)
                                    .arg(line.size())
                                    .arg(QString::fromUcs4(line.data(),
                                                           static_cast<qsizetype>(line.size())))));
    }
}

// The bookkeeping matches the screen's current line.
void check_tracks_screen(const WrapTracker& tracker, const Screen& screen) {
    const std::u32string& line = screen.lines.back();
    QCOMPARE(tracker.line_len(), static_cast<int>(line.size()));
    int last = 0;
    for (std::size_t i = line.size(); i-- > 1;) {
        if (line[i] == U' ') {
            last = static_cast<int>(i);
            break;
        }
    }
    QCOMPARE(tracker.last_space(), last);
}

} // namespace

class TestWrapTracker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Typing h, e, l, l, o, blank, w, o, r, l with the column at 10.
    void typing_example() {
        WrapTracker tracker;
        tracker.set_wrap_col(10);
        std::u32string resent;
        for (char32_t c : u32("hello worl"))
            resent += tracker.add_char(c);
        QCOMPARE(resent, std::u32string(5, 0x08) + U'\n' + u32("worl"));
        QCOMPARE(tracker.line_len(), 4);
    }

    // Nothing is re-sent before the column, and the wrap comes exactly at it.
    void wraps_at_the_column_not_before() {
        WrapTracker tracker;
        tracker.set_wrap_col(10);
        for (char32_t c : u32("hello wor"))
            QVERIFY(tracker.add_char(c).empty());
        QVERIFY(!tracker.add_char(U'l').empty());
    }

    void word_longer_than_a_line_is_not_broken() {
        WrapTracker tracker;
        tracker.set_wrap_col(5);
        for (char32_t c : u32("abcdefghijkl"))
            QVERIFY(tracker.add_char(c).empty());
        QCOMPARE(tracker.line_len(), 12);
    }

    // Columns 0 and 1 never wrap; 80 wraps a long line into lines of less than 80.
    void wrap_columns_data() {
        QTest::addColumn<int>("columns");
        QTest::newRow("off") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("eighty") << 80;
        QTest::newRow("ten") << 10;
    }
    void wrap_columns() {
        QFETCH(int, columns);
        std::mt19937 rng(7);
        WrapTracker tracker;
        tracker.set_wrap_col(columns);
        Screen screen;
        const std::u32string text = random_text(rng, 300, 9);
        for (char32_t c : text) {
            type(tracker, screen, c);
            check_tracks_screen(tracker, screen);
        }
        if (columns <= 1) {
            QCOMPARE(screen.lines.size(), std::size_t(1));
            QCOMPARE(screen.lines[0], text);
        } else {
            check_lines_fit(screen, columns);
            QVERIFY(screen.lines.size() > 10);
        }
        Screen typed;
        typed.put(text);
        QCOMPARE(screen.words(), typed.words());
    }

    // Erases, word-erases and kills keep the bookkeeping on the screen's line.
    void erasing_keeps_the_line() {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> pick(0, 39);
        WrapTracker tracker;
        tracker.set_wrap_col(12);
        Screen screen;
        const std::u32string text = random_text(rng, 400, 8);
        for (char32_t c : text) {
            const int p = pick(rng);
            if (p == 0)
                type(tracker, screen, 0x08);
            else if (p == 1)
                type(tracker, screen, 0x17);
            else if (p == 2)
                type(tracker, screen, 0x0A);
            type(tracker, screen, c);
            check_tracks_screen(tracker, screen);
        }
        check_lines_fit(screen, 12);
    }

    void erase_at_line_start_stays_at_zero() {
        WrapTracker tracker;
        tracker.set_wrap_col(10);
        tracker.erase_char();
        tracker.erase_word();
        QCOMPARE(tracker.line_len(), 0);
        tracker.add_char(U'a');
        QCOMPARE(tracker.line_len(), 1);
    }

    // A line past the buffer's 204 characters is counted but not wrapped,
    // and erasing back into the buffer resumes the wrapping.
    void line_past_the_buffer() {
        WrapTracker tracker;
        tracker.set_wrap_col(300);
        for (int i = 0; i < 250; ++i)
            QVERIFY(tracker.add_char(i % 5 == 4 ? U' ' : U'x').empty());
        QCOMPARE(tracker.line_len(), 250);
        QVERIFY(!tracker.tracking());
        tracker.set_wrap_col(10);
        QVERIFY(tracker.add_char(U'y').empty()); // still past the buffer
        for (int i = 0; i < 251 - 9; ++i)
            tracker.erase_char();
        QCOMPARE(tracker.line_len(), 9);
        QVERIFY(tracker.tracking());
        QVERIFY(!tracker.add_char(U'z').empty()); // 10 characters with a blank: wraps
        tracker.start_line();
        QCOMPARE(tracker.line_len(), 0);
    }

    // A word-erase on a line past the buffer loses the line until it ends.
    void word_erase_past_the_buffer() {
        WrapTracker tracker;
        tracker.set_wrap_col(10);
        for (int i = 0; i < 220; ++i)
            tracker.add_char(U'x');
        tracker.erase_word();
        QVERIFY(!tracker.tracking());
        for (char32_t c : u32("ab cd ef gh ij"))
            QVERIFY(tracker.add_char(c).empty());
        tracker.add_char(U'\n');
        QVERIFY(tracker.tracking());
    }

    // A paste of a, CR, LF, b: unchanged with wrapping off, without the CR with it on.
    void paste_line_ends() {
        WrapTracker off;
        QCOMPARE(off.transform_paste(QStringLiteral("a\r\nb")), std::string("a\r\nb"));
        QCOMPARE(off.line_len(), 1);
        WrapTracker on;
        on.set_wrap_col(10);
        QCOMPARE(on.transform_paste(QStringLiteral("a\r\nb")), std::string("a\nb"));
    }

    // With the column at 10 and an empty line, "hello world foo".
    void paste_example() {
        WrapTracker tracker;
        tracker.set_wrap_col(10);
        QCOMPARE(tracker.transform_paste(QStringLiteral("hello world foo")),
                 std::string("hello\nworld foo"));
        QCOMPARE(tracker.line_len(), 9);
        QCOMPARE(tracker.last_space(), 5);
    }

    // A paste onto a line typed before: the partial word typed before goes
    // to the new line once, not twice.
    void paste_after_typing() {
        WrapTracker tracker;
        tracker.set_wrap_col(10);
        Screen screen;
        for (char32_t c : u32("ab cdefg"))
            type(tracker, screen, c);
        screen.put_bytes(tracker.transform_paste(QStringLiteral("hij")));
        QCOMPARE(screen.lines.size(), std::size_t(2));
        QCOMPARE(screen.lines[0], u32("ab"));
        QCOMPARE(screen.lines[1], u32("cdefghij"));
        check_tracks_screen(tracker, screen);
    }

    // Random pastes onto random lines: the screen shows the words in order,
    // lines fit the column, and the bookkeeping follows the screen.
    void paste_matches_typing() {
        std::mt19937 rng(3);
        for (int round = 0; round < 200; ++round) {
            const int columns = 2 + round % 30;
            WrapTracker tracker;
            tracker.set_wrap_col(columns);
            Screen screen;
            const std::u32string before = random_text(rng, round % 4, 6);
            for (char32_t c : before)
                type(tracker, screen, c);
            std::u32string pasted = random_text(rng, 40, 12);
            if (round % 3 == 0)
                pasted.insert(pasted.size() / 2, U"\r\n");
            const long long estimate = tracker.paste_estimate(
                QString::fromUcs4(pasted.data(), static_cast<qsizetype>(pasted.size()))
                    .toUtf8()
                    .size());
            const std::string out = tracker.transform_paste(
                QString::fromUcs4(pasted.data(), static_cast<qsizetype>(pasted.size())));
            QVERIFY(estimate > 0);
            screen.put_bytes(out);
            check_lines_fit(screen, columns);
            check_tracks_screen(tracker, screen);
            Screen expected;
            expected.put(before);
            for (char32_t c : pasted)
                if (c != U'\r')
                    expected.put(c);
            QCOMPARE(screen.words(), expected.words());
        }
    }

    // A paste can send more than the estimate (the partial word typed before
    // it goes again after the wrap, and its characters may be several bytes
    // each); all of it still goes.
    void paste_beyond_the_estimate() {
        WrapTracker tracker;
        tracker.set_wrap_col(10);
        Screen screen;
        for (char32_t c :
             U"a \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"s)
            type(tracker, screen, c);
        const long long estimate = tracker.paste_estimate(1);
        const std::string out = tracker.transform_paste(QStringLiteral("x"));
        screen.put_bytes(out);
        QVERIFY2(static_cast<long long>(out.size()) > estimate,
                 qPrintable(QStringLiteral("%1 <= %2").arg(out.size()).arg(estimate)));
        QCOMPARE(screen.lines.size(), std::size_t(2));
        QCOMPARE(screen.lines[1],
                 U"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600x"s);
    }

    // The longest line the buffer can hold, pasted as one word, and past it.
    void paste_long_word() {
        WrapTracker tracker;
        tracker.set_wrap_col(10);
        const QString word(500, QChar(u'q'));
        const std::string out =
            tracker.transform_paste(QStringLiteral("ab ") + word + QStringLiteral(" cd"));
        Screen screen;
        screen.put_bytes(out);
        QCOMPARE(screen.words(),
                 (std::vector<std::u32string>{u32("ab"), std::u32string(500, U'q'), u32("cd")}));
        QCOMPARE(tracker.line_len(), 503); // "ab" wrapped away first
    }
};

QTEST_GUILESS_MAIN(TestWrapTracker)
#include "test_wrap_tracker.moc"

// ReceivedLines: the text of a remote pane, a bounded scroll-back of lines.
//
// The text is kept as UTF-8 in one buffer, each line but the last ending in
// its line feed, with a four-byte record per line (where it starts, and its
// kind), so a pane costs little more than its text whatever the length of
// its lines. Lines are numbered from the start of the conversation: a
// number stays with its line when the oldest lines are dropped. A line
// longer than LONGEST_LINE is kept as several, each after the first
// marked as continuing the one before (no line feed between them), so no
// stored line costs much to lay out however long the peer's line runs.
// Only the last line changes (the peer's erase, word-erase and kill act on
// it, and on the lines it continues); the others are read as they are
// needed, for the lines a view shows. Lengths and columns count UTF-16
// units, as the pane's strings do.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

namespace zk {

// A place in the text: a line number and a column of that line.
struct TextPoint {
    std::int64_t line = 0;
    int column = 0;
    friend bool operator==(const TextPoint&, const TextPoint&) = default;
    friend auto operator<=>(const TextPoint&, const TextPoint&) = default;
};

class ReceivedLines {
public:
    // What a line is; a line of text is all the peer can send, the others
    // are the pane's own (a new call's separator, a warning).
    enum class Kind : std::uint8_t { Text = 0, Separator = 1, Warning = 2 };

    // The longest stored line, in UTF-16 units; a longer one goes on in the next.
    static constexpr qsizetype LONGEST_LINE = 2048;

    // limit: the most characters kept; step: what one trim may drop beyond
    // the excess to drop whole lines rather than cut one.
    ReceivedLines(qsizetype limit, qsizetype step);

    std::int64_t first_number() const { return first_number_; }
    std::int64_t end_number() const { return first_number_ + static_cast<std::int64_t>(starts_.size()); }
    std::int64_t last_number() const { return end_number() - 1; }
    // Characters kept, the line feeds counted.
    qsizetype char_count() const { return chars_; }
    bool empty() const { return chars_ == 0; }

    QString line(std::int64_t number) const;
    int line_length(std::int64_t number) const;
    Kind kind(std::int64_t number) const;
    // Whether the line goes on from the one before, with no line feed between.
    bool continues(std::int64_t number) const;
    // Where the peer's line that this stored line belongs to starts and ends.
    TextPoint line_start(std::int64_t number) const;
    TextPoint line_end(std::int64_t number) const;
    TextPoint end_point() const { return {last_number(), line_length(last_number())}; }
    // The point clamped into the kept text.
    TextPoint clamped(TextPoint point) const;

    // Text at the end; its line feeds start new lines.
    void append(const QString& text);
    // A line of the pane's own below the text (one line, its line feeds
    // made blanks), with a fresh line of text below it: the edits of the
    // last line never reach it.
    void add_line(Kind kind, const QString& text);
    // The edits of the last line; each gives the UTF-16 units it removed.
    qsizetype erase(int characters);
    qsizetype erase_word();
    qsizetype kill_line();
    void clear();

    struct Trimmed {
        std::int64_t lines = 0; // whole lines dropped from the top
        int cut = 0;            // units cut off the front of the new first line
        qsizetype chars = 0;    // all units dropped
    };
    // Drops the oldest text past the limit: whole lines where that keeps at
    // least limit - step characters, else the front of the first line
    // (never half a character).
    Trimmed trim();

    // The text between two points, line feeds between lines.
    QString text(TextPoint from, TextPoint to) const;
    QString all_text() const;
    // Between points and offsets into all_text().
    qsizetype offset_of(TextPoint point) const;
    TextPoint point_at(qsizetype offset) const;
    // Bytes held for the text and its line records.
    std::size_t memory_bytes() const;

private:
    std::size_t begin_of(std::size_t index) const { return starts_[index] & OFFSET_MASK; }
    // Where the line's text ends (before its line feed).
    std::size_t end_of(std::size_t index) const;
    std::size_t index_of(std::int64_t number) const;
    bool continues_at(std::size_t index) const { return (starts_[index] & CONTINUES) != 0; }
    // Where the last line the peer is typing starts (its first stored line).
    std::size_t open_line_begin() const;
    // Stored lines that an edit left with nothing go.
    void drop_empty_continuations();
    // Splits the stored line from begin to end (the last one) where it
    // grows past LONGEST_LINE.
    void split_long(std::size_t begin, std::size_t end);
    void compact();
    void reserve_for(std::size_t more);

    // A line's record: its offset, its kind, and whether it continues.
    static constexpr std::uint32_t KIND_SHIFT = 29;
    static constexpr std::uint32_t OFFSET_MASK = (1u << KIND_SHIFT) - 1;
    static constexpr std::uint32_t KIND_MASK = 3;
    static constexpr std::uint32_t CONTINUES = 1u << 31;

    qsizetype limit_;
    qsizetype step_;
    std::vector<char> bytes_;
    std::deque<std::uint32_t> starts_; // offset into bytes_, kind and continuation in the top bits
    std::int64_t first_number_ = 0;
    qsizetype chars_ = 0;
};

// UTF-16 units of a stretch of valid UTF-8.
qsizetype utf16_length(const char* bytes, std::size_t size);

} // namespace zk

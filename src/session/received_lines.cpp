// The remote pane's lines: appending, the edits of the last line, the trim
// and reading text back.
#include "session/received_lines.h"

#include "session/word_erase.h"

#include <algorithm>
#include <cstring>

namespace zk {

namespace {

// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so this tells where
// characters begin without decoding them.
bool is_continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// Bytes of the UTF-8 text from its start up to column units (clamped).
std::size_t bytes_for_units(const char* bytes, std::size_t size, qsizetype units) {
    std::size_t i = 0;
    while (i < size && units > 0) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A lead byte of 0xF0 or more starts a four-byte character, two units in UTF-16. With one
        // unit left, units drops to -1 and the whole character is still taken, so the result never
        // falls inside a character.
        units -= b >= 0xF0 ? 2 : 1;
        ++i;
        while (i < size && is_continuation(bytes[i]))
            ++i;
    }
    return i;
}

} // namespace

// Counts lead bytes only, and those of four-byte characters twice: C3 A9 gives 1, F0 9F 98 80
// gives 2.
qsizetype utf16_length(const char* bytes, std::size_t size) {
    qsizetype units = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0; // a pair of surrogates
    }
    return units;
}

ReceivedLines::ReceivedLines(qsizetype limit, qsizetype step) : limit_(limit), step_(step) {
    // One empty line exists from the start. starts_ is never left empty, which starts_.back(),
    // last_number() and the clamp in index_of() rely on.
    starts_.push_back(0);
}

std::size_t ReceivedLines::end_of(std::size_t index) const {
    if (index + 1 >= starts_.size())
        return bytes_.size();
    // The line feed before the next line belongs to neither text, so it is left out; before a
    // continuation there is none to leave out.
    return begin_of(index + 1) - (continues_at(index + 1) ? 0 : 1);
}

std::size_t ReceivedLines::index_of(std::int64_t number) const {
    // A number outside the kept lines gives the nearest kept one, so callers that want nothing for
    // such a number, such as line(), test the range first.
    const std::int64_t index = std::clamp<std::int64_t>(number - first_number_, 0,
                                                        static_cast<std::int64_t>(starts_.size()) - 1);
    return static_cast<std::size_t>(index);
}

QString ReceivedLines::line(std::int64_t number) const {
    if (number < first_number_ || number >= end_number())
        return {};
    const std::size_t i = index_of(number);
    const std::size_t begin = begin_of(i);
    return QString::fromUtf8(bytes_.data() + begin, static_cast<qsizetype>(end_of(i) - begin));
}

int ReceivedLines::line_length(std::int64_t number) const {
    if (number < first_number_ || number >= end_number())
        return 0;
    const std::size_t i = index_of(number);
    return static_cast<int>(utf16_length(bytes_.data() + begin_of(i), end_of(i) - begin_of(i)));
}

ReceivedLines::Kind ReceivedLines::kind(std::int64_t number) const {
    return static_cast<Kind>((starts_[index_of(number)] >> KIND_SHIFT) & KIND_MASK);
}

bool ReceivedLines::continues(std::int64_t number) const {
    if (number <= first_number_ || number >= end_number())
        return false; // the first kept line starts one, whatever it was
    return continues_at(index_of(number));
}

TextPoint ReceivedLines::line_start(std::int64_t number) const {
    std::int64_t line = std::clamp(number, first_number_, last_number());
    // Ends at the first kept line at the latest, since continues() is false there even when its
    // record still has the mark.
    while (continues(line))
        --line;
    return {line, 0};
}

TextPoint ReceivedLines::line_end(std::int64_t number) const {
    std::int64_t line = std::clamp(number, first_number_, last_number());
    while (continues(line + 1))
        ++line;
    return {line, line_length(line)};
}

std::size_t ReceivedLines::open_line_begin() const {
    std::size_t index = starts_.size() - 1;
    while (index > 0 && continues_at(index))
        --index;
    return begin_of(index);
}

void ReceivedLines::drop_empty_continuations() {
    // An edit may leave the last records starting at or beyond the end of the buffer. They must go
    // before end_of() is used again, or a line would end before it begins. The first record stays
    // even when empty.
    while (starts_.size() > 1 && continues_at(starts_.size() - 1) &&
           begin_of(starts_.size() - 1) >= bytes_.size())
        starts_.pop_back();
}

void ReceivedLines::split_long(std::size_t begin, std::size_t end) {
    // Units never outnumber bytes: a line of few bytes is short enough.
    while (end - begin > static_cast<std::size_t>(LONGEST_LINE)) {
        // The limit is in units but the loop tests bytes, so this may reach the end: 1500 two-byte
        // characters are 3000 bytes and still fit. 5000 letters without blanks become pieces of
        // 2048, 2048 and 904.
        std::size_t cut = begin + bytes_for_units(bytes_.data() + begin, end - begin, LONGEST_LINE);
        if (cut >= end)
            return;
        // After a blank near there, where a wrap would break it anyway.
        for (std::size_t k = cut; k > begin + 1 && k + 128 > cut; --k) {
            // Looks back over at most 128 bytes. The blank stays at the end of the earlier piece,
            // and as it is a single byte the cut still falls between characters.
            if (bytes_[k - 1] == ' ') {
                cut = k;
                break;
            }
        }
        starts_.push_back(static_cast<std::uint32_t>(cut) | CONTINUES);
        begin = cut;
    }
}

TextPoint ReceivedLines::clamped(TextPoint point) const {
    if (point.line < first_number_)
        return {first_number_, 0};
    if (point.line > last_number())
        return end_point();
    return {point.line, std::clamp(point.column, 0, line_length(point.line))};
}

void ReceivedLines::reserve_for(std::size_t more) {
    const std::size_t needed = bytes_.size() + more;
    if (needed <= bytes_.capacity())
        return;
    // A quarter to spare rather than twice the size: the buffer is most of
    // what a pane costs.
    bytes_.reserve(std::max(needed, bytes_.size() + bytes_.size() / 4 + 4096));
}

void ReceivedLines::append(const QString& text) {
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    reserve_for(static_cast<std::size_t>(utf8.size()));
    const std::size_t base = bytes_.size();
    bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
    const char* data = bytes_.data();
    // New text first joins the last line, so each split starts from that line's record, not from
    // base. Appending "ab\ncd" to an empty pane gives records at 0 and 3; text ending in a line
    // feed leaves an empty last line.
    for (std::size_t at = base;;) {
        const void* found = std::memchr(data + at, '\n', bytes_.size() - at);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : bytes_.size();
        split_long(begin_of(starts_.size() - 1), end);
        if (!found)
            break;
        at = end + 1;
        starts_.push_back(static_cast<std::uint32_t>(at));
    }
    chars_ += text.size();
}

void ReceivedLines::add_line(Kind kind, const QString& text) {
    // The kind is written into the last record, so that line must be empty first, or the peer's
    // text would take on the kind.
    if (line_length(last_number()) > 0)
        append(QStringLiteral("\n"));
    QString line = text;
    line.replace(u'\n', u' ');
    // Kept within LONGEST_LINE so that append() does not split it: a continuation record would not
    // carry the kind. A surrogate pair at the limit is dropped whole.
    if (line.size() > LONGEST_LINE)
        line.truncate(line.at(LONGEST_LINE - 1).isHighSurrogate() ? LONGEST_LINE - 1 : LONGEST_LINE);
    std::uint32_t& record = starts_.back();
    record = (record & ~(KIND_MASK << KIND_SHIFT)) | (static_cast<std::uint32_t>(kind) << KIND_SHIFT);
    append(line + u'\n');
}

qsizetype ReceivedLines::erase(int characters) {
    const std::size_t begin = open_line_begin();
    std::size_t end = bytes_.size();
    // Counts characters, not units: erasing 2 from a text ending in a two-byte and a four-byte
    // character removes 6 bytes and returns 3. Stopping at begin keeps the line feed before it.
    for (int n = 0; n < characters && end > begin; ++n) {
        --end;
        while (end > begin && is_continuation(bytes_[end]))
            --end;
    }
    // The units must be counted before the resize, while the bytes are still there, to keep chars_
    // in step with the buffer.
    const qsizetype units = utf16_length(bytes_.data() + end, bytes_.size() - end);
    bytes_.resize(end);
    chars_ -= units;
    drop_empty_continuations();
    return units;
}

qsizetype ReceivedLines::erase_word() {
    const std::size_t begin = open_line_begin();
    // Spaces and tabs are single bytes, and no byte of a longer character
    // is either, so the word's edges are found on the bytes themselves.
    const std::size_t kept = word_erase_end(begin, bytes_.size(), [this](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes_[i]));
    });
    const qsizetype units = utf16_length(bytes_.data() + kept, bytes_.size() - kept);
    bytes_.resize(kept);
    chars_ -= units;
    drop_empty_continuations();
    return units;
}

qsizetype ReceivedLines::kill_line() {
    const std::size_t begin = open_line_begin();
    const qsizetype units = utf16_length(bytes_.data() + begin, bytes_.size() - begin);
    bytes_.resize(begin);
    chars_ -= units;
    drop_empty_continuations();
    return units;
}

void ReceivedLines::clear() {
    first_number_ = end_number();
    bytes_.clear();
    bytes_.shrink_to_fit();
    starts_.clear();
    starts_.push_back(0);
    chars_ = 0;
}

ReceivedLines::Trimmed ReceivedLines::trim() {
    Trimmed trimmed;
    while (chars_ > limit_) {
        if (starts_.size() > 1) {
            const std::size_t end = begin_of(1);
            const qsizetype whole = utf16_length(bytes_.data() + begin_of(0), end - begin_of(0));
            // With limit 1000, step 200 and 1100 characters, a first line of 150 goes whole,
            // leaving 950. One of 400 would leave 700, below 800, so 100 units are cut from its
            // front instead.
            if (chars_ - whole >= limit_ - step_) {
                starts_.pop_front();
                ++first_number_;
                ++trimmed.lines;
                trimmed.cut = 0;
                trimmed.chars += whole;
                chars_ -= whole;
                continue;
            }
        }
        // The first line is longer than what may go: its front goes.
        const std::size_t begin = begin_of(0);
        const std::size_t cut = bytes_for_units(bytes_.data() + begin, end_of(0) - begin, chars_ - limit_);
        const qsizetype units = utf16_length(bytes_.data() + begin, cut);
        // Only the offset moves; the kind and continuation bits are kept. The bytes before it stay
        // in the buffer until compact() removes them.
        starts_.front() = static_cast<std::uint32_t>((starts_.front() & ~OFFSET_MASK) | (begin + cut));
        // (A line this long is split unless the limit is below LONGEST_LINE.)
        trimmed.cut = static_cast<int>(units);
        trimmed.chars += units;
        chars_ -= units;
        break;
    }
    compact();
    return trimmed;
}

void ReceivedLines::compact() {
    // Erasing the front moves all the remaining bytes, so it waits for at least 64 KiB of dropped
    // text that is also a quarter of the buffer.
    const std::size_t dead = begin_of(0);
    if (dead < 64 * 1024 || dead < bytes_.size() / 4)
        return;
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(dead));
    // No offset is below dead, the first line's own, so the subtraction never borrows from the top
    // bits.
    for (std::uint32_t& start : starts_)
        start -= static_cast<std::uint32_t>(dead); // the kind bits stay
}

QString ReceivedLines::text(TextPoint from, TextPoint to) const {
    from = clamped(from);
    to = clamped(to);
    if (!(from < to))
        return {};
    // Lines lie one after another in the buffer, so two byte positions are enough: line feeds come
    // along and continued pieces join without one.
    const auto byte_at = [this](TextPoint p) {
        const std::size_t i = index_of(p.line);
        return begin_of(i) + bytes_for_units(bytes_.data() + begin_of(i), end_of(i) - begin_of(i), p.column);
    };
    const std::size_t begin = byte_at(from);
    return QString::fromUtf8(bytes_.data() + begin, static_cast<qsizetype>(byte_at(to) - begin));
}

QString ReceivedLines::all_text() const {
    const std::size_t begin = begin_of(0);
    return QString::fromUtf8(bytes_.data() + begin, static_cast<qsizetype>(bytes_.size() - begin));
}

qsizetype ReceivedLines::offset_of(TextPoint point) const {
    point = clamped(point);
    const std::size_t i = index_of(point.line);
    // Counts from the first kept line, line feeds included, so the cost grows with the text before
    // the point.
    return utf16_length(bytes_.data() + begin_of(0), begin_of(i) - begin_of(0)) + point.column;
}

TextPoint ReceivedLines::point_at(qsizetype offset) const {
    qsizetype left = std::clamp<qsizetype>(offset, 0, chars_);
    for (std::size_t i = 0; i + 1 < starts_.size(); ++i) {
        const qsizetype whole = utf16_length(bytes_.data() + begin_of(i), begin_of(i + 1) - begin_of(i));
        // In "ab\ncd" offset 2 is the end of the first line and 3 the start of the second. The end
        // of a continued piece has the same offset as the start of the next, and comes back as the
        // latter.
        if (left < whole)
            return {first_number_ + static_cast<std::int64_t>(i), static_cast<int>(left)};
        left -= whole;
    }
    return {last_number(), static_cast<int>(left)};
}

std::size_t ReceivedLines::memory_bytes() const {
    // Capacity rather than size, so spare room and dropped text not yet compacted are counted too.
    return bytes_.capacity() + starts_.size() * sizeof(std::uint32_t);
}

} // namespace zk

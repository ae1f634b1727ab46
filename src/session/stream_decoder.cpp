// Decoding the received stream: UTF-8 with a Latin-1 fallback, the peer's
// edit characters, and the filter that keeps control characters out.
#include "session/stream_decoder.h"

#include "platform/char_class.h"
#include "platform/utf8_sequence.h"
#include "session/word_erase.h"

#include <string>

namespace zk {

namespace {

constexpr char16_t LINE_FEED = 0x0A;

// Whether a byte is a plain printable ASCII character (the fast path).
constexpr bool is_plain_ascii(unsigned char b) {
    return (b >= 0x20 && b < 0x7F) || b == 0x0A || b == 0x09;
}

} // namespace

std::array<bool, 256> StreamDecoder::plain_bytes(std::uint8_t erase, std::uint8_t kill,
                                                 std::uint8_t word_erase) {
    std::array<bool, 256> marks{};
    for (unsigned b = 0; b < marks.size(); ++b)
        marks[b] = is_plain_ascii(static_cast<unsigned char>(b)) && b != erase && b != kill &&
                   b != word_erase && b != 0x08;
    return marks;
}

void StreamDecoder::mark_run_bytes() {
    run_byte_ = plain_bytes(erase_, kill_, word_erase_);
}

void StreamDecoder::reset() {
    erase_ = DEFAULT_ERASE;
    kill_ = DEFAULT_KILL;
    word_erase_ = DEFAULT_WORD_ERASE;
    mark_run_bytes();
    held_len_ = 0;
    run_.clear();
}

void StreamDecoder::set_edit_chars(std::uint8_t erase, std::uint8_t kill, std::uint8_t word_erase) {
    erase_ = erase;
    kill_ = kill;
    word_erase_ = word_erase;
    mark_run_bytes();
}

void StreamDecoder::decode(const char* data, int length, std::vector<PaneEdit>& out) {
    if (length <= 0)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (held_len_ == 0) {
        decode_bytes(bytes, length, out);
    } else {
        // Rare: a sequence was split across reads; decode it together with this read.
        std::basic_string<unsigned char> joined(held_, static_cast<std::size_t>(held_len_));
        joined.append(bytes, static_cast<std::size_t>(length));
        held_len_ = 0;
        decode_bytes(joined.data(), static_cast<int>(joined.size()), out);
    }
    flush_run(out);
}

void StreamDecoder::finish(std::vector<PaneEdit>& out) {
    for (int i = 0; i < held_len_; ++i)
        add_char(held_[i]);
    held_len_ = 0;
    flush_run(out);
}

void StreamDecoder::decode_bytes(const unsigned char* p, int n, std::vector<PaneEdit>& out) {
    int i = 0;
    while (i < n) {
        // Edit characters are looked at where a character starts, before anything else.
        if (is_edit_char(p[i])) {
            apply_edit_char(p[i], out);
            ++i;
        } else if (is_plain_ascii(p[i])) {
            i += append_plain_run(p + i, n - i);
        } else {
            const int used = append_other(p + i, n - i);
            if (used == 0)
                return; // held back for the next read
            i += used;
        }
    }
}

void StreamDecoder::apply_edit_char(unsigned char b, std::vector<PaneEdit>& out) {
    // The erase goes first where a peer announced one character twice.
    if (b == erase_)
        erase(out);
    else if (b == word_erase_)
        erase_word(out);
    else if (b == kill_)
        kill_line(out);
    else
        erase(out); // 0x08 erases whatever the peer announced
}

int StreamDecoder::append_plain_run(const unsigned char* p, int n) {
    int j = 1;
    while (j < n && run_byte_[p[j]])
        ++j;
    run_.append(QLatin1StringView(reinterpret_cast<const char*>(p), j));
    return j;
}

int StreamDecoder::append_other(const unsigned char* p, int n) {
    if (p[0] < 0x80)
        return 1; // another control character: shown as nothing
    const Utf8Sequence sequence = read_utf8(p, static_cast<std::size_t>(n));
    switch (sequence.status) {
    case Utf8Sequence::Status::Whole: add_char(sequence.code); break;
    case Utf8Sequence::Status::Invalid: add_char(p[0]); break; // its Latin-1 character
    case Utf8Sequence::Status::Cut:
        // The read ends inside a sequence that may still complete.
        for (int k = 0; k < sequence.length; ++k)
            held_[k] = p[k];
        held_len_ = sequence.length;
        return 0;
    }
    return sequence.length;
}

void StreamDecoder::add_char(char32_t c) {
    if (!shown_in_pane(c))
        return;
    if (c < 0x10000) {
        run_.append(QChar(static_cast<char16_t>(c)));
    } else {
        const char32_t v = c - 0x10000;
        run_.append(QChar(static_cast<char16_t>(0xD800 + (v >> 10))));
        run_.append(QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF))));
    }
}

void StreamDecoder::erase(std::vector<PaneEdit>& out) {
    if (run_.isEmpty()) {
        if (!out.empty() && out.back().kind == PaneEdit::Kind::Erase)
            ++out.back().count;
        else
            out.push_back({PaneEdit::Kind::Erase, QString(), 1});
        return;
    }
    if (run_.back() == LINE_FEED)
        return; // at the start of a line an erase does nothing
    qsizetype cut = 1;
    if (run_.size() >= 2 && run_.back().isLowSurrogate() &&
        run_.at(run_.size() - 2).isHighSurrogate())
        cut = 2;
    run_.chop(cut);
}

void StreamDecoder::kill_line(std::vector<PaneEdit>& out) {
    const qsizetype line_feed = run_.lastIndexOf(LINE_FEED);
    if (line_feed >= 0) {
        run_.truncate(line_feed + 1);
        return;
    }
    run_.clear(); // the run was all on the pane's last line, which goes too
    out.push_back({PaneEdit::Kind::KillLine, QString(), 0});
}

void StreamDecoder::erase_word(std::vector<PaneEdit>& out) {
    const qsizetype line_start = run_.lastIndexOf(LINE_FEED) + 1;
    const qsizetype kept = word_erase_end(line_start, run_.size(), [this](qsizetype i) {
        return static_cast<char32_t>(run_.at(i).unicode());
    });
    if (kept > line_start || line_start > 0) {
        run_.truncate(kept);
        return;
    }
    // The word reaches back into the pane: the pane finds its start.
    flush_run(out);
    out.push_back({PaneEdit::Kind::EraseWord, QString(), 0});
}

void StreamDecoder::flush_run(std::vector<PaneEdit>& out) {
    if (run_.isEmpty())
        return;
    out.push_back({PaneEdit::Kind::Insert, run_, 0});
    run_.clear();
}

} // namespace zk

// The auto-wrap bookkeeping: one line as the other party's screen holds it.
//
// Characters beyond the buffer are still counted, so erasing back into it
// resumes the tracking; only a word-erase on such a line loses the line,
// which then stays untracked until it ends.
#include "session/wrap_tracker.h"

#include "session/utf8_bytes.h"

#include <QList>
#include <algorithm>

namespace zk {

namespace {

constexpr char32_t BACKSPACE = 0x08;
constexpr char32_t LINE_FEED = 0x0A;
constexpr char32_t CARRIAGE_RETURN = 0x0D;
constexpr char32_t BLANK = 0x20;

// Word-erase stops at spaces and tabs.
bool is_word_gap(char32_t c) {
    return c == BLANK || c == 0x09;
}

} // namespace

bool WrapTracker::store(char32_t c) {
    if (line_len_ < LINE_BUF_SIZE)
        line_buf_[static_cast<std::size_t>(line_len_)] = c;
    if (c == BLANK)
        last_space_ = line_len_;
    ++line_len_;
    return tracking();
}

bool WrapTracker::wrap_due() const {
    return wrap_col_ > 0 && tracking() && line_len_ >= wrap_col_ &&
           line_len_ - last_space_ < wrap_col_;
}

int WrapTracker::find_last_space() const {
    for (int i = std::min(line_len_, LINE_BUF_SIZE) - 1; i > 0; --i) {
        if (line_buf_[static_cast<std::size_t>(i)] == BLANK)
            return i;
    }
    return 0;
}

bool WrapTracker::tracking() const {
    return !lost_ && line_len_ <= LINE_BUF_SIZE;
}

std::u32string WrapTracker::add_char(char32_t c) {
    if (c == LINE_FEED || c == CARRIAGE_RETURN) {
        start_line();
        return {};
    }
    if (!store(c) || !wrap_due())
        return {};
    // Take the blank and the partial word back, start a new line, type the word again.
    std::u32string out(static_cast<std::size_t>(line_len_ - last_space_), BACKSPACE);
    out.push_back(LINE_FEED);
    int word = 0;
    for (int i = last_space_; i < line_len_; ++i) {
        const char32_t w = line_buf_[static_cast<std::size_t>(i)];
        if (w == BLANK)
            continue;
        out.push_back(w);
        line_buf_[static_cast<std::size_t>(word++)] = w;
    }
    line_len_ = word;
    last_space_ = 0;
    return out;
}

void WrapTracker::erase_char() {
    if (line_len_ == 0)
        return;
    --line_len_;
    if (last_space_ >= line_len_)
        last_space_ = find_last_space();
}

void WrapTracker::erase_word() {
    if (!tracking()) {
        lost_ = true; // the erased word reaches back past what the buffer holds
        return;
    }
    int i = line_len_ - 1;
    while (i >= 0 && is_word_gap(line_buf_[static_cast<std::size_t>(i)]))
        --i;
    while (i >= 0 && !is_word_gap(line_buf_[static_cast<std::size_t>(i)]))
        --i;
    line_len_ = i + 1;
    last_space_ = find_last_space();
}

void WrapTracker::start_line() {
    line_len_ = 0;
    last_space_ = 0;
    lost_ = false;
}

long long WrapTracker::paste_estimate(long long n) const {
    if (wrap_col_ <= 0)
        return n;
    long long e = n + n / wrap_col_ + 10;
    if (line_len_ > last_space_)
        e += 2LL * (line_len_ - last_space_);
    return e;
}

std::string WrapTracker::transform_paste(const QString& text) {
    const QList<uint> in = text.toUcs4();
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()) + 16);
    if (wrap_col_ <= 0) {
        out = text.toStdString();
        for (uint u : in) {
            const auto c = static_cast<char32_t>(u);
            if (c == LINE_FEED)
                start_line();
            else if (c != CARRIAGE_RETURN)
                store(c);
        }
        return out;
    }
    // Emits the stored characters [from, to) of the line.
    auto emit_range = [&](int from, int to) {
        for (int i = from; i < to && i < LINE_BUF_SIZE; ++i)
            out += utf8_bytes(line_buf_[static_cast<std::size_t>(i)]);
    };
    int m = line_len_; // characters of the line sent before the paste, not yet re-sent
    qsizetype pos = 0;
    const qsizetype size = in.size();
    while (pos < size) {
        const auto c = static_cast<char32_t>(in[pos++]);
        if (c == CARRIAGE_RETURN)
            continue;
        if (!tracking()) {
            // A line longer than the buffer goes as it is, until it ends.
            out += utf8_bytes(c);
            if (c == LINE_FEED)
                start_line();
            else
                store(c);
            m = line_len_;
            continue;
        }
        if (c == LINE_FEED) {
            emit_range(m, line_len_);
            out.push_back('\n');
            start_line();
            m = 0;
            continue;
        }
        if (!store(c)) {
            // The line just outgrew the buffer: send what is pending and c.
            emit_range(m, LINE_BUF_SIZE);
            out += utf8_bytes(c);
            m = line_len_;
            continue;
        }
        if (!wrap_due())
            continue;
        if (m < last_space_) {
            emit_range(m, last_space_);
        } else if (m > last_space_) {
            out.append(static_cast<std::size_t>(m - last_space_), '\b');
        }
        // Read the word again from the text; characters sent before the
        // paste are not in the text, so never go back past its start.
        int back = line_len_ - std::max(last_space_, m);
        while (back > 0 && pos > 0) {
            --pos;
            if (static_cast<char32_t>(in[pos]) != CARRIAGE_RETURN)
                --back;
        }
        while (pos < size && static_cast<char32_t>(in[pos]) == BLANK)
            ++pos;
        out.push_back('\n');
        int word = 0;
        for (int i = last_space_; i < m; ++i) {
            const char32_t w = line_buf_[static_cast<std::size_t>(i)];
            if (w == BLANK)
                continue;
            out += utf8_bytes(w);
            line_buf_[static_cast<std::size_t>(word++)] = w;
        }
        line_len_ = word;
        last_space_ = 0;
        m = word; // those went out again just now; only what follows is pending
    }
    if (tracking())
        emit_range(m, line_len_);
    return out;
}

} // namespace zk

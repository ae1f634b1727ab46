// The auto-wrap bookkeeping: one line as the other party's screen holds it.
//
// Characters beyond the buffer are still counted, so erasing back into it
// resumes the tracking; only a word-erase on such a line loses the line,
// which then stays untracked until it ends.
#include "session/wrap_tracker.h"

#include "session/utf8_bytes.h"
#include "session/word_erase.h"

#include <QList>
#include <algorithm>

namespace zk {

namespace {

constexpr char32_t BACKSPACE = 0x08;
constexpr char32_t LINE_FEED = 0x0A;
constexpr char32_t CARRIAGE_RETURN = 0x0D;
constexpr char32_t BLANK = 0x20;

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
    line_len_ = word_erase_end(0, line_len_,
                               [this](int i) { return line_buf_[static_cast<std::size_t>(i)]; });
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

// A paste on its way out: the text's characters, the bytes so far, and how
// much of the line went out before: the line's first `sent` characters
// (some typed before the paste) are on the other screen already.
struct WrapTracker::Paste {
    QList<uint> in;
    qsizetype pos = 0;
    std::string out;
    int sent = 0;

    char32_t at(qsizetype i) const { return static_cast<char32_t>(in[i]); }
};

std::string WrapTracker::transform_paste(const QString& text) {
    if (wrap_col_ <= 0)
        return paste_unwrapped(text);
    Paste paste{text.toUcs4(), 0, {}, line_len_};
    paste.out.reserve(static_cast<std::size_t>(text.size()) + 16);
    while (paste.pos < paste.in.size()) {
        const char32_t c = paste.at(paste.pos++);
        if (c == CARRIAGE_RETURN)
            continue;
        if (!tracking()) {
            paste_overlong(paste, c);
        } else if (c == LINE_FEED) {
            send_stored(paste, line_len_);
            paste.out.push_back('\n');
            start_line();
            paste.sent = 0;
        } else if (!store(c)) {
            // The line just outgrew the buffer: send what is pending and c.
            send_stored(paste, LINE_BUF_SIZE);
            paste.out += utf8_bytes(c);
            paste.sent = line_len_;
        } else if (wrap_due()) {
            paste_wrap(paste);
        }
    }
    if (tracking())
        send_stored(paste, line_len_);
    return paste.out;
}

std::string WrapTracker::paste_unwrapped(const QString& text) {
    for (uint u : text.toUcs4()) {
        const auto c = static_cast<char32_t>(u);
        if (c == LINE_FEED)
            start_line();
        else if (c != CARRIAGE_RETURN)
            store(c);
    }
    return text.toStdString();
}

void WrapTracker::paste_overlong(Paste& paste, char32_t c) {
    // A line longer than the buffer goes as it is, until it ends.
    paste.out += utf8_bytes(c);
    if (c == LINE_FEED)
        start_line();
    else
        store(c);
    paste.sent = line_len_;
}

void WrapTracker::paste_wrap(Paste& paste) {
    if (paste.sent < last_space_)
        send_stored(paste, last_space_);
    else if (paste.sent > last_space_)
        paste.out.append(static_cast<std::size_t>(paste.sent - last_space_), '\b');
    // Read the word again from the text; characters sent before the
    // paste are not in the text, so never go back past its start.
    int back = line_len_ - std::max(last_space_, paste.sent);
    while (back > 0 && paste.pos > 0) {
        --paste.pos;
        if (paste.at(paste.pos) != CARRIAGE_RETURN)
            --back;
    }
    while (paste.pos < paste.in.size() && paste.at(paste.pos) == BLANK)
        ++paste.pos;
    paste.out.push_back('\n');
    int word = 0;
    for (int i = last_space_; i < paste.sent; ++i) {
        const char32_t w = line_buf_[static_cast<std::size_t>(i)];
        if (w == BLANK)
            continue;
        paste.out += utf8_bytes(w);
        line_buf_[static_cast<std::size_t>(word++)] = w;
    }
    line_len_ = word;
    last_space_ = 0;
    paste.sent = word; // those went out again just now; only what follows is pending
}

void WrapTracker::send_stored(Paste& paste, int to) const {
    for (int i = paste.sent; i < to && i < LINE_BUF_SIZE; ++i)
        paste.out += utf8_bytes(line_buf_[static_cast<std::size_t>(i)]);
}

} // namespace zk

// A small UTF-8 decoder that keeps what it can show and escapes the rest.
#include "log_escape.h"

#include "char_class.h"
#include "utf8_sequence.h"

#include <cstdio>

namespace zk {
namespace {

// The length of the valid UTF-8 sequence at text[pos] and its code point;
// 0 when the bytes there do not form a whole one.
std::size_t decode_sequence(std::string_view text, std::size_t pos, char32_t& code) {
    const Utf8Sequence sequence =
        read_utf8(reinterpret_cast<const unsigned char*>(text.data()) + pos, text.size() - pos);
    if (sequence.status != Utf8Sequence::Status::Whole)
        return 0;
    code = sequence.code;
    return static_cast<std::size_t>(sequence.length);
}

void append_escaped(std::string& out, unsigned char c) {
    switch (c) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default: {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    }
}

} // namespace

std::string escape_log_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t code = 0;
        const std::size_t length = decode_sequence(text, pos, code);
        if (length > 0 && shown_in_line(code)) {
            out.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        // Every byte of an unprintable code point; a lone byte of an invalid one.
        const std::size_t escaped = length > 0 ? length : 1;
        for (std::size_t i = 0; i < escaped; ++i)
            append_escaped(out, static_cast<unsigned char>(text[pos + i]));
        pos += escaped;
    }
    return out;
}

} // namespace zk

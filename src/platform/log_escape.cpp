// A small UTF-8 decoder that keeps what it can show and escapes the rest.
#include "log_escape.h"

#include "char_class.h"

#include <cstdint>
#include <cstdio>

namespace zk {
namespace {

// The length of the valid UTF-8 sequence at text[pos] and its code point;
// 0 when the bytes there do not form one.
std::size_t decode_sequence(std::string_view text, std::size_t pos, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return 0; // a continuation byte, an overlong lead (C0, C1) or past F4
    }
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0u) != 0x80u)
            return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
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

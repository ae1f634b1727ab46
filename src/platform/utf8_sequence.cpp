// Reading one UTF-8 sequence by the strict rule.
#include "utf8_sequence.h"

namespace zk {
namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the sequence a lead byte starts, 0 when it starts none
// (a continuation byte, the overlong leads C0 and C1, or past F4).
int sequence_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether the second byte may follow its lead: this is where overlong
// forms, surrogates and values past U+10FFFF are refused.
bool second_byte_fits(unsigned char lead, unsigned char second) {
    switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return is_continuation(second);
    }
}

} // namespace

Utf8Sequence read_utf8(const unsigned char* bytes, std::size_t available) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return {Utf8Sequence::Status::Whole, 1, lead};
    const int need = sequence_length(lead);
    if (need == 0)
        return {};
    char32_t code = lead & (0x7F >> need);
    for (int k = 1; k < need; ++k) {
        if (static_cast<std::size_t>(k) >= available)
            return {Utf8Sequence::Status::Cut, k, 0};
        const unsigned char next = bytes[k];
        if (k == 1 ? !second_byte_fits(lead, next) : !is_continuation(next))
            return {};
        code = (code << 6) | (next & 0x3F);
    }
    return {Utf8Sequence::Status::Whole, need, code};
}

} // namespace zk

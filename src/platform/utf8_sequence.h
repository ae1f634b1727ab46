// The strict UTF-8 rule, shared by everything that reads bytes from
// outside as text (the received stream, the log): a sequence is valid only
// in its shortest form, never a surrogate and never past U+10FFFF, so each
// lead byte allows a narrower range of second bytes for some leads
// (E0, ED, F0, F4) than the plain continuation range.
#pragma once

#include <cstddef>

namespace zk {

struct Utf8Sequence {
    enum class Status {
        Whole,   // a valid character of length bytes
        Cut,     // the bytes end inside a sequence that may still complete
        Invalid, // the first byte starts no valid sequence here
    };
    Status status = Status::Invalid;
    int length = 1; // bytes of the character, of the cut start, or 1
    char32_t code = 0;
};

// The sequence that starts at bytes[0], looking at most at available bytes
// (at least one).
Utf8Sequence read_utf8(const unsigned char* bytes, std::size_t available);

} // namespace zk

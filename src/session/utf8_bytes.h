// utf8_bytes: a typed character as the bytes the conversation stream
// carries. Both ways out (a key sent at once, and the lines the auto-wrap
// holds back and re-breaks) encode through it, so they send the same bytes.
#pragma once

#include <string>

namespace zk {

// The UTF-8 bytes of a character; empty for one that has none
// (a surrogate or a value past U+10FFFF).
std::string utf8_bytes(char32_t c);

} // namespace zk

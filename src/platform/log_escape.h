// How a message is made safe for the log: every byte that is not part of a
// valid, printable UTF-8 sequence is written as \xHH, so no text from
// outside (a caller's name, a host name) can forge a line, move a
// terminal's cursor or hide itself when the log is read.
//
// Printable is what a one-line text shows as it is (char_class.h): not the
// C0 controls and DEL (line feed, return and tab keep their short forms \n,
// \r and \t), the C1 controls U+0080 to U+009F (such as U+009B, a
// terminal's CSI), the line and paragraph separators, the controls that
// reorder text (embeddings, overrides and isolates), nor the invisible
// format characters (direction marks, joiners). Bytes of an invalid
// sequence (a stray continuation byte, an overlong form, a surrogate, a
// value past U+10FFFF, a cut sequence) are escaped one by one, and decoding
// starts again at the next byte.
#pragma once

#include <string>
#include <string_view>

namespace zk {

// The text with every byte that is not printable UTF-8 escaped.
std::string escape_log_text(std::string_view text);

} // namespace zk

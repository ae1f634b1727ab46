// The word-erase of a talk line (Ctrl+W), as a Unix terminal does it: the
// gaps at the end of the line go, then the word before them. One rule for
// the line sent to the other party, the local pane and the remote pane.
#pragma once

namespace zk {

// Spaces and tabs part words.
constexpr bool is_word_gap(char32_t c) {
    return c == U' ' || c == U'\t';
}

// Where a line of the characters at(start) .. at(end - 1) ends after a
// word-erase: the index after the last character it keeps, start when none.
template <class Index, class CharAt>
constexpr Index word_erase_end(Index start, Index end, CharAt at) {
    Index i = end;
    while (i > start && is_word_gap(at(i - 1)))
        --i;
    while (i > start && !is_word_gap(at(i - 1)))
        --i;
    return i;
}

} // namespace zk

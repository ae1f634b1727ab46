// CharClass: what a character from outside (a peer's text, a caller's or a
// host's name) may do when it is shown. This one rule serves the panes,
// the names in the dialogs, the notifications and the window title, and
// the log, each of which decides what it does with the classes it does not
// show: the panes drop them, names and the log show them as escapes.
#pragma once

namespace zk {

enum class CharClass {
    // Shown as it is everywhere.
    Plain,
    // Line feed and tab: the panes' line break and word gap.
    Layout,
    // Invisible format characters that cannot reorder text (joiners, the
    // direction marks, soft hyphen, zero-width space): part of ordinary
    // writing, kept in the panes, but they hide in a name.
    Format,
    // The explicit direction embeddings, overrides and isolates (U+202A to
    // U+202E, U+2066 to U+2069): they reorder what follows, so "evil" can
    // read as "live".
    Reordering,
    // The line and paragraph separators U+2028 and U+2029, which break a line.
    Separator,
    // The other C0 controls, DEL, the C1 controls, surrogate halves, the
    // noncharacters (U+FDD0 to U+FDEF and the last two of every plane, kept
    // for programs' own use) and values past U+10FFFF.
    Control,
};

// The class of a code point.
CharClass classify_char(char32_t code);
// Whether a pane shows the character (the others are shown as nothing).
bool shown_in_pane(char32_t code);
// Whether a one-line text (a name, a log line) shows the character as it is.
bool shown_in_line(char32_t code);

} // namespace zk

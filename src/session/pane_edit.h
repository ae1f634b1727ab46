// PaneEdit: one change to a talk pane, as the received stream asks for it.
//
// Received bytes are turned into a short list of these, so that a long run
// of plain characters reaches the pane as one insertion instead of one
// edit per byte.
#pragma once

#include <QString>

namespace zk {

struct PaneEdit {
    enum class Kind {
        Insert,    // text goes at the end of the pane
        Erase,     // count characters before the end go, within the last line
        EraseWord, // the last word of the last line (and the blanks after it) goes
        KillLine,  // the last line is emptied
    };
    Kind kind = Kind::Insert;
    QString text;
    int count = 0;
};

} // namespace zk

// printable_text: caller names and host names come from the network, so
// before a dialog, a notification, a window title or a transcript's heading
// shows them, every character a one-line text does not show as it is
// (char_class.h: controls, line separators, the controls that reorder
// text, invisible format characters) is written as an escape: \n, \r and
// \t, \xHH below U+0100, \uHHHH, \UHHHHHHHH. So "gro.<U+202E>evil" reads
// "gro.\u202Eevil", and a name cannot break, reorder or hide part of the
// line it is in. The dialogs show the result as plain text only.
#pragma once

#include <QString>

namespace zk {

// The text with every character that is not shown as it is written as an escape.
QString printable_text(const QString& text);

} // namespace zk

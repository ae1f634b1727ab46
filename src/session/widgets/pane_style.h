// Between the settings' style values and Qt's: colours (a palette entry
// shows its colour of the fixed default palette), logical fonts, and the
// font the font dialog should start from.
#pragma once

#include "config/log_font.h"
#include "platform/desktop.h"
#include "session/received_lines.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace zk {

// The colour a stored COLORREF shows.
QColor to_qcolor(COLORREF color);

// A real font from a logical font description (an empty face or a zero
// height keep the application font's).
QFont to_qfont(const LogFont& logical);

// The logical font description of a real font, its height in pixels of a
// screen of dpi dots per inch.
LogFont to_log_font(const QFont& font, int dpi);

// The font with its face resolved and its style named after its weight and
// slant, so the font dialog starts on that style: without a style name it
// takes the first style of the face that matches, often the oblique one.
QFont with_style_name(QFont font);

// How a pane shows a line of its own kind: the colour and the font, from
// the pane's palette and font (a line of text keeps both).
QColor notice_color(const QPalette& palette, ReceivedLines::Kind kind);
QFont notice_font(QFont font, ReceivedLines::Kind kind);
// The mark a warning line starts with.
inline QString warning_mark() { return QStringLiteral("\u26A0 "); }

} // namespace zk

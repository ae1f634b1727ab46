// printable_text: caller names and host names come from the network, so
// before a dialog shows them or a transcript writes them in a heading,
// characters that would break or reorder the line (controls, line
// separators, direction overrides and other format characters) are
// replaced by the replacement character. The dialogs show the result as
// plain text only.
#pragma once

#include <QString>

namespace zk {

// The text with every control, format and line-separator character replaced by U+FFFD.
QString printable_text(const QString& text);

} // namespace zk

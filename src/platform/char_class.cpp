// The one rule of what may be shown, by code point.
#include "char_class.h"

#include <QChar>

namespace zk {

CharClass classify_char(char32_t code) {
    if (code == 0x0A || code == 0x09)
        return CharClass::Layout;
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
        return CharClass::Control; // C0, DEL, C1
    if (code < 0x7F)
        return CharClass::Plain; // the common case, without a table look-up
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return CharClass::Control;
    // Noncharacters: the text editor takes U+FDD0 and U+FDD1 as its own
    // frame marks, which start a new line in a pane.
    if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE)
        return CharClass::Control;
    if (code == 0x2028 || code == 0x2029)
        return CharClass::Separator;
    if ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069))
        return CharClass::Reordering;
    if (QChar::category(code) == QChar::Other_Format)
        return CharClass::Format;
    return CharClass::Plain;
}

bool shown_in_pane(char32_t code) {
    switch (classify_char(code)) {
    case CharClass::Plain:
    case CharClass::Layout:
    case CharClass::Format:
        return true;
    case CharClass::Reordering:
    case CharClass::Separator:
    case CharClass::Control:
        break;
    }
    return false;
}

bool shown_in_line(char32_t code) { return classify_char(code) == CharClass::Plain; }

} // namespace zk

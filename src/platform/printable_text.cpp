// Escaping the characters a one-line label must not be given.
#include "printable_text.h"

#include "char_class.h"

#include <QList>

namespace zk {
namespace {

// The code point in upper-case hex, at least width digits.
QString hex(char32_t code, qsizetype width) {
    return QString::number(static_cast<uint>(code), 16).toUpper().rightJustified(width, u'0');
}

// The escape of one code point.
QString escape_of(char32_t code) {
    switch (code) {
    case U'\n':
        return QStringLiteral("\\n");
    case U'\r':
        return QStringLiteral("\\r");
    case U'\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    if (code < 0x100)
        return QStringLiteral("\\x") + hex(code, 2);
    if (code < 0x10000)
        return QStringLiteral("\\u") + hex(code, 4);
    return QStringLiteral("\\U") + hex(code, 8);
}

} // namespace

QString printable_text(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    const QList<uint> points = text.toUcs4();
    for (const uint point : points) {
        const auto code = static_cast<char32_t>(point);
        if (shown_in_line(code))
            shown.append(QString::fromUcs4(&code, 1));
        else
            shown.append(escape_of(code));
    }
    return shown;
}

} // namespace zk

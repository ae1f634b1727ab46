// Replacing the characters a one-line label must not be given.
#include "printable_text.h"

#include <QList>
#include <string>

namespace zk {

QString printable_text(const QString& text) {
    std::u32string shown;
    shown.reserve(static_cast<std::size_t>(text.size()));
    const QList<uint> points = text.toUcs4();
    for (const uint point : points) {
        const auto character = static_cast<char32_t>(point);
        switch (QChar::category(character)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            shown += static_cast<char32_t>(QChar::ReplacementCharacter);
            break;
        default:
            shown += character;
            break;
        }
    }
    return QString::fromUcs4(shown.data(), static_cast<qsizetype>(shown.size()));
}

} // namespace zk

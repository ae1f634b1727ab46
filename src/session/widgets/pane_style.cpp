// Style conversions for the talk window and the window style dialog.
#include "pane_style.h"

#include "config/system_palette.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace zk {

QColor to_qcolor(COLORREF color) {
    // Resolved first, since a stored value may name a palette entry instead of holding a colour.
    // The result has red in its lowest byte: 0x00FF8000 is red 0, green 128, blue 255.
    const COLORREF shown = resolve_color(color);
    return QColor(static_cast<int>(shown & 0xFF), static_cast<int>((shown >> 8) & 0xFF),
                  static_cast<int>((shown >> 16) & 0xFF));
}

QFont to_qfont(const LogFont& logical) {
    QFont font = QApplication::font();
    if (!logical.face.isEmpty())
        font.setFamily(logical.face);
    // The sign is dropped: -13 and 13 both give 13 pixels.
    if (logical.height != 0)
        font.setPixelSize(std::abs(logical.height));
    // A weight of zero or less means normal; others are held to 100 to 900, so 1000 becomes 900.
    font.setWeight(logical.weight > 0
                       ? static_cast<QFont::Weight>(std::clamp(logical.weight, 100, 900))
                       : QFont::Normal);
    font.setItalic(logical.italic);
    font.setUnderline(logical.underline);
    font.setStrikeOut(logical.strike_out);
    return font;
}

LogFont to_log_font(const QFont& font, int dpi) {
    LogFont logical;
    // Not positive when the font was sized in points; the size is then converted, 10 points at 96
    // dpi giving 13.33, rounded to 13 and stored as -13. With neither size the height is 0, which
    // to_qfont() takes as the application font's.
    int pixels = font.pixelSize();
    if (pixels <= 0 && font.pointSizeF() > 0)
        pixels = static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
    logical.height = -std::max(pixels, 0);
    const int weight = font.weight();
    // Normal is stored as 0, which to_qfont() turns back into normal.
    logical.weight = weight == QFont::Normal ? 0 : weight;
    logical.italic = font.italic();
    logical.underline = font.underline();
    logical.strike_out = font.strikeOut();
    logical.charset = DEFAULT_CHARSET;
    // One character less than LF_FACESIZE, the room a Windows face name has beside its terminating
    // zero.
    logical.face = font.family().left(LF_FACESIZE - 1);
    return logical;
}

QFont with_style_name(QFont font) {
    // The family really in use, which can differ from the one asked for when that is not
    // installed.
    const QString family = QFontInfo(font).family();
    if (family.isEmpty())
        return font;
    font.setFamily(family);
    // The style of the same slant with the nearest weight; among equals the
    // plainest (shortest) name, so "Book" wins over "Condensed".
    QString best;
    int best_distance = INT_MAX;
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& style : styles) {
        const QFont candidate = QFontDatabase::font(family, style, 12);
        // Oblique counts as italic here; only upright and slanted styles are kept apart.
        if ((candidate.style() != QFont::StyleNormal) != font.italic())
            continue;
        const int distance = std::abs(candidate.weight() - font.weight());
        // For weight 400, a style of 500 is 100 away and gives way to one of 400. The first
        // candidate of the right slant always beats INT_MAX.
        if (distance < best_distance ||
            (distance == best_distance && style.size() < best.size())) {
            best_distance = distance;
            best = style;
        }
    }
    // Empty when no style has the wanted slant; the font then keeps only its resolved family.
    if (!best.isEmpty())
        font.setStyleName(best);
    return font;
}

QColor notice_color(const QPalette& palette, ReceivedLines::Kind kind) {
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    switch (kind) {
    case ReceivedLines::Kind::Text: break;
    case ReceivedLines::Kind::Separator: {
        // Between the text and the background: there, but not the party's words.
        const auto mix = [](int a, int b) { return (a * 3 + b * 2) / 5; };
        // Three parts text to two parts background: black on white gives (0 * 3 + 255 * 2) / 5 =
        // 102 in each channel, a dark grey.
        return QColor(mix(text.red(), base.red()), mix(text.green(), base.green()),
                      mix(text.blue(), base.blue()));
    }
    case ReceivedLines::Kind::Warning:
        // An amber that reads on the pane's background, light or dark.
        return base.lightness() >= 128 ? QColor(0xA3, 0x3B, 0x00) : QColor(0xFF, 0xB4, 0x54);
    }
    return text;
}

// Works on its own copy and adds one trait, so the pane's face and size stay.
QFont notice_font(QFont font, ReceivedLines::Kind kind) {
    switch (kind) {
    case ReceivedLines::Kind::Text: break;
    case ReceivedLines::Kind::Separator: font.setItalic(true); break;
    case ReceivedLines::Kind::Warning: font.setBold(true); break;
    }
    return font;
}

} // namespace zk

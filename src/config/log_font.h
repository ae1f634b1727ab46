// A logical font description: what a talk window's font is made from.
//
// The engine keeps fonts as plain records so it needs no graphics library;
// the windows turn one into a real font. Point sizes convert through the
// screen's vertical dots per inch.
#pragma once

#include <QString>

namespace zk {

constexpr int DEFAULT_CHARSET = 1;
// The longest face name a font record holds.
constexpr int LF_FACESIZE = 32;

struct LogFont {
    int height = 0; // pixels; negative for a character height
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0; // 0 = normal
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    int charset = 0;
    int out_precision = 0;
    int clip_precision = 0;
    int quality = 0;
    int pitch_and_family = 0;
    QString face;

    bool operator==(const LogFont&) const = default;
};

// a * b / c rounded to the nearest integer (halves away from zero); -1 when c is 0.
int mul_div(int a, int b, int c);

// The platform's stock system font, as the desktop reports it.
LogFont stock_system_font();

// A font of the given face and point size on a screen of dpi dots per inch:
// height -mul_div(points, dpi, 72), DEFAULT_CHARSET, every other member 0.
// The face is cut to LF_FACESIZE - 1 characters.
LogFont make_point_font(const QString& face, int points, int dpi);

// The point size a font is stored with: |height * 72 / dpi|, the fraction
// dropped towards zero.
int font_points(const LogFont& font, int dpi);

} // namespace zk

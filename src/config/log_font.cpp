// Conversions between font records, point sizes and the desktop's stock font.
#include "log_font.h"

#include "platform/desktop.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace zk {

int mul_div(int a, int b, int c) {
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t divisor = c;
    std::int64_t quotient = product / divisor;
    const std::int64_t remainder = product % divisor;
    // Round halves away from zero, as the platform's MulDiv does.
    if (std::llabs(remainder) * 2 >= std::llabs(divisor))
        quotient += ((product < 0) != (divisor < 0)) ? -1 : 1;
    if (quotient > INT_MAX || quotient < INT_MIN)
        return -1; // as the platform reports an overflow
    return static_cast<int>(quotient);
}

LogFont stock_system_font() {
    const StockFont stock = desktop().system_font();
    LogFont font;
    font.height = stock.height;
    font.face = stock.face;
    return font;
}

LogFont make_point_font(const QString& face, int points, int dpi) {
    LogFont font;
    font.height = -mul_div(points, dpi, 72);
    font.charset = DEFAULT_CHARSET;
    font.face = face.left(LF_FACESIZE - 1);
    return font;
}

int font_points(const LogFont& font, int dpi) {
    if (dpi == 0)
        return 0;
    const std::int64_t points = static_cast<std::int64_t>(font.height) * 72 / dpi;
    return static_cast<int>(points < 0 ? -points : points);
}

} // namespace zk

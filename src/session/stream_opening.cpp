/*
 * Tests each opening byte only once it is there: 0x16 0x03 still gives NeedMore, while 0x16 0x15
 * is settled as EditChars after two bytes.
 */
#include "stream_opening.h"

namespace zk {

StreamOpening classify_opening(QByteArrayView first) {
    const auto byte = [&first](qsizetype i) { return static_cast<unsigned char>(first[i]); };
    if (first.isEmpty())
        return StreamOpening::NeedMore;
    if (byte(0) != 0x16)
        return StreamOpening::EditChars;
    if (first.size() < 2)
        return StreamOpening::NeedMore;
    if (byte(1) != 0x03)
        return StreamOpening::EditChars;
    if (first.size() < 3)
        return StreamOpening::NeedMore;
    return byte(2) <= 0x04 ? StreamOpening::Tls : StreamOpening::EditChars;
}

} // namespace zk

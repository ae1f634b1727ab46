// What the first bytes on an accepted conversation are: the start of a TLS
// record (a handshake record: 0x16, then the record version 0x03 0x00-0x04),
// or anything else, which is the peer's three edit characters in clear.
// Three bytes decide, the number of edit characters a clear peer sends
// before it waits for ours.
#pragma once

#include <QByteArrayView>

namespace zk {

enum class StreamOpening {
    NeedMore,  // all bytes so far could start either
    Tls,       // a TLS handshake record begins
    EditChars, // a clear peer's edit characters
};

StreamOpening classify_opening(QByteArrayView first);

} // namespace zk

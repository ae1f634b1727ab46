// A record header is five bytes: the content type (ChangeCipherSpec 20,
// alert 21, handshake 22, application data 23), the version 3.0-3.4 and
// the body's length. The first record of either side is a handshake or an
// alert.
#include "tls_record_scanner.h"

#include <algorithm>

namespace zk {

TlsRecordScanner::Verdict TlsRecordScanner::check_header_byte(int index, std::uint8_t byte) {
    switch (index) {
    case 0:
        if (records_ == 0)
            return byte == 21 || byte == 22 ? Verdict::Fine : Verdict::NotTls;
        return byte >= 20 && byte <= 23 ? Verdict::Fine : Verdict::NotTls;
    case 1:
        return byte == 3 ? Verdict::Fine : Verdict::NotTls;
    case 2:
        return byte <= 4 ? Verdict::Fine : Verdict::NotTls;
    case 4: {
        const std::uint32_t length = (std::uint32_t{header_[3]} << 8) | byte;
        return length > MAX_RECORD_BODY ? Verdict::TooLarge : Verdict::Fine;
    }
    default:
        return Verdict::Fine;
    }
}

TlsRecordScanner::Verdict TlsRecordScanner::feed(QByteArrayView bytes) {
    qsizetype at = 0;
    while (verdict_ == Verdict::Fine && at < bytes.size()) {
        if (body_left_ > 0) {
            const auto skip = std::min<qsizetype>(body_left_, bytes.size() - at);
            body_left_ -= static_cast<std::uint32_t>(skip);
            at += skip;
            continue;
        }
        const auto byte = static_cast<std::uint8_t>(bytes[at++]);
        verdict_ = check_header_byte(header_have_, byte);
        header_[header_have_++] = byte;
        if (header_have_ == 5) {
            body_left_ = (std::uint32_t{header_[3]} << 8) | header_[4];
            header_have_ = 0;
            ++records_;
        }
    }
    return verdict_;
}

} // namespace zk

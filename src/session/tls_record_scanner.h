// Follows the TLS record framing of the bytes a peer sends, in pieces of
// any size, and says as soon as they cannot be TLS or a record is larger
// than TLS 1.3 allows: a plain reason before the library has to guess one,
// and a bound on what is ever buffered for a record.
#pragma once

#include <QByteArrayView>
#include <cstdint>

namespace zk {

class TlsRecordScanner {
public:
    enum class Verdict {
        Fine,     // every byte so far fits the framing
        NotTls,   // a record header that is not one
        TooLarge, // a record longer than TLS allows
    };
    // The longest record body of TLS 1.3: 2^14 bytes of data and 256 of
    // protection.
    static constexpr int MAX_RECORD_BODY = 16384 + 256;

    // Takes the next bytes; the verdict, once not Fine, stays.
    Verdict feed(QByteArrayView bytes);
    Verdict verdict() const { return verdict_; }
    // Records whose header has been read whole.
    std::uint64_t records() const { return records_; }

private:
    Verdict check_header_byte(int index, std::uint8_t byte);
    std::uint8_t header_[5] = {};
    int header_have_ = 0;
    std::uint32_t body_left_ = 0;
    std::uint64_t records_ = 0;
    Verdict verdict_ = Verdict::Fine;
};

} // namespace zk

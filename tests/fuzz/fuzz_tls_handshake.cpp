// Fuzzes what reads a peer's bytes before the handshake is done: the test
// of the first bytes, the record scanner and either side of the channel.
//
// Input: a head byte, whose bit 0 makes the channel the connecting side
// (it sends its first flight, then reads the input as the answer) and whose
// bits 1-3 give how many split records follow (none: all at once); the
// split records give read lengths (1-256) and repeat until the stream is
// used up. The rest is the stream.
//
// Neither the test of the first bytes nor the scanner may depend on how
// the stream was split; the channel never opens on bytes no peer signed,
// and a failure always has a reason.
#include "fuzz_require.h"

#include "session/stream_opening.h"
#include "session/tls_channel.h"
#include "session/tls_identity.h"
#include "session/tls_record_scanner.h"

#include <cstdint>
#include <memory>
#include <vector>

using namespace zk;

namespace {

const TlsIdentity& identity() {
    static const std::unique_ptr<TlsIdentity> made = [] {
        IdentitySeed seed;
        for (std::size_t i = 0; i < seed.bytes().size(); ++i)
            seed.bytes()[i] = static_cast<std::uint8_t>(i * 7 + 1);
        return TlsIdentity::from_seed(seed);
    }();
    require(made != nullptr, "an identity can be made");
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::size_t at = 0;
    const std::uint8_t head = data[at++];
    const bool connecting = (head & 0x01) != 0;
    std::vector<int> reads;
    for (int n = (head >> 1) & 0x07; n > 0 && at < size; --n, ++at)
        reads.push_back(data[at] + 1);
    const QByteArrayView stream(reinterpret_cast<const char*>(data + at),
                                static_cast<qsizetype>(size - at));

    // The first bytes: decided by at most three, and never changing its mind.
    const StreamOpening opening = classify_opening(stream);
    for (qsizetype k = 0; k <= std::min<qsizetype>(stream.size(), 4); ++k) {
        const StreamOpening prefix = classify_opening(stream.first(k));
        require(prefix == StreamOpening::NeedMore || prefix == opening,
                "a decided opening stays decided");
        if (k >= 3)
            require(prefix != StreamOpening::NeedMore, "three bytes decide");
    }

    TlsRecordScanner whole;
    whole.feed(stream);
    TlsRecordScanner split;
    TlsChannel channel(connecting ? TlsRole::Client : TlsRole::Server, identity());
    channel.start();
    channel.take_outgoing();
    qsizetype done = 0;
    for (std::size_t r = 0; done < stream.size(); ++r) {
        const qsizetype part = reads.empty() ? stream.size()
                                             : std::min<qsizetype>(reads[r % reads.size()],
                                                                   stream.size() - done);
        const QByteArrayView piece = stream.sliced(done, part);
        split.feed(piece);
        channel.receive(piece);
        channel.take_outgoing();
        done += part;
    }
    require(split.verdict() == whole.verdict(), "the scanner's verdict does not depend on the split");
    if (whole.verdict() == TlsRecordScanner::Verdict::Fine)
        require(split.records() == whole.records(), "the records counted do not depend on the split");
    if (whole.verdict() != TlsRecordScanner::Verdict::Fine)
        require(channel.state() == TlsState::Failed, "bytes that are not TLS fail the channel");
    require(channel.state() != TlsState::Open, "the channel never opens on bytes no peer signed");
    channel.end_of_stream();
    require(channel.state() == TlsState::Failed, "a stream that ends before the handshake fails");
    require(!channel.failure().isEmpty(), "a failure has a reason");
    require(channel.peer_fingerprint().isEmpty(), "a failed channel names no peer key");
    require(!channel.send("x"), "a failed channel sends nothing");
    return 0;
}

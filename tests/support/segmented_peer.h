// SegmentedPeer: a stream peer that writes in separate TCP segments, for
// tests of readers that must not expect a write to arrive whole (a slow
// link, or a client that writes its edit characters one at a time).
// Delay is off on its socket, and the test's own wait (moving virtual
// time and running the loop) runs between two segments, so the other side
// reads each piece before the next one is sent.
#pragma once

#include "support/stream_peer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk::test {

class SegmentedPeer : public StreamPeer {
public:
    // Moves the test's clock by ms and lets the loop run.
    using Wait = std::function<void(std::int64_t ms)>;

    // Writes each segment on its own, gap_ms apart; false when a write fails.
    bool write_segments(const std::vector<std::string>& segments, std::int64_t gap_ms,
                        const Wait& wait);
    // Writes a terminal's edit characters (7f 15 17) one byte a segment.
    bool write_edit_chars_apart(std::int64_t gap_ms, const Wait& wait);
};

} // namespace zk::test

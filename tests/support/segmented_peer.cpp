// SegmentedPeer: writes that arrive as separate segments.
#include "support/segmented_peer.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

namespace zk::test {

bool SegmentedPeer::write_segments(const std::vector<std::string>& segments, std::int64_t gap_ms,
                                   const Wait& wait) {
    const int on = 1;
    if (::setsockopt(fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        return false;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            wait(gap_ms);
        if (!write(segments[i]))
            return false;
    }
    // The last piece is read before the caller looks.
    wait(0);
    return true;
}

bool SegmentedPeer::write_edit_chars_apart(std::int64_t gap_ms, const Wait& wait) {
    return write_segments({"\x7f", "\x15", "\x17"}, gap_ms, wait);
}

} // namespace zk::test

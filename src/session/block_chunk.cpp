// BlockChunk: a paste on its way out.
#include "session/block_chunk.h"

#include <algorithm>
#include <climits>

namespace zk {

int BlockChunk::send(SOCKET s) {
    const std::size_t left = remaining();
    if (left == 0) {
        set_done(true);
        return 0;
    }
    // Clamping to INT_MAX keeps the cast from overflowing; later calls send the rest.
    const int length = static_cast<int>(std::min<std::size_t>(left, INT_MAX));
    const int sent = ws_send(s, bytes_.data() + cursor_, length);
    // On failure the cursor stays put, so another call offers the same bytes again.
    if (sent < 0)
        return sent;
    cursor_ += static_cast<std::size_t>(sent);
    set_done(remaining() == 0);
    return sent;
}

} // namespace zk

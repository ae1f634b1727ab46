// TextChunk: sends its characters and keeps what did not fit.
#include "session/text_chunk.h"

namespace zk {

int TextChunk::send(SOCKET s) {
    if (text_.empty()) {
        set_done(true);
        return 0;
    }
    const int sent = ws_send(s, text_.data(), static_cast<int>(text_.size()));
    if (sent < 0)
        return sent;
    text_.erase(0, static_cast<std::size_t>(sent));
    set_done(text_.empty());
    return sent;
}

} // namespace zk

// SendQueue: the ordered chunks behind a full socket.
#include "session/send_queue.h"

#include "session/block_chunk.h"
#include "session/text_chunk.h"

namespace zk {

void SendQueue::queue_char(const std::string& bytes) {
    if (chunks_.empty() || chunks_.back()->kind() != SendChunk::TEXT)
        chunks_.push_back(std::make_unique<TextChunk>());
    static_cast<TextChunk&>(*chunks_.back()).append(bytes);
    waiting_ += bytes.size();
}

void SendQueue::queue_block(std::string bytes) {
    if (bytes.empty())
        return;
    waiting_ += bytes.size();
    chunks_.push_back(std::make_unique<BlockChunk>(std::move(bytes)));
}

void SendQueue::flush(SOCKET s) {
    while (!chunks_.empty()) {
        SendChunk& first = *chunks_.front();
        const int sent = first.send(s);
        if (sent > 0)
            waiting_ -= static_cast<std::size_t>(sent);
        if (first.done()) {
            chunks_.pop_front();
            continue;
        }
        // Only a send that would block brings the write event back, so a
        // short send is retried until the socket says it is full.
        if (sent < 0)
            return;
    }
}

void SendQueue::clear() {
    chunks_.clear();
    waiting_ = 0;
}

} // namespace zk

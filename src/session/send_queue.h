// SendQueue: conversation data not yet sent, in the order it was typed or
// pasted. Typing goes straight to the socket while the queue is empty;
// once anything waits here, everything after it waits too, so nothing
// overtakes. Write readiness flushes it.
#pragma once

#include "session/send_chunk.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace zk {

class SendQueue {
public:
    // Appends the bytes of one typed character, to the last text chunk.
    void queue_char(const std::string& bytes);
    // Appends a pasted block.
    void queue_block(std::string bytes);
    // Sends chunks until the queue is empty or a send fails (would block);
    // the failure is left for the next write readiness.
    void flush(SOCKET s);
    // Drops every chunk unsent.
    void clear();

    bool empty() const { return chunks_.empty(); }
    std::size_t chunk_count() const { return chunks_.size(); }
    // The bytes queued and not yet sent.
    std::size_t waiting_bytes() const { return waiting_; }

private:
    std::deque<std::unique_ptr<SendChunk>> chunks_;
    std::size_t waiting_ = 0;
};

} // namespace zk

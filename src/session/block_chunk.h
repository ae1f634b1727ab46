// BlockChunk: one pasted block, sent from a cursor until all has gone.
#pragma once

#include "session/send_chunk.h"

#include <cstddef>
#include <string>

namespace zk {

class BlockChunk final : public SendChunk {
public:
    explicit BlockChunk(std::string bytes) : SendChunk(BLOCK), bytes_(std::move(bytes)) {}
    // Sends the remaining bytes from the cursor and advances it.
    int send(SOCKET s) override;
    std::size_t remaining() const { return bytes_.size() - cursor_; }

private:
    std::string bytes_;
    std::size_t cursor_ = 0;
};

} // namespace zk

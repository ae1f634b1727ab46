// TextChunk: typed characters queued behind a full socket, in order.
#pragma once

#include "session/send_chunk.h"

#include <string>

namespace zk {

class TextChunk final : public SendChunk {
public:
    TextChunk() : SendChunk(TEXT) {}
    // Appends the bytes of one typed character.
    void append(const std::string& bytes) { text_ += bytes; }
    // Sends the whole string; keeps the unsent tail when only part went out.
    int send(SOCKET s) override;
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

} // namespace zk

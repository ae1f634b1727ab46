// SendChunk: one piece of conversation data waiting to be sent.
//
// Typed characters that met a full socket collect in a TextChunk; a paste
// goes as one BlockChunk. A chunk keeps what has not gone out yet and
// says when all of it has.
#pragma once

#include "platform/winsock.h"

namespace zk {

class SendChunk {
public:
    enum Kind { TEXT = 1, BLOCK = 2 };

    virtual ~SendChunk();
    // Sends what is left; the byte count sent, or a negative socket failure.
    virtual int send(SOCKET s) = 0;

    Kind kind() const { return kind_; }
    bool done() const { return done_; }

protected:
    explicit SendChunk(Kind kind) : kind_(kind) {}
    void set_done(bool done) { done_ = done; }

private:
    Kind kind_;
    bool done_ = false;
};

} // namespace zk

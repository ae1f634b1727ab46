// EditCharCollector: the peer's three edit characters (erase, kill,
// word-erase), gathered from however many pieces they arrive in.
//
// TCP may split any write, so the three bytes can come one read at a
// time. Whatever reads the stream (the plain socket today, or any layer
// put over it later) hands its bytes here until the collector is
// complete; bytes past the third are left for the caller to treat as
// text.
#pragma once

#include <cstddef>

namespace zk {

class EditCharCollector {
public:
    static constexpr std::size_t COUNT = 3;

    // Forgets what was collected (a new connection).
    void reset() { have_ = 0; }
    // Takes from bytes what is still missing; returns how many it took.
    std::size_t take(const char* bytes, std::size_t size);
    // How many bytes are still to come.
    std::size_t missing() const { return COUNT - have_; }
    bool complete() const { return have_ == COUNT; }

    unsigned char erase() const { return chars_[0]; }
    unsigned char kill() const { return chars_[1]; }
    unsigned char word_erase() const { return chars_[2]; }

private:
    unsigned char chars_[COUNT] = {};
    std::size_t have_ = 0;
};

} // namespace zk

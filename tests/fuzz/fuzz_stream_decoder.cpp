// Fuzzes the received stream on its way into a remote pane: the same bytes
// go into one pane as one read and into another in many reads, and both
// panes must end with the same text, with no half of a surrogate pair in
// it. The reads of the second pane are applied the ways a conversation
// applies them: at once, with the reads of their frame, or by a flush.
//
// Input: a head byte, whose bits 0-2 give how many read records follow
// (none: one byte a read) and whose bit 3 says that three edit characters
// (erase, kill, word-erase) follow, as a peer announces them. Then the read
// records: bits 0-5 a read length less one, bit 6 a flush after the read,
// bit 7 a frame's time passing; they repeat until the stream is used up.
// The rest is the stream.
#include "fuzz_require.h"

#include "session/widgets/received_pane.h"
#include "testing/virtual_clock.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace zk;

namespace {

struct World {
    World() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_stream_decoder";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        clock = new VirtualClock;
    }
    QApplication* app;
    VirtualClock* clock;
};

World& world() {
    static World* w = new World;
    return *w;
}

// Whether every surrogate in the text is half of a whole pair.
bool pairs_whole(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 == text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

struct Read {
    int length;
    bool flush;
    bool frame_passes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    if (size == 0)
        return 0;
    std::size_t at = 0;
    const std::uint8_t head = data[at++];
    auto whole = std::make_unique<ReceivedPane>();
    auto split = std::make_unique<ReceivedPane>();
    if (head & 0x08) {
        if (size - at < 3)
            return 0;
        whole->decoder().set_edit_chars(data[at], data[at + 1], data[at + 2]);
        split->decoder().set_edit_chars(data[at], data[at + 1], data[at + 2]);
        at += 3;
    }
    std::vector<Read> reads;
    for (std::size_t n = head & 0x07; n > 0 && at < size; --n, ++at)
        reads.push_back({(data[at] & 0x3F) + 1, (data[at] & 0x40) != 0, (data[at] & 0x80) != 0});
    if (reads.empty())
        reads.push_back({1, false, false});

    const char* stream = reinterpret_cast<const char*>(data + at);
    const int length = static_cast<int>(size - at);
    whole->show_received(stream, length);
    whole->finish_received();

    int done = 0;
    for (std::size_t r = 0; done < length; r = (r + 1) % reads.size()) {
        const int part = std::min(reads[r].length, length - done);
        split->show_received(stream + done, part);
        done += part;
        if (reads[r].flush)
            split->flush_received();
        if (reads[r].frame_passes)
            w.clock->advance(FrameClock::LONGEST_FRAME_MS);
    }
    split->finish_received();

    const QString shown = whole->toPlainText();
    require(pairs_whole(shown), "the pane holds no half of a surrogate pair");
    require(split->toPlainText() == shown, "the reads' split does not change the pane's text");

    whole.reset();
    split.reset();
    // The frames stop, so the next input starts as this one did.
    w.clock->advance(2 * FrameClock::LONGEST_FRAME_MS);
    return 0;
}

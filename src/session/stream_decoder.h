// StreamDecoder: the peer's conversation bytes as edits of the remote pane.
//
// The stream carries whatever the peer's terminal produces. Each valid
// UTF-8 sequence shows as its one character, any other byte as its
// Latin-1 character, so a Latin-1 peer still reads sensibly; a sequence
// split across two reads is held back and shown once, whole. The peer's
// erase, kill and word-erase characters (and 0x08, which always erases)
// act on whole characters. Plain characters are gathered into one
// insertion per run, and an erase, kill or word-erase that falls inside
// the run is applied to the run itself.
//
// Text from the peer is shown as plain text: apart from the edit
// characters only line feed and tab of the control characters reach the
// pane. The others (C0, DEL, C1, and the Unicode line and paragraph
// separators, which the pane would take as line breaks) are shown as
// nothing, and so are the direction embeddings, overrides and isolates,
// which would reorder what the peer typed (shown_in_pane); a carriage
// return is among them, since peers end lines with line feeds.
#pragma once

#include "session/pane_edit.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zk {

class StreamDecoder {
public:
    // The edit characters a pane starts with: this program's own.
    static constexpr std::uint8_t DEFAULT_ERASE = 0x08;
    static constexpr std::uint8_t DEFAULT_KILL = 0x15;
    static constexpr std::uint8_t DEFAULT_WORD_ERASE = 0x17;

    // A new conversation: the default edit characters, nothing held back.
    void reset();
    // The peer's edit characters, as it announced them.
    void set_edit_chars(std::uint8_t erase, std::uint8_t kill, std::uint8_t word_erase);

    // Decodes one read and appends its edits to out (a trailing partial
    // UTF-8 sequence is kept for the next read).
    void decode(const char* data, int length, std::vector<PaneEdit>& out);
    // The stream ended: bytes still held back show as Latin-1 characters.
    void finish(std::vector<PaneEdit>& out);

    std::uint8_t erase_char() const { return erase_; }
    std::uint8_t kill_char() const { return kill_; }
    std::uint8_t word_erase_char() const { return word_erase_; }

private:
    static std::array<bool, 256> plain_bytes(std::uint8_t erase, std::uint8_t kill,
                                             std::uint8_t word_erase);
    void decode_bytes(const unsigned char* p, int n, std::vector<PaneEdit>& out);
    // One character of the stream, each giving the bytes it used.
    void apply_edit_char(unsigned char b, std::vector<PaneEdit>& out);
    int append_plain_run(const unsigned char* p, int n);
    // A control, a UTF-8 sequence or a Latin-1 byte; 0 when the bytes end
    // inside a sequence, which is then held back.
    int append_other(const unsigned char* p, int n);
    void add_char(char32_t c);
    void erase(std::vector<PaneEdit>& out);
    void erase_word(std::vector<PaneEdit>& out);
    void kill_line(std::vector<PaneEdit>& out);
    void flush_run(std::vector<PaneEdit>& out);
    bool is_edit_char(unsigned char b) const {
        return b == erase_ || b == kill_ || b == word_erase_ || b == 0x08;
    }
    // Marks the bytes that go on a plain run, for the edit characters now.
    void mark_run_bytes();

    std::uint8_t erase_ = DEFAULT_ERASE;
    std::uint8_t kill_ = DEFAULT_KILL;
    std::uint8_t word_erase_ = DEFAULT_WORD_ERASE;
    // Per byte: plain ASCII and not an edit character. A flood is almost
    // all such bytes, and one look-up each is the decoder's whole cost.
    std::array<bool, 256> run_byte_ = plain_bytes(DEFAULT_ERASE, DEFAULT_KILL, DEFAULT_WORD_ERASE);
    unsigned char held_[4] = {};
    int held_len_ = 0;
    QString run_;
};

} // namespace zk

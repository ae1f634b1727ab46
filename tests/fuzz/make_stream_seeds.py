#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_stream_decoder into a folder.

Each seed is a head byte, the peer's edit characters when the head says
so, read records and a stream: text in several scripts, characters
outside the first plane, the edit characters among them, broken and split
sequences, controls and the characters a pane shows as nothing.
"""
from seed_folder import write_seeds

UNIX_CHARS = b"\x7f\x15\x17"


def seed(stream, reads=(), edit_chars=UNIX_CHARS):
    head = len(reads) | (0x08 if edit_chars else 0)
    return bytes([head]) + (edit_chars or b"") + bytes(reads) + stream


def read(length, flush=False, frame=False):
    return (length - 1) | (0x40 if flush else 0) | (0x80 if frame else 0)


SEEDS = {
    "plain": seed(b"hello there\nhow are you?\n", [read(3), read(7, flush=True)]),
    "erases": seed(b"abc\x7f\x7fd one two\x17\x17x\nkill me\x15ok\n", [read(1), read(5, frame=True)]),
    "own_chars": seed(b"ab\x08c\x17d e\x15f", edit_chars=None),
    "emoji_erased": seed("a😀b\x7f\x7f\x7f👩‍💻\x17".encode(), [read(2), read(3, frame=True), read(1)]),
    "scripts": seed("grüß € naïve Ελληνικά русский 日本語 עברית\n".encode(), [read(4, flush=True)]),
    "tabs": seed(b"one\ttwo\t\t\x17three \t\x17", [read(2)]),
    "latin1": seed(b"caf\xe9 na\xefve \xc3\x28 \xe2\x28\xa1 \xed\xa0\x80 \xc0\xaf \xf4\x90\x80\x80", [read(1)]),
    "split_then_edit": seed(b"x\xe2\x82\x7f\xf0\x9f\x98\x15\xc3", [read(2), read(1)]),
    "hidden": seed("a\x07\x1b[31m\r\n\u2028\u2029\u202eevil\u2066\ufdd0\ufffe\U0001fffe".encode(), [read(3)]),
    "edit_chars_above_ascii": seed("é😀\x7f".encode(), [read(1)], edit_chars=b"\xa9\x98\x80"),
    # A line longer than the pane keeps as one stored line, erased back
    # across where it goes on.
    "long_line": seed(("wörd " * 420 + "😀" * 20).encode() + b"\x7f" * 30 + b"\x17\x17x\x15tail\n",
                      [read(64), read(63, frame=True), read(17, flush=True)]),
}


if __name__ == "__main__":
    write_seeds(SEEDS)

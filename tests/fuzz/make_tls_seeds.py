#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_tls_handshake into a folder.

Each seed is a head byte (bit 0: the channel is the connecting side; bits
1-3: how many read records follow), the read records and a stream: a real
client's first flight (made here in memory by Python's own TLS), cut and
split, edit characters, other protocols, oversized and malformed records
and alerts.
"""
import ssl

from seed_folder import write_seeds


def client_hello():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    context.minimum_version = ssl.TLSVersion.TLSv1_3
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    connection = context.wrap_bio(incoming, outgoing)
    try:
        connection.do_handshake()
    except ssl.SSLWantReadError:
        pass
    return outgoing.read()


def seed(stream, reads=(), connecting=False):
    head = (len(reads) << 1) | (1 if connecting else 0)
    return bytes([head]) + bytes(length - 1 for length in reads) + stream


HELLO = client_hello()
ALERT = b"\x15\x03\x03\x00\x02\x02\x28"  # fatal handshake_failure

SEEDS = {
    "hello": seed(HELLO),
    "hello_bytewise": seed(HELLO, [1]),
    "hello_split": seed(HELLO, [5, 3, 200, 17]),
    "hello_cut": seed(HELLO[: len(HELLO) // 2], [7]),
    "hello_then_garbage": seed(HELLO + b"\x16\x03\x03\x00\x05hello"),
    "hello_then_oversized": seed(HELLO + b"\x16\x03\x03\xff\xff"),
    "unix_edit_chars": seed(b"\x7f\x15\x17hello\n"),
    "web_request": seed(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n", [3]),
    "oversized": seed(b"\x16\x03\x01\x41\x01" + b"\x00" * 64),
    "empty_record": seed(b"\x16\x03\x01\x00\x00" * 3),
    "alert": seed(ALERT),
    "answer_alert": seed(ALERT, connecting=True),
    "answer_garbage": seed(b"\x16\x03\x03\x00\x30" + bytes(range(48)), [2, 9], connecting=True),
    "answer_a_hello": seed(HELLO, connecting=True),
}


if __name__ == "__main__":
    write_seeds(SEEDS)

#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_request_path into a folder.

Each seed is a short script in the fuzzer's record format: requests of
both talk variants (invitations, look-ups, deletions, announcements and
the malformed kinds), clock steps, look-up completions and ring answers.
"""
import struct

from seed_folder import write_seeds

LEAVE_INVITE, LOOK_UP, DELETE, ANNOUNCE, IDENTIFY = 0, 1, 2, 3, 69


def address(family=2, port=7777, ip=(127, 0, 0, 1)):
    return struct.pack(">HH4B8x", family, port, *ip)


def ntalk(kind, l_name=b"alice", r_name=b"kim", id_num=0, pid=4242, ctl_ip=(127, 0, 0, 1), vers=1):
    return (struct.pack(">BBBxI", vers, kind, 0, id_num) + address() + address(port=5555, ip=ctl_ip)
            + struct.pack(">I", pid) + l_name.ljust(12, b"\0")[:12] + r_name.ljust(12, b"\0")[:12]
            + b"pts/3".ljust(16, b"\0"))


def otalk(kind, l_name=b"alice", r_name=b"kim", id_num=0, pid=4242, ctl_ip=(127, 0, 0, 1)):
    return (struct.pack(">B", kind) + l_name.ljust(9, b"\0")[:9] + r_name.ljust(9, b"\0")[:9] + b"\0"
            + struct.pack(">II", id_num, pid) + b"pts/3".ljust(16, b"\0") + address()
            + address(port=5555, ip=ctl_ip))


def datagram(variant, image):
    return bytes([variant, len(image)]) + image


def step(seconds):
    return bytes([2 | ((seconds - 1) << 2)])


def action(n):
    return bytes([3 | (n << 2)])


SEEDS = {
    "look_up_empty": datagram(0, ntalk(LOOK_UP)) + datagram(1, otalk(LOOK_UP)),
    "invite_and_look_up": datagram(1, otalk(LEAVE_INVITE, b"bob", b"kim"))
    + datagram(0, ntalk(LOOK_UP, b"kim", b"bob")) + datagram(0, ntalk(DELETE, id_num=1))
    + datagram(1, otalk(DELETE, id_num=1)),
    "invite_expires": datagram(0, ntalk(LEAVE_INVITE)) + step(61) + datagram(0, ntalk(LOOK_UP, b"kim", b"alice")),
    "announce_and_talk": datagram(0, ntalk(ANNOUNCE)) + action(0) + datagram(0, ntalk(ANNOUNCE, id_num=1))
    + action(1) + datagram(0, ntalk(ANNOUNCE, id_num=2)),
    "announce_refused": datagram(0, ntalk(ANNOUNCE)) + action(0) + action(21) + datagram(0, ntalk(ANNOUNCE, id_num=9)),
    "announce_silent_lookup": datagram(0, ntalk(ANNOUNCE, ctl_ip=(127, 0, 0, 2)))
    + datagram(0, ntalk(ANNOUNCE, id_num=0xFFFFFFFF, ctl_ip=(127, 0, 0, 2))) + step(60),
    "announce_slow_lookup": datagram(1, otalk(ANNOUNCE, ctl_ip=(127, 0, 0, 3))) + step(3) + action(0)
    + datagram(1, otalk(DELETE, id_num=1)),
    "ring_times_out": action(27) + datagram(0, ntalk(ANNOUNCE)) + action(0) + step(5) + action(8),
    "disabled": action(5) + datagram(0, ntalk(ANNOUNCE)) + action(6) + datagram(1, otalk(ANNOUNCE)),
    "users_only": action(4) + datagram(0, ntalk(ANNOUNCE, r_name=b"nobody")) + datagram(0, ntalk(ANNOUNCE)),
    "malformed": datagram(0, ntalk(LOOK_UP, vers=0)) + datagram(0, ntalk(LOOK_UP)[:83])
    + datagram(1, otalk(LOOK_UP)[:75]) + datagram(0, ntalk(IDENTIFY)) + datagram(0, ntalk(200))
    + datagram(0, ntalk(LEAVE_INVITE)[:8] + b"\x02\x00" + ntalk(LEAVE_INVITE)[10:])
    + datagram(0, ntalk(LOOK_UP)[:24] + b"\x02\x00" + ntalk(LOOK_UP)[26:]),
    "long_names": datagram(0, ntalk(LEAVE_INVITE, b"x" * 12, b"y" * 12))
    + datagram(1, otalk(LOOK_UP, b"y" * 9, b"x" * 9)),
}


if __name__ == "__main__":
    write_seeds(SEEDS)

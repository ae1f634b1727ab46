#!/usr/bin/env python3
"""Records the talk traffic inside one namespace of a peer lab.

Run inside a namespace (as root), it reads every frame of every interface
there through a packet socket and writes one JSON line per UDP datagram and
per TCP segment with data: time, interface, addresses, ports and the payload
in hex. Frames on the loopback are seen twice (going out and coming in); only
the incoming copy is kept. It never sends anything.

    packet_tap.py --out FILE [--ready-file FILE]

SIGTERM or SIGINT ends it. The functions below the command decode what it
wrote: the talk control requests and answers of both variants, so a test can
check the ids, types and ports that really went over the wire.
"""

import argparse
import json
import os
import select
import signal
import socket
import struct
import sys
import time

ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4

REQUEST_TYPES = {0: "LEAVE_INVITE", 1: "LOOK_UP", 2: "DELETE", 3: "ANNOUNCE", 69: "IDENTIFY"}


class Stop(Exception):
    """Raised from the signal handler to end the loop."""


def parse_frame(frame):
    """Gives (proto, src, sport, dst, dport, payload) of an IPv4 UDP or TCP frame, else None."""
    if len(frame) < 14 + 20 or frame[12:14] != b"\x08\x00":
        return None
    ip = frame[14:]
    header = (ip[0] & 0x0F) * 4
    total = struct.unpack("!H", ip[2:4])[0]
    proto = ip[9]
    src = socket.inet_ntoa(ip[12:16])
    dst = socket.inet_ntoa(ip[16:20])
    body = ip[header:total]
    if proto == 17 and len(body) >= 8:
        sport, dport = struct.unpack("!HH", body[:4])
        return "udp", src, sport, dst, dport, body[8:]
    if proto == 6 and len(body) >= 20:
        sport, dport = struct.unpack("!HH", body[:4])
        offset = (body[12] >> 4) * 4
        return "tcp", src, sport, dst, dport, body[offset:]
    return None


def run_tap(out_path, ready_path):
    """Captures until told to stop."""
    def handle_stop(_number, _frame):
        raise Stop()

    signal.signal(signal.SIGTERM, handle_stop)
    signal.signal(signal.SIGINT, handle_stop)
    sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    with open(out_path, "a", buffering=1) as out:
        if ready_path:
            with open(ready_path + ".tmp", "w") as ready:
                ready.write(f"{os.getpid()}\n")
            os.rename(ready_path + ".tmp", ready_path)
        try:
            while True:
                select.select([sock], [], [])
                frame, address = sock.recvfrom(65535)
                interface, _, kind = address[0], address[1], address[2]
                if interface == "lo" and kind == PACKET_OUTGOING:
                    continue
                parsed = parse_frame(frame)
                if not parsed:
                    continue
                proto, src, sport, dst, dport, payload = parsed
                if proto == "tcp" and not payload:
                    continue
                out.write(json.dumps({"t": time.monotonic(), "if": interface, "proto": proto,
                                      "src": src, "sport": sport, "dst": dst, "dport": dport,
                                      "data": payload.hex()}) + "\n")
        except Stop:
            return 0


# ----------------------------------------------------------- decoding

def read_records(path):
    """Gives every record written so far (a torn last line is left for later)."""
    records = []
    try:
        with open(path) as stream:
            for line in stream:
                if line.endswith("\n"):
                    records.append(json.loads(line))
    except FileNotFoundError:
        pass
    return records


def decode_control(record):
    """Decodes a talk control datagram of either variant; adds its fields to
    the record and gives it, or gives None for anything else."""
    if record["proto"] != "udp":
        return None
    data = bytes.fromhex(record["data"])
    fields = dict(record)
    if len(data) == 84 and data[0] == 1:
        # New talk request: vers, type, answer, pad, id_num, addr, ctl_addr, pid, names, tty.
        fields.update(variant="ntalk", kind="request", type=data[1],
                      id_num=struct.unpack("!I", data[4:8])[0],
                      addr=sockaddr(data[8:24]), ctl_addr=sockaddr(data[24:40]),
                      l_name=cstring(data[44:56]), r_name=cstring(data[56:68]))
    elif len(data) == 76:
        # Old talk request: type, l_name[9], r_name[9], pad, id_num, pid, tty, addr, ctl_addr.
        fields.update(variant="otalk", kind="request", type=data[0],
                      id_num=struct.unpack("!I", data[20:24])[0],
                      addr=sockaddr(data[44:60]), ctl_addr=sockaddr(data[60:76]),
                      l_name=cstring(data[1:10]), r_name=cstring(data[10:19]))
    elif len(data) == 24 and record["sport"] == 517:
        # Answers from port 517 are old talk: type, answer, pad, id_num, addr.
        fields.update(variant="otalk", kind="answer", type=data[0], answer=data[1],
                      id_num=struct.unpack("!I", data[4:8])[0], addr=sockaddr(data[8:24]))
    elif len(data) == 24 and data[0] == 1:
        fields.update(variant="ntalk", kind="answer", type=data[1], answer=data[2],
                      id_num=struct.unpack("!I", data[4:8])[0], addr=sockaddr(data[8:24]))
    else:
        return None
    fields["type_name"] = REQUEST_TYPES.get(fields["type"], str(fields["type"]))
    fields["hex"] = data.hex(" ")
    return fields


def sockaddr(raw):
    """Gives "address:port" of a 16-byte socket address as the talk protocol carries it."""
    port = struct.unpack("!H", raw[2:4])[0]
    return f"{socket.inet_ntoa(raw[4:8])}:{port}"


def cstring(raw):
    """Gives a NUL-padded name field as text."""
    return raw.split(b"\0", 1)[0].decode("latin-1")


def parse_arguments(argv):
    """Reads the command line."""
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--ready-file")
    return parser.parse_args(argv)


if __name__ == "__main__":
    arguments = parse_arguments(sys.argv[1:])
    sys.exit(run_tap(arguments.out, arguments.ready_file))

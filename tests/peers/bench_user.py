#!/usr/bin/env python3
"""What a user sees of Zandrik, side by side with netkit talk, in one run.

A peer lab (two network namespaces: the PC with Zandrik, the Unix host with
the real netkit talkd); Zandrik is the whole program (zandrik_driver) on
the xcb platform of an Xvfb inside the PC, and netkit `talk` runs in tmux
panes on the Unix host. The other ends of the conversations are callers of
this script's own ("feeders", inside the Unix host): each leaves an
invitation at the netkit daemon, takes the connection, and sends text or
notes when bytes arrive. Measured, each for Zandrik and for netkit talk:

- keys: a key press injected into the display (XTest, one at a time) or
  into the tmux pane (a control-mode client) until its byte reaches the
  peer; at rest, and while ten conversations receive 20 MiB each;
- burst: a peer sends 1 MiB; until its last line is painted (Zandrik's
  pane) or on the tmux screen (netkit talk);
- ten at once: ten peers send 1 MiB each; until the last is painted, and
  the CPU time the program (Zandrik, or the ten talk processes) used;
  Zandrik also with one window receiving 10 MiB, and with ten windows
  receiving 20 MiB each;
- call set-up: the caller's own share of a call (from its start to its
  ANNOUNCE, plus from the callee's LOOK_UP to the caller's edit
  characters, both on the packet tap): Zandrik's second start handing
  `lee@zunix` over, against netkit `talk` calling between two panes.

    bench_user.py --driver build/tests/peers/zandrik_driver --program build/zndrk32
                  [--keys 200] [--runs 3]

Needs root and scripts/install-peers.sh; exits 77 when it cannot run
here. Never sends beyond the lab.
"""

import argparse
import ctypes
import os
import queue
import select
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import peerlab  # noqa: E402
import zandrik_process  # noqa: E402

LEAVE_INVITE, LOOK_UP, ANNOUNCE = 0, 1, 3
EDIT_CHARS = b"\x7f\x15\x17"
WORDS = b"talk to me about the weather and your day at work please when you can".split()


def conversation_text(size):
    """Text as a person types it: words on lines of about 70 columns."""
    lines, line, total = [], b"", 0
    for i in range(size):
        word = WORDS[i % len(WORDS)]
        if len(line) + len(word) + 1 > 70:
            lines.append(line)
            total += len(line) + 1
            line = b""
            if total >= size:
                break
        line = line + b" " + word if line else word
    return (b"\n".join(lines) + b"\n")[:size]


MIB_TEXT = conversation_text((1 << 20) - 1) + b"\n"


def burst(mib, marker):
    """mib MiB of conversation ending in the line marker (no line end after it)."""
    return MIB_TEXT * mib + marker.encode()


# ------------------------------------------------------------------ feeder

def osockaddr(addr, port):
    return struct.pack("!HH4s8x", socket.AF_INET, port, socket.inet_aton(addr))


def ntalk_request(kind, l_name, r_name, addr, port, ctl_addr, ctl_port):
    return (struct.pack("!BBBBI", 1, kind, 0, 0, 0) + osockaddr(addr, port)
            + osockaddr(ctl_addr, ctl_port) + struct.pack("!I", os.getpid())
            + l_name.encode().ljust(12, b"\0") + r_name.encode().ljust(12, b"\0") + bytes(16))


class Caller:
    """One conversation of the feeder: listens, takes the connection, keeps
    the arrivals with their times."""

    def __init__(self, name, addr):
        self.name = name
        self.listener = socket.socket()
        self.listener.bind((addr, 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.conn = None
        self.arrivals = queue.Queue()
        self.connected = threading.Event()
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        self.conn, _ = self.listener.accept()
        self.conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.conn.sendall(EDIT_CHARS)
        got = b""
        while len(got) < 3:
            chunk = self.conn.recv(3 - len(got))
            if not chunk:
                return
            got += chunk
        self.connected.set()
        while True:
            data = self.conn.recv(4096)
            now = time.monotonic()
            if not data:
                return
            self.arrivals.put((now, data))


def run_feeder(addr):
    """The feeder: one command a line on stdin, one answer a line on stdout."""
    callers = {}
    control = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    control.bind(("127.0.0.1", 0))
    control.settimeout(5)

    def answer(text):
        sys.stdout.write(text + "\n")
        sys.stdout.flush()

    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        command, args = words[0], words[1:]
        if command == "invite":
            name, callee = args
            caller = callers[name] = Caller(name, addr)
            request = ntalk_request(LEAVE_INVITE, name, callee, addr, caller.port,
                                    "127.0.0.1", control.getsockname()[1])
            control.sendto(request, ("127.0.0.1", 518))
            reply = control.recv(64)
            answer(f"invited {name} {reply[2]}")
        elif command == "connected":
            caller = callers[args[0]]
            answer("yes" if caller.connected.wait(float(args[1])) else "no")
        elif command == "send":
            caller, mib = callers[args[0]], int(args[1])
            data = burst(mib, " ".join(args[2:]))
            threading.Thread(target=caller.conn.sendall, args=(data,), daemon=True).start()
            answer("sending")
        elif command == "drain":
            caller = callers[args[0]]
            while not caller.arrivals.empty():
                caller.arrivals.get()
            answer("drained")
        elif command == "next":
            caller = callers[args[0]]
            try:
                at, data = caller.arrivals.get(timeout=float(args[1]))
                answer(f"got {at:.6f} {data.hex()}")
            except queue.Empty:
                answer("none")
        else:
            answer("error")


class Feeder:
    """A feeder process inside a host of the lab."""

    def __init__(self, lab, host="unix"):
        argv = lab.host(host).command([sys.executable, os.path.abspath(__file__), "_feeder",
                                       lab.host(host).addr])
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1, start_new_session=True)

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


# ----------------------------------------------------------- key injection

class XKeys:
    """Key presses into an X display through XTest, on one connection."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise peerlab.LabError(f"cannot open display {display}")
        self.codes = {}

    def focus(self, xid):
        self.x11.XSetInputFocus(self.display, xid, 1, 0)
        self.x11.XSync(self.display, 0)

    def press(self, char):
        code = self.codes.get(char)
        if code is None:
            code = self.codes[char] = self.x11.XKeysymToKeycode(
                self.display, self.x11.XStringToKeysym(char.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)


class PaneKeys:
    """Key presses into a tmux pane through one control-mode client."""

    def __init__(self, terminal):
        self.client = subprocess.Popen(["tmux", "-S", terminal.socket_path, "-C", "attach",
                                        "-t", "main"], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        threading.Thread(target=self.client.stdout.read, daemon=True).start()

    def press(self, char):
        self.client.stdin.write(f"send-keys -t main -l {char}\n".encode())
        self.client.stdin.flush()

    def close(self):
        self.client.kill()
        self.client.wait()


def press_enter_timed(terminal):
    """Enter in terminal's pane, through a control client attached beforehand
    so that its start is not timed; the client and when Enter went in."""
    keys = PaneKeys(terminal)
    time.sleep(0.3)
    start = time.monotonic()
    keys.client.stdin.write(b"send-keys -t main Enter\n")
    keys.client.stdin.flush()
    return keys, start


def measure_keys(press, feeder, name, count):
    """Latencies (ms) of count keys, each from its press to its byte at the peer."""
    feeder.ask(f"drain {name}")
    latencies = []
    for i in range(count):
        char = "abcdefghijklmnopqrstuvwxyz"[i % 26]
        start = time.monotonic()
        press(char)
        got = feeder.ask(f"next {name} 5")
        if not got.startswith("got "):
            raise peerlab.LabError(f"key {i} ({char}) did not reach the peer")
        latencies.append((float(got.split()[1]) - start) * 1000)
        time.sleep(0.005)
    return latencies


def progress(text):
    print(f"bench_user: {text}", file=sys.stderr, flush=True)


def summary(values):
    ordered = sorted(values)
    return {"median": statistics.median(ordered), "p90": ordered[int(len(ordered) * 0.9)]}


# ------------------------------------------------------------------- CPU

def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as stream:
                fields = stream.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / os.sysconf("SC_CLK_TCK")


def talk_pids(lab):
    """The netkit talk clients running on the Unix host."""
    pids = peerlab.run([peerlab.ip_binary(), "netns", "pids", lab.unix.ns], check=False).stdout.split()
    found = []
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm") as stream:
                name = stream.read().strip()
                if "talk" in name and "talkd" not in name:
                    found.append(int(pid))
        except OSError:
            pass
    return found


def wait_screens(terminals, markers, timeout):
    """Time when every pane shows its marker (polled), or None."""
    left = dict(zip([t.name for t in terminals], markers))
    by_name = {t.name: t for t in terminals}
    deadline = time.monotonic() + timeout
    while left and time.monotonic() < deadline:
        for name in list(left):
            if left[name] in by_name[name].screen():
                del left[name]
        if left:
            time.sleep(0.01)
    return None if left else time.monotonic()


# ------------------------------------------------------------------ bench

class Bench:
    def __init__(self, lab, args):
        self.lab, self.args = lab, args
        self.results = {}
        self.windows = {}

    def start(self):
        lab = self.lab
        lab.start_daemon("unix", "netkit")
        # A display of its own, open only to kim (and root) through a cookie.
        number = next(n for n in range(200, 400) if not os.path.exists(f"/tmp/.X{n}-lock")
                      and not os.path.exists(f"/tmp/.X11-unix/X{n}"))
        self.display = f":{number}"
        account = lab.ensure_user("kim")
        self.xauthority = os.path.join(lab.run_dir, "xauthority")
        # Any host name (the lab's hosts have names of their own), this display.
        cookie = os.urandom(16).hex()
        entry = (f"ffff 0000 {len(str(number)):04x} {str(number).encode().hex()} "
                 f"0012 {b'MIT-MAGIC-COOKIE-1'.hex()} 0010 {cookie}\n")
        subprocess.run(["xauth", "-f", self.xauthority, "nmerge", "-"], input=entry.encode(),
                       check=True, capture_output=True)
        os.chown(self.xauthority, account.pw_uid, account.pw_gid)
        os.chmod(self.xauthority, 0o600)
        os.environ["XAUTHORITY"] = self.xauthority
        self.xvfb = subprocess.Popen(
            lab.pc.command(["Xvfb", self.display, "-auth", self.xauthority, "-screen", "0",
                            "1600x1200x24", "-nolisten", "tcp"]),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 20
        while not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            if self.xvfb.poll() is not None or time.monotonic() > deadline:
                raise peerlab.LabError("Xvfb did not start")
            time.sleep(0.05)
        folder = os.path.join(lab.run_dir, "kim")
        binary = zandrik_process.copy_driver(lab, self.args.driver)
        self.kim = zandrik_process.Driver(
            lab, binary, folder, "kim", settings=["auto_wrap_col=0"],
            options=["--loglevel", "0"],
            env={"QT_QPA_PLATFORM": "xcb", "DISPLAY": self.display,
                 "XAUTHORITY": self.xauthority})
        self.kim.wait_ready(lab)
        self.bulk = Feeder(lab)
        self.keys_feeder = Feeder(lab)
        self.xkeys = XKeys(self.display)

    def answer(self, feeder, name):
        """A Zandrik window answering the feeder's caller name; its number."""
        feeder.ask(f"invite {name} kim")
        window = int(self.kim.value(f"answer {name}@{self.lab.unix.addr}", "window"))
        if feeder.ask(f"connected {name} 20") != "yes":
            raise peerlab.LabError(f"Zandrik's window for {name} did not connect")
        self.kim.wait_until("connected", lambda: self.kim.connected(window), 20)
        return window

    def netkit_receiver(self, feeder, name, user):
        """A netkit talk in a pane, connected to the feeder's caller name."""
        feeder.ask(f"invite {name} {user}")
        terminal = self.lab.open_terminal("unix", user)
        terminal.type(f"{self.talk} {name}@{self.lab.unix.hostname}")
        terminal.keys("Enter")
        if feeder.ask(f"connected {name} 20") != "yes":
            raise peerlab.LabError(f"netkit talk of {user} did not connect")
        terminal.wait_for("[Connection established]", timeout=10)
        return terminal

    def zandrik_painted(self, windows, timeout):
        """Time when every window's watch saw its paint, or None."""
        deadline = time.monotonic() + timeout
        times = {}
        while len(times) < len(windows) and time.monotonic() < deadline:
            for window in windows:
                if window not in times:
                    text = self.kim.value(f"watched {window}", "painted")
                    if text != "none":
                        times[window] = float(text)
            if len(times) < len(windows):
                time.sleep(0.02)
        return max(times.values()) if len(times) == len(windows) else None

    def zandrik_burst(self, windows, mib, tag):
        """Sends mib MiB to each window at once; elapsed s and CPU s until all painted."""
        for window, name in windows.items():
            self.kim.ask(f"watch {window} END {name} {tag}")
        cpu = cpu_seconds([self.kim.process.pid])
        start = time.monotonic()
        for window, name in windows.items():
            self.bulk.ask(f"send {name} {mib} END {name} {tag}")
        done = self.zandrik_painted(list(windows), 600)
        used = cpu_seconds([self.kim.process.pid]) - cpu
        return (None if done is None else done - start), used

    def netkit_burst(self, terminals, names, mib, tag):
        cpu = cpu_seconds(talk_pids(self.lab))
        start = time.monotonic()
        for name in names:
            self.bulk.ask(f"send {name} {mib} END {name} {tag}")
        done = wait_screens(terminals, [f"END {name} {tag}" for name in names], 600)
        used = cpu_seconds(talk_pids(self.lab)) - cpu
        return (None if done is None else done - start), used

    def run(self):
        args = self.args
        self.talk = self.lab.peers()["ZK_NETKIT_TALK"]
        if args.only == "setup":
            self.results["setup_zandrik"] = statistics.median(
                self.setup_zandrik(run) for run in range(args.runs))
            self.results["setup_netkit"] = statistics.median(
                self.setup_netkit(run) for run in range(args.runs))
            print(f"caller's share of the call set-up, ms: netkit {self.results['setup_netkit']:.3f}"
                  f", Zandrik {self.results['setup_zandrik']:.3f}")
            return
        # Keys at rest.
        progress("keys at rest")
        key_window = self.answer(self.keys_feeder, "kz")
        xid = int(self.kim.value(f"focus {key_window}", "xid"))
        self.xkeys.focus(xid)
        time.sleep(0.5)
        keyn = self.netkit_receiver(self.keys_feeder, "kn", "keyn")
        pane_keys = PaneKeys(keyn)
        self.results["keys_rest_zandrik"] = summary(
            measure_keys(self.xkeys.press, self.keys_feeder, "kz", args.keys))
        self.results["keys_rest_netkit"] = summary(
            measure_keys(pane_keys.press, self.keys_feeder, "kn", args.keys))

        # One burst of 1 MiB.
        progress("one burst of 1 MiB")
        one = {self.answer(self.bulk, "z1m"): "z1m"}
        self.xkeys.focus(xid)
        runs = [self.zandrik_burst(one, 1, f"r{run}") for run in range(args.runs)]
        self.results["burst_zandrik"] = statistics.median(run[0] for run in runs)
        self.results["burst_cpu_zandrik"] = statistics.median(run[1] for run in runs)
        n1 = self.netkit_receiver(self.bulk, "n1m", "rcvone")
        runs = [self.netkit_burst([n1], ["n1m"], 1, f"r{run}") for run in range(args.runs)]
        self.results["burst_netkit"] = statistics.median(run[0] for run in runs)
        self.results["burst_cpu_netkit"] = statistics.median(run[1] for run in runs)

        # Ten at once, 1 MiB each; and one window receiving 10 MiB.
        progress("ten at once")
        ten = {self.answer(self.bulk, f"z{i}"): f"z{i}" for i in range(10)}
        self.xkeys.focus(xid)
        self.results["ten_zandrik"] = self.zandrik_burst(ten, 1, "ten")
        self.results["one10_zandrik"] = self.zandrik_burst(one, 10, "ten")
        terminals = [self.netkit_receiver(self.bulk, f"n{i}", f"rcv{i}") for i in range(10)]
        self.results["ten_netkit"] = self.netkit_burst(terminals, [f"n{i}" for i in range(10)], 1,
                                                       "ten")

        # Keys while ten windows receive 20 MiB each (then: did it finish?).
        progress("keys while ten receive 20 MiB each")
        for window, name in ten.items():
            self.kim.ask(f"watch {window} END {name} big")
        cpu = cpu_seconds([self.kim.process.pid])
        start = time.monotonic()
        for name in ten.values():
            self.bulk.ask(f"send {name} 20 END {name} big")
        time.sleep(0.3)
        self.results["keys_load_zandrik"] = summary(
            measure_keys(self.xkeys.press, self.keys_feeder, "kz", args.keys))
        done = self.zandrik_painted(list(ten), 600)
        self.results["ten20_zandrik"] = (None if done is None else done - start,
                                         cpu_seconds([self.kim.process.pid]) - cpu)
        names = [f"n{i}" for i in range(10)]
        cpu = cpu_seconds(talk_pids(self.lab))
        start = time.monotonic()
        for name in names:
            self.bulk.ask(f"send {name} 20 END {name} big")
        time.sleep(0.3)
        self.results["keys_load_netkit"] = summary(
            measure_keys(pane_keys.press, self.keys_feeder, "kn", args.keys))
        done = wait_screens(terminals, [f"END {name} big" for name in names], 600)
        self.results["ten20_netkit"] = (None if done is None else done - start,
                                        cpu_seconds(talk_pids(self.lab)) - cpu)
        pane_keys.close()

        # The caller's share of the call set-up.
        progress("the call set-up")
        self.results["setup_zandrik"] = statistics.median(
            self.setup_zandrik(run) for run in range(args.runs))
        self.results["setup_netkit"] = statistics.median(
            self.setup_netkit(run) for run in range(args.runs))

    def caller_share(self, tap, since, caller_addr):
        """start→ANNOUNCE plus the callee's LOOK_UP at the caller's daemon →
        the caller's edit characters, in ms (from the packet tap)."""
        records = [r for r in tap.records() if r["t"] >= since]
        controls = [c for c in (peerlab.packet_tap.decode_control(r) for r in records) if c]
        announce = next(c for c in controls if c["kind"] == "request" and c["type"] == ANNOUNCE)
        lookup = next(c for c in controls if c["kind"] == "request" and c["type"] == LOOK_UP
                      and c["dst"] == caller_addr and c["t"] > announce["t"])
        edit = next(r for r in records if r["proto"] == "tcp" and r["t"] > lookup["t"]
                    and r["src"] == caller_addr
                    and bytes.fromhex(r["data"])[:3] == b"\x08\x15\x17")
        if self.args.verbose:
            for c in controls:
                if c["t"] <= edit["t"]:
                    progress(f"  {(c['t'] - since) * 1000:8.2f} ms {c['kind']} {c['type_name']} "
                             f"{c['src']}:{c['sport']} -> {c['dst']}:{c['dport']}")
            progress(f"  {(edit['t'] - since) * 1000:8.2f} ms edit characters")
        return ((announce["t"] - since) + (edit["t"] - lookup["t"])) * 1000

    def setup_zandrik(self, run):
        """A second start in kim's terminal on the PC hands lee@zunix over;
        lee answers with netkit talk."""
        lab = self.lab
        if not hasattr(self, "lee"):
            self.lee = lab.open_terminal("unix", "lee")
            self.kim_term = lab.open_terminal("pc", "kim", name="kimterm")
            self.tap_pc = lab.start_tap("pc")
            # The terminal's environment once, so the measured line starts
            # the program itself, as netkit's starts talk (no display).
            self.kim_term.type(f"unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "
                               f"export XDG_RUNTIME_DIR={self.kim.folder}/runtime")
            self.kim_term.keys("Enter")
        lee, term = self.lee, self.kim_term
        folder = self.kim.folder
        term.type(f"{self.program} /i {folder}/zandrik.ini lee@{lab.unix.hostname}")
        keys, start = press_enter_timed(term)
        lee.wait_for(f"Message from Talk_Daemon@{lab.unix.hostname}", timeout=20)
        lee.type(f"{self.talk} kim@{lab.pc.addr}")
        lee.keys("Enter")
        lee.wait_for("[Connection established]", timeout=20)
        share = self.caller_share(self.tap_pc, start, lab.pc.addr)
        keys.close()
        window = max(self.kim.windows())
        self.kim.ask(f"exit {window}")
        lee.keys("C-c")
        lee.wait_idle(timeout=10)
        lee.keys("C-l")
        term.keys("C-l")
        time.sleep(0.5)
        return share

    def setup_netkit(self, run):
        """ann calls bob with netkit talk, both in panes on the Unix host."""
        lab = self.lab
        if not hasattr(self, "ann"):
            self.ann = lab.open_terminal("unix", "ann")
            self.bob = lab.open_terminal("unix", "bob")
            self.tap_unix = lab.start_tap("unix")
        ann, bob = self.ann, self.bob
        ann.type(f"{self.talk} bob@{lab.unix.hostname}")
        keys, start = press_enter_timed(ann)
        bob.wait_for("Message from Talk_Daemon", timeout=20)
        bob.type(f"{self.talk} ann@{lab.unix.hostname}")
        bob.keys("Enter")
        bob.wait_for("[Connection established]", timeout=20)
        ann.wait_for("[Connection established]", timeout=20)
        records = [r for r in self.tap_unix.records() if r["t"] >= start]
        controls = [c for c in (peerlab.packet_tap.decode_control(r) for r in records) if c]
        announce = next(c for c in controls if c["kind"] == "request" and c["type"] == ANNOUNCE)
        ann_port = int(announce["addr"].rsplit(":", 1)[1])
        lookup = next(c for c in controls if c["kind"] == "request" and c["type"] == LOOK_UP
                      and c["t"] > announce["t"] and c["l_name"] == "bob")
        edit = next(r for r in records if r["proto"] == "tcp" and r["t"] > lookup["t"]
                    and r["sport"] == ann_port)
        keys.close()
        for terminal in (ann, bob):
            terminal.keys("C-c")
        for terminal in (ann, bob):
            terminal.wait_idle(timeout=10)
            terminal.keys("C-l")
        time.sleep(0.5)
        return ((announce["t"] - start) + (edit["t"] - lookup["t"])) * 1000

    def close(self):
        for part in ("bulk", "keys_feeder"):
            if hasattr(self, part):
                getattr(self, part).close()
        if hasattr(self, "kim"):
            self.kim.close()
        if hasattr(self, "xvfb"):
            peerlab.stop_group(self.xvfb)


def ratio(a, b):
    return f"{a / b:.2f}x" if a and b else "-"


def report(results):
    r = results
    rows = []
    kz, kn = r["keys_rest_zandrik"], r["keys_rest_netkit"]
    lz, ln = r["keys_load_zandrik"], r["keys_load_netkit"]
    rows.append(("key to the wire at rest, median ms", kn["median"], kz["median"]))
    rows.append(("key to the wire at rest, p90 ms", kn["p90"], kz["p90"]))
    rows.append(("key to the wire, ten receiving 20 MiB, median ms", ln["median"], lz["median"]))
    rows.append(("key to the wire, ten receiving 20 MiB, p90 ms", ln["p90"], lz["p90"]))
    rows.append(("1 MiB burst until on screen, ms", r["burst_netkit"] * 1000,
                 r["burst_zandrik"] * 1000))
    rows.append(("1 MiB burst, CPU s", r["burst_cpu_netkit"], r["burst_cpu_zandrik"]))
    tz, tn = r["ten_zandrik"], r["ten_netkit"]
    rows.append(("ten × 1 MiB until all on screen, ms", tn[0] * 1000 if tn[0] else None,
                 tz[0] * 1000 if tz[0] else None))
    rows.append(("ten × 1 MiB, CPU s", tn[1], tz[1]))
    oz = r["one10_zandrik"]
    rows.append(("one × 10 MiB, CPU s (Zandrik)", None, oz[1]))
    bz, bn = r["ten20_zandrik"], r["ten20_netkit"]
    rows.append(("ten × 20 MiB until all on screen, s", bn[0], bz[0]))
    rows.append(("ten × 20 MiB, CPU s", bn[1], bz[1]))
    rows.append(("caller's share of the call set-up, ms", r["setup_netkit"], r["setup_zandrik"]))
    print(f"{'':52}{'netkit talk':>14}{'Zandrik':>12}{'Zandrik/netkit':>16}")
    for label, netkit, zandrik in rows:
        cells = "".join(f"{v:>14.3f}" if isinstance(v, float) else f"{'-':>14}" for v in (netkit,))
        cells += f"{zandrik:>12.3f}" if isinstance(zandrik, float) else f"{'did not end':>12}"
        cells += f"{ratio(zandrik, netkit):>16}"
        print(f"{label:52}{cells}")
    print("goals:")
    print(f"  CPU ten × 1 MiB / one × 10 MiB: {ratio(tz[1], oz[1])} (at most 2x)")
    print(f"  CPU ten × 1 MiB / ten times one × 1 MiB: {ratio(tz[1], 10 * r['burst_cpu_zandrik'])}")
    print(f"  key to the wire, ten receiving / at rest (median): "
          f"{ratio(lz['median'], kz['median'])} (within 1.5x)")
    print(f"  ten × 20 MiB finished: {'yes' if bz[0] else 'no'}")
    print(f"  caller's share of the set-up / netkit's: "
          f"{ratio(r['setup_zandrik'], r['setup_netkit'])} (at most 2x)")


def main(argv):
    if argv[:1] == ["_feeder"]:
        run_feeder(argv[1])
        return 0
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--driver", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--keys", type=int, default=200)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", choices=["setup"], help="measure only the call set-up")
    parser.add_argument("--verbose", action="store_true", help="the set-up's requests, timed")
    args = parser.parse_args(argv)
    missing = peerlab.check_lab("bench_user")
    if missing is not None:
        return missing
    for tool in ("Xvfb", "tmux"):
        if not shutil.which(tool):
            print(f"bench_user: SKIP: {tool} is not installed", file=sys.stderr)
            return peerlab.SKIP
    peerlab.stop_on_signals()
    lab = peerlab.Lab()
    bench = Bench(lab, args)
    try:
        lab.start()
        program = os.path.join(lab.run_dir, "zndrk32")
        shutil.copy2(args.program, program)
        os.chmod(program, 0o755)
        # Its GUI part goes beside it, as in the build folder.
        module = os.path.join(os.path.dirname(args.program), "zndrk32-desktop.so")
        if os.path.exists(module):
            shutil.copy2(module, os.path.join(lab.run_dir, "zndrk32-desktop.so"))
        bench.program = program
        bench.start()
        bench.run()
        if not args.only:
            report(bench.results)
        return 0
    except (peerlab.LabError, zandrik_process.Failure, StopIteration, IndexError) as error:
        print(f"bench_user: FAILED: {error!r}", file=sys.stderr)
        lab.report(sys.stderr)
        if hasattr(bench, "kim"):
            bench.kim.report()
        return 1
    finally:
        bench.close()
        lab.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

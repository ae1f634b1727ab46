#!/usr/bin/env python3
"""What a user sees of Zandrik, beside netkit talk and a floor window, in one run.

A peer lab (two network namespaces joined by a veth pair: the PC and the
Unix host, which runs the real netkit talkd) and one Xvfb without a window
manager. On it, side by side, each window placed by the benchmark at the
same size (640x400) with the same font (DejaVu Sans Mono 9):

- Zandrik: the real `zndrk32` (with its module) as kim on the PC; each of
  its conversations is handed to it by a second start (`zndrk32 name@zunix`)
  and connects across the link to a caller of this script's own on the Unix
  host, which left its invitation at netkit's daemon;
- netkit: `talk` in an `xterm` on the Unix host, calling `name@zunix`,
  which finds an invitation that points at a caller on the PC, so its
  conversation crosses the same link the other way;
- the floor: floor_window on the PC (a Qt window that keeps a bounded
  scroll-back of lines and paints only its visible lines, once a frame at
  most), connected across the link to a caller on the Unix host.

The callers ("feeders", one in each host) send text, type at a given rate
and note when bytes arrive. One watcher (screen_watch.c, compiled here)
polls the pixels of every watched window with the same period, whatever
program drew it. A burst ends in a marker line of its own ("END name tag")
and nothing follows it, so the screen a window shows once it has all of
the burst is one it never showed before: after the sender is done the
watcher waits until no watched window changed for a while (--quiet-ms),
takes each window's last image as the one that shows the marker, and the
burst's time is when that image first appeared. Keys go into the X server
through XTest (into Zandrik's window, or the xterm) and are timed to their
byte at the feeder. Measured:

- keys at rest, and while ten other windows receive text (20 MiB each at
  least, and on until the keys are done): median, 90th percentile and
  worst; while keys are timed the watcher polls no window, so the X
  server has the same work of the benchmark's at rest and under load;
- the peer typing at 50 keys/s while another window receives text all the
  while: the last key until on screen, and how many keys a paint shows;
- a 1 MiB burst until on screen, ten conversations x 1 MiB until all is on
  screen (median of --runs), with the floor beside;
- resident memory at rest with the windows open, and after those ten
  floods;
- the caller's own share of a call's set-up (on the PC's packet tap: from
  its start to its ANNOUNCE, plus from the callee's LOOK_UP at the caller's
  daemon to the caller's edit characters): a second start of `zndrk32`
  handing `lee@zunix` over, against netkit `talk bob@zunix`, each typed in
  a terminal (tmux) on the PC, the callee answering with netkit talk;
- `zndrk32 --version` against /bin/true.

    bench_user.py --program build/zndrk32 --floor build/tests/peers/floor_window
                  [--keys 200] [--runs 5] [--setup-runs 3] [--poll-ms 2] [--quiet-ms 1000]
                  [--shots FOLDER]

Needs root, scripts/install-peers.sh, Xvfb, xterm, tmux and a C compiler; exits 77
when it cannot run here. Never sends beyond the lab.
"""

import argparse
import ctypes
import os
import queue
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

LEAVE_INVITE, LOOK_UP, ANNOUNCE = 0, 1, 3
EDIT_CHARS = b"\x7f\x15\x17"
WORDS = b"talk to me about the weather and your day at work please when you can".split()
FONT_FAMILY, FONT_POINTS = "DejaVu Sans Mono", 9
WIDTH, HEIGHT = 640, 400
COLUMNS, ROWS = 8, 5
DISPLAYS = range(160, 170)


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
        self.sender = None
        self.sent_at = None
        self.sent_mib = 0
        self.stop = threading.Event()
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

    def send(self, data):
        def run():
            self.conn.sendall(data)
            self.sent_at = time.monotonic()
        self.sent_at, self.sent_mib = None, len(data) >> 20
        self.sender = threading.Thread(target=run, daemon=True)
        self.sender.start()

    def flood(self, at_least, marker):
        """MiB after MiB, at least at_least of them and on until stopped,
        then the marker."""
        def run():
            while self.sent_mib < at_least or not self.stop.is_set():
                self.conn.sendall(MIB_TEXT)
                self.sent_mib += 1
            self.conn.sendall(marker)
            self.sent_at = time.monotonic()
        self.sent_at, self.sent_mib = None, 0
        self.stop = threading.Event()
        self.sender = threading.Thread(target=run, daemon=True)
        self.sender.start()

    def type(self, count, rate):
        """count keys at rate a second, on a schedule (not after each other's
        send, so a slow reader does not slow the typist)."""
        def run():
            start = time.monotonic()
            for i in range(count):
                due = start + i / rate
                while time.monotonic() < due:
                    time.sleep(max(0.0, due - time.monotonic()))
                self.conn.sendall(b"abcdefghijklmnopqrstuvwxyz"[i % 26:i % 26 + 1])
            self.sent_at = time.monotonic()
        self.sent_at = None
        self.sender = threading.Thread(target=run, daemon=True)
        self.sender.start()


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
        if command == "listen":
            caller = callers[args[0]] = Caller(args[0], addr)
            answer(f"listening {caller.port}")
        elif command == "invite":
            # invite NAME CALLEE [ADDR PORT]: an invitation at this host's
            # daemon, to this feeder's caller or to one elsewhere.
            name, callee = args[:2]
            if len(args) == 4:
                to_addr, to_port = args[2], int(args[3])
            else:
                caller = callers[name] = Caller(name, addr)
                to_addr, to_port = addr, caller.port
            request = ntalk_request(LEAVE_INVITE, name, callee, to_addr, to_port,
                                    "127.0.0.1", control.getsockname()[1])
            control.sendto(request, ("127.0.0.1", 518))
            reply = control.recv(64)
            answer(f"invited {reply[2]}")
        elif command == "connected":
            caller = callers[args[0]]
            answer("yes" if caller.connected.wait(float(args[1])) else "no")
        elif command == "send":
            caller, mib = callers[args[0]], int(args[1])
            caller.send(MIB_TEXT * mib + " ".join(args[2:]).encode())
            answer("sending")
        elif command == "flood":
            callers[args[0]].flood(int(args[1]), " ".join(args[2:]).encode())
            answer("flooding")
        elif command == "stop":
            caller = callers[args[0]]
            caller.stop.set()
            answer(f"stopping {caller.sent_mib}")
        elif command == "type":
            callers[args[0]].type(int(args[1]), float(args[2]))
            answer("typing")
        elif command == "sent":
            caller = callers[args[0]]
            caller.sender.join(float(args[1]))
            answer("no" if caller.sent_at is None
                   else f"sent {caller.sent_at:.6f} {caller.sent_mib}")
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

    def __init__(self, lab, host):
        self.addr = lab.host(host).addr
        argv = lab.host(host).command([sys.executable, os.path.abspath(__file__), "_feeder",
                                       self.addr])
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1, start_new_session=True)

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if not answer or answer == "error":
            raise peerlab.LabError(f"feeder: {line!r}: {answer or 'ended'}")
        return answer

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


# ----------------------------------------------------------------- watcher

class Watcher:
    """The one watcher of the screen (screen_watch.c)."""

    def __init__(self, binary, display, env):
        self.process = subprocess.Popen([binary, display], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1, env=env,
                                        start_new_session=True)

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise peerlab.LabError(f"the watcher ended at {command!r}")
            line = line.strip()
            if line == "ok":
                return lines
            if line.startswith("error: "):
                raise peerlab.LabError(f"watcher, {command!r}: {line}")
            lines.append(line)

    def windows(self):
        """{xid: title} of the mapped top-level windows."""
        found = {}
        for line in self.ask("list"):
            _, xid, _w, _h, *title = line.split(" ")
            found[int(xid)] = " ".join(title)
        return found

    def find(self, text, timeout=20.0, taken=()):
        """The xid of the one new window whose title contains text."""
        deadline = time.monotonic() + timeout
        while True:
            hits = [x for x, t in self.windows().items() if text in t and x not in taken]
            if hits:
                return hits[0]
            if time.monotonic() > deadline:
                raise peerlab.LabError(f"no window titled {text!r}: {self.windows()}")
            time.sleep(0.1)

    def settle(self, xids, timeout):
        """Polls xids until none changed for the quiet time; the notes of it."""
        self.ask("watch " + " ".join(str(x) for x in xids))
        return self.ask(f"quiet {self.quiet_ms} {timeout}")

    def shown(self, xids, start, timeout):
        """After the senders are done: when each window first showed its last
        image, and the watcher's mean poll round (ms). The watch must have
        started before the text went out."""
        quiet = self.ask(f"quiet {self.quiet_ms} {timeout}")
        lines = self.ask("log")
        if quiet != ["quiet yes"]:
            raise peerlab.LabError("the watched windows did not come to rest")
        if "overflow" in lines:
            raise peerlab.LabError("the watcher saw more changes than it keeps")
        changes = {}
        for line in lines:
            if line.startswith("change "):
                _, xid, at, digest = line.split()
                changes.setdefault(int(xid), []).append((float(at), digest))
        rounds = float(lines[-1].split()[2])
        times = {}
        for xid in xids:
            seen = changes.get(xid, [])
            if len(seen) < 2 or seen[-1][1] == seen[0][1]:
                raise peerlab.LabError(f"window {xid} never showed its text ({len(seen)} images, "
                                       f"{lines[-1]})")
            final = seen[-1][1]
            times[xid] = next(at for at, digest in seen if digest == final and at >= start) - start
        return times, seen_paints(changes, xids, start), rounds


def seen_paints(changes, xids, start):
    """How many different images the windows showed after start."""
    return sum(len([c for c in changes.get(x, []) if c[0] >= start]) for x in xids)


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
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise peerlab.LabError(f"cannot open display {display}")
        self.codes = {}

    def pointer(self, x, y):
        """Puts the pointer there (an xterm takes keys where the pointer is)."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def press(self, char):
        code = self.codes.get(char)
        if code is None:
            code = self.codes[char] = self.x11.XKeysymToKeycode(
                self.display, self.x11.XStringToKeysym(char.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)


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
    return {"median": statistics.median(ordered), "p90": ordered[int(len(ordered) * 0.9)],
            "p99": ordered[int(len(ordered) * 0.99)], "worst": ordered[-1],
            "worst_at": values.index(ordered[-1]), "slow": sum(1 for v in values if v > 8)}


# ------------------------------------------------------------ CPU, memory

def cpu_seconds(pids):
    """The CPU time of the processes' threads: the scheduler's count in
    nanoseconds (clock ticks of 10 ms are too coarse for a burst's few)."""
    total = 0
    for pid in pids:
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as stream:
                    total += int(stream.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass  # the thread has gone
    return total / 1e9


def rss_mb(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/statm") as stream:
                total += int(stream.read().split()[1])
        except OSError:
            pass
    return total * os.sysconf("SC_PAGE_SIZE") / 1e6


def talk_pids(lab):
    """The netkit talk clients running on the PC."""
    pids = peerlab.run([peerlab.ip_binary(), "netns", "pids", lab.pc.ns],
                       check=False).stdout.split()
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


def spawn_times(argv, count):
    """Wall times (ms) of count runs of argv, each started and waited for."""
    times = []
    for _ in range(count):
        start = time.monotonic()
        pid = os.posix_spawn(argv[0], argv, {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"},
                             file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
        os.waitpid(pid, 0)
        times.append((time.monotonic() - start) * 1000)
    return times


# ------------------------------------------------------------------ bench

class Side:
    """One program's windows: {name: xid}, its processes, its feeder."""

    def __init__(self, label, feeder):
        self.label, self.feeder = label, feeder
        self.windows = {}
        self.processes = []

    def pids(self):
        return [p.pid for p in self.processes]


def open_display(lab, numbers, users, width, height, quiet_ms, poll_ms):
    """Starts a private Xvfb on the PC on the first free display of numbers,
    with an authority file for each user (root's first), and the pixel
    watcher on it. Gives (display, auth files by user, Xvfb, watcher, keys)."""
    number = next((n for n in numbers if not os.path.exists(f"/tmp/.X{n}-lock")
                   and not os.path.exists(f"/tmp/.X11-unix/X{n}")), None)
    if number is None:
        raise peerlab.LabError(f"displays :{numbers[0]} to :{numbers[-1]} are all taken")
    display = f":{number}"
    cookie = os.urandom(16).hex()
    entry = (f"ffff 0000 {len(str(number)):04x} {str(number).encode().hex()} "
             f"0012 {b'MIT-MAGIC-COOKIE-1'.hex()} 0010 {cookie}\n")
    auth = {}
    for user in users:
        path = os.path.join(lab.run_dir, f"xauthority-{user}")
        subprocess.run(["xauth", "-f", path, "nmerge", "-"], input=entry.encode(),
                       check=True, capture_output=True)
        if user != "root":
            account = lab.ensure_user(user)
            os.chown(path, account.pw_uid, account.pw_gid)
        os.chmod(path, 0o600)
        auth[user] = path
    xvfb = subprocess.Popen(
        lab.pc.command(["Xvfb", display, "-auth", auth["root"], "-screen", "0",
                        f"{width}x{height}x24", "-nolisten", "tcp", "-dpi", "96"]),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    deadline = time.monotonic() + 20
    while not os.path.exists(f"/tmp/.X11-unix/X{number}"):
        if xvfb.poll() is not None or time.monotonic() > deadline:
            raise peerlab.LabError("Xvfb did not start")
        time.sleep(0.05)
    watch = os.path.join(lab.run_dir, "screen_watch")
    subprocess.run(["cc", "-O2", "-o", watch, os.path.join(HERE, "screen_watch.c"),
                    "-lX11", "-lXext"], check=True)
    watcher = Watcher(watch, display, {"PATH": "/usr/bin:/bin", "XAUTHORITY": auth["root"]})
    watcher.quiet_ms = quiet_ms
    watcher.ask(f"period {poll_ms}")
    os.environ["XAUTHORITY"] = auth["root"]
    return display, auth, xvfb, watcher, XKeys(display)


class Bench:
    def __init__(self, lab, args):
        self.lab, self.args = lab, args
        self.results = {}
        self.slot = 0
        self.placed = {}

    # -- set-up

    def next_slot(self):
        x, y = (self.slot % COLUMNS) * WIDTH, (self.slot // COLUMNS) * HEIGHT
        self.slot += 1
        if self.slot > COLUMNS * ROWS:
            raise peerlab.LabError("no room left on the screen")
        return x, y

    def place(self, xid):
        x, y = self.next_slot()
        self.watcher.ask(f"place {xid} {x} {y} {WIDTH} {HEIGHT}")
        self.placed[xid] = (x, y)

    def start_display(self):
        self.display, self.auth, self.xvfb, self.watcher, self.xkeys = open_display(
            self.lab, DISPLAYS, ("root", "kim", "nk"), COLUMNS * WIDTH, ROWS * HEIGHT,
            self.args.quiet_ms, self.args.poll_ms)

    def x_env(self, user):
        return {"DISPLAY": self.display, "XAUTHORITY": self.auth[user], "LANG": "C.UTF-8",
                "PATH": "/usr/local/bin:/usr/bin:/bin"}

    def start_zandrik(self):
        lab = self.lab
        folder = os.path.join(lab.run_dir, "kim")
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, exist_ok=True)
        account = lab.ensure_user("kim")
        for path in (folder, runtime):
            os.chown(path, account.pw_uid, account.pw_gid)
        os.chmod(runtime, 0o700)
        self.ini = os.path.join(folder, "zandrik.ini")
        with open(self.ini, "w") as stream:
            stream.write("[Zandrik]\nusernames=kim:\nloglevel=0\nauto_wrap_col=0\n"
                         f"default_font={FONT_FAMILY}/{FONT_POINTS}\n"
                         f"win_left=0\nwin_top=0\nwin_right={WIDTH}\nwin_bottom={HEIGHT}\n"
                         "desktop-notifications=no\nannounce=Dialog_Only\n")
        os.chown(self.ini, account.pw_uid, account.pw_gid)
        self.kim_env = self.x_env("kim") | {
            "QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(folder, "config"),
            "XDG_STATE_HOME": os.path.join(folder, "state")}
        self.zandrik.processes.append(subprocess.Popen(
            lab.pc.command([self.program, "/i", self.ini], user="kim"), env=self.kim_env,
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "stderr"), "w"),
            start_new_session=True))
        lab.wait_bound("pc", 518, timeout=30)

    def zandrik_window(self, name):
        """A Zandrik conversation with the Unix host's feeder, handed over by
        a second start, as a user would start it from a terminal."""
        lab = self.lab
        self.ufeed.ask(f"invite {name} kim")
        done = peerlab.run(lab.pc.command([self.program, "/i", self.ini,
                                           f"{name}@{lab.unix.hostname}"], user="kim"),
                           env=self.kim_env, check=False, timeout=30)
        if done.returncode != 0:
            raise peerlab.LabError(f"second start for {name}: {done.returncode} {done.stderr}")
        if self.ufeed.ask(f"connected {name} 20") != "yes":
            raise peerlab.LabError(f"Zandrik's window for {name} did not connect")
        xid = self.watcher.find(name, taken=self.taken())
        self.zandrik.windows[name] = xid
        self.place(xid)

    def netkit_window(self, name):
        """netkit talk in an xterm on the PC, calling name@zunix, where the
        feeder's invitation waits."""
        lab = self.lab
        self.ufeed.ask(f"invite {name} nk")
        argv = ["xterm", "-title", f"netkit {name}", "-fa", FONT_FAMILY, "-fs", str(FONT_POINTS),
                "-geometry", "80x24", "-bw", "0", "+sb", "-e", self.talk,
                f"{name}@{lab.unix.hostname}"]
        errors = os.path.join(lab.run_dir, f"xterm-{name}.err")
        self.netkit.processes.append(subprocess.Popen(
            lab.pc.command(argv, user="nk"), env=self.x_env("nk"), stdout=subprocess.DEVNULL,
            stderr=open(errors, "w"), start_new_session=True))
        if self.ufeed.ask(f"connected {name} 20") != "yes":
            self.shot("failed")
            raise peerlab.LabError(f"netkit talk for {name} did not connect: "
                                   + peerlab.read_tail(errors))
        xid = self.watcher.find(f"netkit {name}", taken=self.taken())
        self.netkit.windows[name] = xid
        self.place(xid)

    def floor_windows(self, names):
        """One floor_window process with a window per name."""
        targets = []
        for name in names:
            port = int(self.ufeed.ask(f"listen {name}").split()[1])
            targets.append(f"{self.ufeed.addr}:{port}=floor {name}")
        argv = [self.floor, "--font", f"{FONT_FAMILY}/{FONT_POINTS}", *targets]
        self.floor_side.processes.append(subprocess.Popen(
            self.lab.pc.command(argv, user="kim"), env=self.kim_env | {"QT_QPA_PLATFORM": "xcb"},
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
        for name in names:
            if self.ufeed.ask(f"connected {name} 20") != "yes":
                raise peerlab.LabError(f"the floor window {name} did not connect")
            xid = self.watcher.find(f"floor {name}", taken=self.taken())
            self.floor_side.windows[name] = xid
            self.place(xid)

    def taken(self):
        return {x for side in (self.zandrik, self.netkit, self.floor_side)
                for x in side.windows.values()}

    def start(self):
        lab = self.lab
        lab.start_daemon("unix", "netkit")
        self.talk = lab.peers()["ZK_NETKIT_TALK"]
        lab.ensure_user("nk")
        self.ufeed = Feeder(lab, "unix")
        self.netkit = Side("netkit", self.ufeed)
        self.floor_side = Side("floor", self.ufeed)
        self.zandrik = Side("Zandrik", self.ufeed)
        self.start_display()
        self.start_zandrik()
        progress("opening the windows")
        for name in ["zk", "z1m"] + [f"z{i}" for i in range(10)]:
            self.zandrik_window(name)
        for name in ["nk", "n1m"] + [f"n{i}" for i in range(10)]:
            self.netkit_window(name)
        self.floor_windows(["f1m"])
        self.floor_windows([f"f{i}" for i in range(10)])
        # The stand-in for the tray icon (no tray here) goes aside.
        self.place(self.watcher.find("Zandrik", taken=self.taken()))
        self.watcher.ask("focus none")
        time.sleep(1)
        self.results["rss_rest"] = rss_mb(self.zandrik.pids())
        self.results["rss_rest_floor"] = rss_mb(self.floor_side.pids())
        self.shot("open")

    def shot(self, what):
        """With --shots FOLDER, the screen as a PNG there (to look at the windows)."""
        if self.args.shots:
            subprocess.run(["import", "-display", self.display, "-window", "root",
                            os.path.join(self.args.shots, f"bench-{what}.png")],
                           env={"PATH": "/usr/bin:/bin", "XAUTHORITY": self.auth["root"]},
                           check=False, capture_output=True)

    # -- measures

    def focus(self, side, name):
        xid = side.windows[name]
        self.watcher.ask(f"focus {xid}")
        x, y = self.placed[xid]
        self.xkeys.pointer(x + WIDTH // 2, y + HEIGHT // 4)
        time.sleep(0.3)

    def burst(self, side, names, mib, tag, pids):
        """Sends mib MiB ending in a marker to each window at once; seconds
        until all of it is on screen, CPU seconds, the watcher's round (ms)."""
        xids = [side.windows[n] for n in names]
        self.watcher.ask("watch " + " ".join(str(x) for x in xids))
        time.sleep(0.05)
        cpu = cpu_seconds(pids)
        start = time.monotonic()
        for name in names:
            side.feeder.ask(f"send {name} {mib} END {name} {tag}")
        for name in names:
            if not side.feeder.ask(f"sent {name} 300").startswith("sent "):
                raise peerlab.LabError(f"{name}: the text did not go out")
        times, _, rounds = self.watcher.shown(xids, start, 300)
        return max(times.values()), cpu_seconds(pids) - cpu, rounds

    def bursts(self):
        args = self.args
        sides = ((self.zandrik, "z", self.zandrik.pids), (self.netkit, "n", self.netkit_pids),
                 (self.floor_side, "f", self.floor_side.pids))
        for label, count in (("burst", 1), ("ten", 10)):
            progress(f"{'a 1 MiB burst' if count == 1 else 'ten x 1 MiB'}, {args.runs} runs")
            runs = {side.label: [] for side, _, _ in sides}
            for run in range(args.runs):
                # The sides take turns within a run, so a busy moment of the
                # machine falls on all of them alike.
                for side, prefix, pids in sides:
                    names = [f"{prefix}1m"] if count == 1 else [f"{prefix}{i}" for i in range(10)]
                    runs[side.label].append(self.burst(side, names, 1, f"{label}{run}", pids()))
            for side_label, values in runs.items():
                self.results[f"{label}_{side_label}"] = {
                    "time": statistics.median(v[0] for v in values),
                    "cpu": statistics.median(v[1] for v in values),
                    "round": statistics.median(v[2] for v in values),
                    "all": [v[0] for v in values]}
        progress("one conversation x 10 MiB")
        for side, prefix, pids in sides:
            self.results[f"one10_{side.label}"] = self.burst(side, [f"{prefix}1m"], 10, "one10",
                                                             pids())

    def netkit_pids(self):
        return talk_pids(self.lab) + self.netkit.pids()

    def typing(self, side, typed, flooded):
        """The peer types at 50 keys/s into typed while flooded receives text
        all the time: the last key until on screen (ms), keys per paint."""
        xid = side.windows[typed]
        keys = self.args.typed
        self.watcher.ask(f"watch {xid}")
        side.feeder.ask(f"flood {flooded} 1 END {flooded} flood")
        time.sleep(0.3)
        start = time.monotonic()
        side.feeder.ask(f"type {typed} {keys} 50")
        last = side.feeder.ask(f"sent {typed} 60")
        if not last.startswith("sent "):
            raise peerlab.LabError(f"{typed}: the typing did not go out")
        times, paints, _ = self.watcher.shown([xid], start, 120)
        last_key = start + times[xid] - float(last.split()[1])
        side.feeder.ask(f"stop {flooded}")
        side.feeder.ask(f"sent {flooded} 300")
        self.watcher.settle([side.windows[flooded]], 300)
        return {"last": last_key * 1000, "per_paint": keys / max(paints, 1)}

    def keys_under_load(self, side, press, key_name, prefix, pids):
        """Keys while ten windows receive text, 20 MiB each at least and on
        until the keys are done; then the fewest MiB one of them had taken
        when the keys were done, and the resident memory (MB) once all of it
        is on screen."""
        names = [f"{prefix}{i}" for i in range(10)]
        xids = [side.windows[n] for n in names]
        # The keys are timed on the wire; the watcher polls nothing meanwhile,
        # as at rest (its image copies of ten windows would keep the X server
        # busy for both sides and count as load).
        self.watcher.ask("watch")
        start = time.monotonic()
        for name in names:
            side.feeder.ask(f"flood {name} 20 END {name} big")
        time.sleep(0.3)
        keys = summary(measure_keys(press, side.feeder, key_name, self.args.keys))
        self.watcher.ask("watch " + " ".join(str(x) for x in xids))
        # What each had taken when the keys were done (the feeder's count
        # of whole MiB written), then the rest of its 20 MiB.
        mib = [int(side.feeder.ask(f"stop {name}").split()[1]) for name in names]
        for name in names:
            done = side.feeder.ask(f"sent {name} 600")
            if not done.startswith("sent "):
                raise peerlab.LabError(f"{name}: the text did not go out")
        self.watcher.shown(xids, start, 600)
        return keys, min(mib), rss_mb(pids())

    def floor_load(self):
        """The floor's ten windows receiving 20 MiB each: its memory after."""
        names = [f"f{i}" for i in range(10)]
        xids = [self.floor_side.windows[n] for n in names]
        self.watcher.ask("watch " + " ".join(str(x) for x in xids))
        start = time.monotonic()
        for name in names:
            self.ufeed.ask(f"send {name} 20 END {name} big")
        for name in names:
            self.ufeed.ask(f"sent {name} 600")
        self.watcher.shown(xids, start, 600)
        return None, 20, rss_mb(self.floor_side.pids())

    def run(self):
        args = self.args
        zpress = self.xkeys.press
        progress("keys at rest")
        self.focus(self.zandrik, "zk")
        self.results["keys_rest_Zandrik"] = summary(
            measure_keys(zpress, self.ufeed, "zk", args.keys))
        self.focus(self.netkit, "nk")
        self.results["keys_rest_netkit"] = summary(
            measure_keys(zpress, self.ufeed, "nk", args.keys))
        self.watcher.ask("focus none")

        self.bursts()
        self.shot("bursts")

        progress("the peer typing at 50 keys/s while another window floods")
        self.results["typing_Zandrik"] = self.typing(self.zandrik, "zk", "z1m")
        self.results["typing_netkit"] = self.typing(self.netkit, "nk", "n1m")

        progress("keys while ten windows receive 20 MiB each")
        self.focus(self.zandrik, "zk")
        self.results["load_Zandrik"] = self.keys_under_load(
            self.zandrik, zpress, "zk", "z", self.zandrik.pids)
        self.focus(self.netkit, "nk")
        self.results["load_netkit"] = self.keys_under_load(
            self.netkit, zpress, "nk", "n", self.netkit_pids)
        self.watcher.ask("focus none")
        self.results["load_floor"] = self.floor_load()

        if args.setup_runs:
            progress("the call set-up")
            self.results["setup"] = self.setups()

        progress("zndrk32 --version")
        self.results["version"] = statistics.median(spawn_times([self.program, "--version"], 30))
        self.results["true"] = statistics.median(spawn_times(["/bin/true"], 30))

    # -- the call set-up

    def caller_share(self, tap, since, caller):
        """From the caller's start to its ANNOUNCE, plus from the callee's
        LOOK_UP at the caller's daemon to the caller's edit characters, in ms
        (on the PC's packet tap)."""
        records = [r for r in tap.records() if r["t"] >= since]
        controls = [c for c in (peerlab.packet_tap.decode_control(r) for r in records) if c]
        announce = next(c for c in controls if c["kind"] == "request" and c["type"] == ANNOUNCE)
        port = int(announce["addr"].rsplit(":", 1)[1])
        lookup = next(c for c in controls if c["kind"] == "request" and c["type"] == LOOK_UP
                      and c["dst"] == caller and c["t"] > announce["t"])
        edit = next(r for r in records if r["proto"] == "tcp" and r["t"] > lookup["t"]
                    and r["src"] == caller and r["sport"] == port and r["data"])
        return ((announce["t"] - since) + (edit["t"] - lookup["t"])) * 1000

    def setup_terminals(self):
        lab = self.lab
        self.tap_pc = lab.start_tap("pc")
        self.lee = lab.open_terminal("unix", "lee")
        self.kim_term = lab.open_terminal("pc", "kim", name="kimterm")
        self.ann = lab.open_terminal("pc", "ann")
        self.bob = lab.open_terminal("unix", "bob")
        # The terminal's environment once, so the timed line starts the
        # program itself, as netkit's starts talk (no display).
        self.kim_term.type(f"export XDG_RUNTIME_DIR={self.kim_env['XDG_RUNTIME_DIR']}")
        self.kim_term.keys("Enter")
        time.sleep(0.3)

    def press_enter(self, terminal):
        """Enter in terminal's pane, through a control client attached
        beforehand so that its start is not timed; the client, and when."""
        client = subprocess.Popen(["tmux", "-S", terminal.socket_path, "-C", "attach", "-t",
                                   "main"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        threading.Thread(target=client.stdout.read, daemon=True).start()
        time.sleep(0.3)
        start = time.monotonic()
        client.stdin.write(b"send-keys -t main Enter\n")
        client.stdin.flush()
        return client, start

    def setup_call(self, caller, line, callee, answer):
        """caller (a terminal on the PC) runs line; callee answers with
        netkit talk; the caller's share in ms."""
        lab = self.lab
        caller.type(line)
        client, start = self.press_enter(caller)
        callee.wait_for(f"Message from Talk_Daemon@{lab.unix.hostname}", timeout=20)
        callee.type(f"{self.talk} {answer}@{lab.pc.addr}")
        callee.keys("Enter")
        callee.wait_for("[Connection established]", timeout=20)
        time.sleep(0.3)
        share = self.caller_share(self.tap_pc, start, lab.pc.addr)
        client.kill()
        client.wait()
        for terminal in (callee, caller):
            terminal.keys("C-c")
        for terminal in (callee, caller):
            terminal.wait_idle(timeout=10)
        for terminal in (callee, caller):
            terminal.keys("C-l")
        time.sleep(0.5)
        return share

    def setups(self):
        """The caller's share of a call: Zandrik's second start handing
        lee@zunix over, against netkit talk calling bob@zunix; both on the
        PC, both callees answering with netkit talk on the Unix host."""
        self.setup_terminals()
        host = self.lab.unix.hostname
        zandrik = [self.setup_call(self.kim_term, f"{self.program} /i {self.ini} lee@{host}",
                                   self.lee, "kim") for _ in range(self.args.setup_runs)]
        netkit = [self.setup_call(self.ann, f"{self.talk} bob@{host}", self.bob, "ann")
                  for _ in range(self.args.setup_runs)]
        return statistics.median(netkit), statistics.median(zandrik)

    def close(self):
        if hasattr(self, "ufeed"):
            self.ufeed.close()
        for side in ("zandrik", "netkit", "floor_side"):
            for process in getattr(self, side).processes if hasattr(self, side) else ():
                peerlab.stop_group(process)
        if hasattr(self, "watcher"):
            self.watcher.process.kill()
            self.watcher.process.wait()
        if hasattr(self, "xvfb"):
            peerlab.stop_group(self.xvfb)


def ratio(a, b):
    return f"{a / b:.2f}x" if a and b else "-"


def report(results, args):
    r = results
    print(f"user-path benchmark (poll {args.poll_ms} ms, quiet {args.quiet_ms} ms, "
          f"{args.keys} keys, medians of {args.runs} runs; a shared machine: figures are noisy)")
    print(f"{'':58}{'netkit':>10}{'floor':>10}{'Zandrik':>10}{'Z/netkit':>10}{'Z/floor':>10}")

    def row(label, netkit, floor, zandrik, digits=2):
        cells = "".join(f"{v:>10.{digits}f}" if isinstance(v, (int, float)) else f"{'-':>10}"
                        for v in (netkit, floor, zandrik))
        print(f"{label:58}{cells}{ratio(zandrik, netkit):>10}{ratio(zandrik, floor):>10}")

    for key in ("median", "p90", "p99", "worst"):
        row(f"key to the wire at rest, {key}, ms", r["keys_rest_netkit"][key], None,
            r["keys_rest_Zandrik"][key])
    for key in ("median", "p90", "p99", "worst"):
        row(f"key to the wire, ten receive 20 MiB each, {key}, ms", r["load_netkit"][0][key],
            None, r["load_Zandrik"][0][key])
    row("  MiB the ten took meanwhile, the fewest of one", r["load_netkit"][1], None,
        r["load_Zandrik"][1], 0)
    print("worst keys (their number, from 0; how many over 8 ms): " + ", ".join(
        f"{what} #{keys['worst_at']} ({keys['slow']})" for what, keys in (
            ("netkit at rest", r["keys_rest_netkit"]), ("Zandrik at rest", r["keys_rest_Zandrik"]),
            ("netkit under load", r["load_netkit"][0]),
            ("Zandrik under load", r["load_Zandrik"][0]))))
    row("peer types 50 keys/s beside a flood: last key, ms", r["typing_netkit"]["last"], None,
        r["typing_Zandrik"]["last"])
    row("  the same: keys a paint shows", r["typing_netkit"]["per_paint"], None,
        r["typing_Zandrik"]["per_paint"])
    for label, text in (("burst", "a 1 MiB burst until on screen"),
                        ("ten", "ten x 1 MiB until all on screen")):
        row(f"{text}, ms", r[f"{label}_netkit"]["time"] * 1000, r[f"{label}_floor"]["time"] * 1000,
            r[f"{label}_Zandrik"]["time"] * 1000)
        row("  the same, CPU ms (netkit: talk and xterm)", r[f"{label}_netkit"]["cpu"] * 1000,
            r[f"{label}_floor"]["cpu"] * 1000, r[f"{label}_Zandrik"]["cpu"] * 1000, 1)
        row("  the watcher's poll round, ms", r[f"{label}_netkit"]["round"],
            r[f"{label}_floor"]["round"], r[f"{label}_Zandrik"]["round"])
    row("one conversation x 10 MiB until on screen, ms", r["one10_netkit"][0] * 1000,
        r["one10_floor"][0] * 1000, r["one10_Zandrik"][0] * 1000)
    row("  the same, CPU ms", r["one10_netkit"][1] * 1000, r["one10_floor"][1] * 1000,
        r["one10_Zandrik"][1] * 1000, 1)
    row("resident memory at rest, windows open, MB", None, r["rss_rest_floor"], r["rss_rest"], 1)
    row("resident memory after the ten floods, MB (netkit: talk, xterm)", r["load_netkit"][2],
        r["load_floor"][2], r["load_Zandrik"][2], 1)
    if "setup" in r:
        row("the caller's share of the call set-up, ms", r["setup"][0], None, r["setup"][1])
    row("zndrk32 --version against /bin/true, ms", r["true"], None, r["version"], 3)
    print("runs, ms: " + "; ".join(
        f"{label} {side} " + " ".join(f"{t * 1000:.0f}" for t in r[f"{label}_{side}"]["all"])
        for label in ("burst", "ten") for side in ("netkit", "floor", "Zandrik")))
    # Panes keep 1 Mi characters each; eleven of Zandrik's panes were full.
    bound = r["rss_rest"] + 3 * 11 * (1 << 20) / 1e6
    print("goals:")
    print(f"  a 1 MiB burst, Zandrik/floor: "
          f"{ratio(r['burst_Zandrik']['time'], r['burst_floor']['time'])} (within 1.25x)")
    print(f"  ten x 1 MiB, Zandrik/floor: "
          f"{ratio(r['ten_Zandrik']['time'], r['ten_floor']['time'])} (within 1.5x)")
    print(f"  CPU of ten x 1 MiB / one x 10 MiB: "
          f"{ratio(r['ten_Zandrik']['cpu'], r['one10_Zandrik'][1])} (at most 2x)")
    print(f"  keys under load / at rest, 90th percentile: "
          f"{ratio(r['load_Zandrik'][0]['p90'], r['keys_rest_Zandrik']['p90'])} (within 1.5x)")
    print(f"  keys under load, 99th percentile: {r['load_Zandrik'][0]['p99']:.2f} ms (under 8), "
          f"worst {r['load_Zandrik'][0]['worst']:.2f} ms")
    print(f"  the peer's last key on screen: {r['typing_Zandrik']['last']:.1f} ms (within 16.7)")
    print(f"  memory after the floods: {r['load_Zandrik'][2]:.1f} MB "
          f"(at most {bound:.1f}: at rest plus 3 bytes a kept character)")
    print(f"  --version: {r['version']:.2f} ms (within 3)")


def main(argv):
    if argv[:1] == ["_feeder"]:
        run_feeder(argv[1])
        return 0
    if argv[:1] == ["--pair"]:
        import bench_pair  # Zandrik to Zandrik, encrypted against clear
        return bench_pair.main(argv[1:])
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="zndrk32 (its module beside it)")
    parser.add_argument("--floor", required=True, help="floor_window")
    parser.add_argument("--keys", type=int, default=200)
    parser.add_argument("--typed", type=int, default=100, help="keys the peer types at 50/s")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--setup-runs", type=int, default=3, help="0: no call set-up")
    parser.add_argument("--poll-ms", type=float, default=2)
    parser.add_argument("--quiet-ms", type=int, default=1000)
    parser.add_argument("--shots", help="a folder for screenshots along the way")
    args = parser.parse_args(argv)
    missing = peerlab.check_lab("bench_user")
    if missing is not None:
        return missing
    for tool in ("Xvfb", "xterm", "xauth", "cc", "tmux"):
        if not shutil.which(tool):
            print(f"bench_user: SKIP: {tool} is not installed", file=sys.stderr)
            return peerlab.SKIP
    peerlab.stop_on_signals()
    lab = peerlab.Lab()
    bench = Bench(lab, args)
    try:
        lab.start()
        # The lab's users run copies: the build folder may be closed to them.
        program = os.path.join(lab.run_dir, "zndrk32")
        shutil.copy2(args.program, program)
        module = os.path.join(os.path.dirname(args.program), "zndrk32-desktop.so")
        shutil.copy2(module, os.path.join(lab.run_dir, "zndrk32-desktop.so"))
        floor = os.path.join(lab.run_dir, "floor_window")
        shutil.copy2(args.floor, floor)
        for path in (program, floor):
            os.chmod(path, 0o755)
        bench.program, bench.floor = program, floor
        bench.start()
        bench.run()
        report(bench.results, args)
        return 0
    except (peerlab.LabError, OSError, StopIteration, subprocess.CalledProcessError) as error:
        print(f"bench_user: FAILED: {error!r}", file=sys.stderr)
        if hasattr(bench, "watcher"):
            bench.shot("failed")
            print(f"bench_user: windows {bench.watcher.windows()}", file=sys.stderr)
        lab.report(sys.stderr)
        return 1
    finally:
        bench.close()
        lab.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

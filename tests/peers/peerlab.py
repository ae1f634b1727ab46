#!/usr/bin/env python3
"""A private two-host network for talking to the real Unix talk peers.

A lab is two network namespaces joined by a veth pair: the "PC" (host name
zpc, address 10.77.N.1/24) and the "Unix host" (zunix, 10.77.N.2/24), each
with its loopback up, no route out, and its own /etc/netns/<ns>/hosts (and a
resolv.conf pointing at the namespace's own loopback) so that names resolve
without DNS and nothing leaves the lab. N is the first /24 of 10.77.0.0/16
that no other lab holds (a lock file per subnet) and that this machine does
not use, so a lone run gets 10.77.0.1 and 10.77.0.2. On top of it:

- talk daemons run by dgram_launcher.py inside a host's namespace, bound to
  0.0.0.0 there (the netkit client asks its own daemon at 127.0.0.1:518),
  in their own UTS namespace named after the host (the ring banner names it);
- in the PC's namespace any user may bind ports below 1024
  (net.ipv4.ip_unprivileged_port_start=0 there only), so Zandrik can run as
  a plain user and still answer on 517 and 518;
- terminals: a tmux server (100x30) run as a local user (made when missing)
  inside a host's namespace and its own UTS namespace, its pane's pty given
  group tty mode 620 and a USER_PROCESS record (glibc pututline) in utmp, so
  daemons can ring that user.

Each lab has its own utmp file, bind-mounted over /var/run/utmp for every
process started in it (daemons, terminals, `exec`), so labs running side by
side never ring each other's terminals and the system's utmp stays as it
was. Everything is torn down at the end (processes in the namespaces, tmux
servers, namespaces, /etc/netns folders, the lab's folder), also after
failures; leftovers of a run that was killed outright are swept by the next
run (a command it ran in the host's own namespace is not).
Needs root; where namespaces cannot be made, `Unavailable` is raised (the
command line exits 77 with the reason) so callers can skip.

Python use:
    with peerlab.Lab() as lab:
        lab.start_daemon("unix", "netkit")
        lee = lab.open_terminal("unix", "lee")
        lee.type("talk kim@" + lab.pc.addr); lee.keys("Enter")
        lee.wait_for("[Waiting for your party to respond]", timeout=20)

Command line (the other commands act on the lab named by $ZK_LAB):
    peerlab.py check                       exit 0, or 77 with the reason
    peerlab.py check-peers                 exit 0 when scripts/install-peers.sh
                                           has run; else 77 "no talk peers",
                                           or 1 when $ZK_REQUIRE_PEERS is 1
    peerlab.py run [--pc-daemon netkit|inetutils|none]      (default none)
                   [--unix-daemon netkit|inetutils|none]    (default netkit)
                   [--term HOST:USER]... (default unix:lee) [--timeout 600]
                   -- COMMAND...
        makes a lab, runs COMMAND in the host's namespace with ZK_LAB,
        ZK_LAB_PC_NS, ZK_LAB_UNIX_NS, ZK_LAB_PC_ADDR, ZK_LAB_UNIX_ADDR,
        ZK_LAB_PC_HOST, ZK_LAB_UNIX_HOST, ZK_LAB_PC_HOSTS, ZK_LAB_UNIX_HOSTS,
        ZK_LAB_DIR, ZK_PEERLAB and the ZK_*TALK* binary paths set, tears the
        lab down and exits with COMMAND's status (daemon logs and screens go
        to standard error when it fails)
    peerlab.py exec HOST [--user U] -- COMMAND...    run in HOST (pc|unix)
    peerlab.py daemon HOST netkit|inetutils [--port 518] [--bind 0.0.0.0]
    peerlab.py term HOST USER [--name NAME]          new terminal as USER
    peerlab.py type NAME TEXT                        type literal text
    peerlab.py keys NAME KEY...                      tmux keys: Enter C-c BSpace
    peerlab.py screen NAME                           print the pane's text
    peerlab.py wait NAME TEXT [--timeout 10] [--absent]
    peerlab.py idle NAME [--timeout 10]              wait until bash is in front
    peerlab.py mesg NAME y|n                         pty mode 620 or 600
    peerlab.py bound HOST PORT [--timeout 30]        wait until UDP PORT is bound
    peerlab.py env                                   shell exports of the lab
"""

import argparse
import ctypes
import fcntl
import grp
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import packet_tap  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
SELF = os.path.abspath(__file__)
LAUNCHER = os.path.join(HERE, "dgram_launcher.py")
TAP = os.path.join(HERE, "packet_tap.py")
RUN_ROOT = "/run/zk-peerlab"
NETNS_ETC = "/etc/netns"
SKIP = 77
NAME_PATTERN = re.compile(r"^zk(pc|ux)(\d+)-(\d+)$")

PC_HOSTNAME = "zpc"
UNIX_HOSTNAME = "zunix"


class Unavailable(Exception):
    """Network namespaces cannot be made here; the caller should skip."""


class LabError(Exception):
    """The lab could not be set up or a step inside it failed."""


class NoPeers(LabError):
    """scripts/install-peers.sh has not run (or its binaries are gone)."""


class WaitTimeout(LabError):
    """An awaited text did not appear (or go) in time; carries the screen."""

    def __init__(self, message, screen):
        super().__init__(message)
        self.screen = screen


# ---------------------------------------------------------------- helpers

def run(argv, check=True, timeout=20, **kwargs):
    """Runs a command with a bound on its time; returns the completed process."""
    try:
        done = subprocess.run(argv, capture_output=True, text=True, timeout=timeout, **kwargs)
    except subprocess.TimeoutExpired as error:
        raise LabError(f"{' '.join(argv)}: no end after {timeout} s") from error
    if check and done.returncode != 0:
        raise LabError(f"{' '.join(argv)}: {done.stderr.strip() or done.returncode}")
    return done


def ip_binary():
    """Finds the ip tool."""
    return shutil.which("ip") or "/usr/sbin/ip"


def pid_alive(pid):
    """Tells whether a process with that id exists."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def peer_binaries():
    """Reads where install-peers.sh put the real daemons and clients."""
    folder = os.environ.get("ZK_PEERS_DIR") or os.path.join(REPO, "build", "peers")
    path = os.path.join(folder, "peers.env")
    found = {}
    try:
        with open(path) as stream:
            for line in stream:
                key, sep, value = line.strip().partition("=")
                if sep and not key.startswith("#"):
                    found[key] = value
    except FileNotFoundError as error:
        raise NoPeers(f"no talk peers in {folder}: run scripts/install-peers.sh first") from error
    for key, value in found.items():
        if not os.access(value, os.X_OK):
            raise NoPeers(f"no talk peers: {key}={value} is missing; run scripts/install-peers.sh again")
    return found


def peers_required():
    """Tells whether the test command asked for the peers (ZK_REQUIRE_PEERS=1),
    so that their absence fails instead of skipping."""
    return os.environ.get("ZK_REQUIRE_PEERS", "") not in ("", "0")


def check_peers(prefix):
    """Gives None when the peers are there; else prints why and gives the exit
    status: 77 (skip), or 1 when the test command asked for the peers."""
    try:
        peer_binaries()
        return None
    except NoPeers as error:
        if peers_required():
            print(f"{prefix}: FAIL: {error} (ZK_REQUIRE_PEERS is set)", file=sys.stderr)
            return 1
        print(f"{prefix}: SKIP: {error}", file=sys.stderr)
        return SKIP


def check_namespaces():
    """Raises Unavailable with the reason when namespaces cannot be made."""
    if os.geteuid() != 0:
        raise Unavailable("needs root (CAP_SYS_ADMIN and CAP_NET_ADMIN) to make network namespaces")
    if not shutil.which("ip"):
        raise Unavailable("the ip tool (iproute2) is not installed")
    probe = f"zkprobe-{os.getpid()}"
    done = run([ip_binary(), "netns", "add", probe], check=False)
    if done.returncode != 0:
        raise Unavailable(f"ip netns add failed: {done.stderr.strip()}")
    run([ip_binary(), "netns", "del", probe], check=False)


def check_lab(prefix):
    """Gives None when the peers are there and namespaces can be made; else
    prints why and gives the exit status (as check_peers does; a skip when
    namespaces cannot be made)."""
    missing = check_peers(prefix)
    if missing is not None:
        return missing
    try:
        check_namespaces()
    except Unavailable as error:
        print(f"{prefix}: SKIP: cannot make network namespaces here: {error}")
        return SKIP
    return None


def stop_on_signal(number, _frame):
    """Turns SIGTERM (CTest's time-out) into an exception, so the lab is torn down."""
    raise KeyboardInterrupt(f"signal {number}")


def stop_on_signals():
    """A test's SIGTERM and SIGHUP end it through stop_on_signal."""
    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGHUP, stop_on_signal)


ACCOUNTS = os.path.join(RUN_ROOT, "accounts.json")


def update_accounts(change):
    """Applies change(registry) to the record of lab-made accounts, under a lock.

    The record maps a user name to whether a lab made the account and the pids
    of the labs that use it, so an account goes only when its last lab ends."""
    os.makedirs(RUN_ROOT, exist_ok=True)
    with open(ACCOUNTS + ".lock", "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            with open(ACCOUNTS) as stream:
                registry = json.load(stream)
        except (FileNotFoundError, ValueError):
            registry = {}
        result = change(registry)
        with open(ACCOUNTS + ".tmp", "w") as stream:
            json.dump(registry, stream, indent=1)
        os.rename(ACCOUNTS + ".tmp", ACCOUNTS)
        return result


def ensure_user(name, owner):
    """Makes a local account with a home and bash unless it exists, and notes
    that the lab of pid owner uses it."""
    def claim(registry):
        entry = registry.get(name)
        if entry is None:
            try:
                pwd.getpwnam(name)
                made = False
            except KeyError:
                done = run(["useradd", "-m", "-U", "-s", "/bin/bash", name], check=False)
                if done.returncode != 0 and "already exists" not in done.stderr:
                    raise LabError(f"useradd {name}: {done.stderr.strip()}")
                made = True
            entry = registry[name] = {"made": made, "labs": []}
        if owner not in entry["labs"]:
            entry["labs"].append(owner)
        return pwd.getpwnam(name)
    return update_accounts(claim)


def release_users(owner=None):
    """Forgets the labs of pid owner (and those of dead pids); removes every
    account a lab made that no live lab uses any more. Never raises."""
    def release(registry):
        for name in list(registry):
            entry = registry[name]
            entry["labs"] = [pid for pid in entry["labs"] if pid != owner and pid_alive(pid)]
            if entry["labs"]:
                continue
            if entry["made"]:
                done = run(["userdel", "-r", name], check=False)
                if done.returncode not in (0, 6, 12):
                    # 6: no such user; 12: the home could not be removed. Kept
                    # for the next run to try when something still runs as it.
                    continue
            del registry[name]
    try:
        update_accounts(release)
    except (OSError, LabError):
        pass


# ------------------------------------------------------------------ utmp

class ExitStatus(ctypes.Structure):
    _fields_ = [("e_termination", ctypes.c_short), ("e_exit", ctypes.c_short)]


class TimeVal32(ctypes.Structure):
    _fields_ = [("tv_sec", ctypes.c_int32), ("tv_usec", ctypes.c_int32)]


class UtmpRecord(ctypes.Structure):
    """glibc's struct utmp on 64-bit Linux (384 bytes)."""
    _fields_ = [
        ("ut_type", ctypes.c_short),
        ("ut_pid", ctypes.c_int),
        ("ut_line", ctypes.c_char * 32),
        ("ut_id", ctypes.c_char * 4),
        ("ut_user", ctypes.c_char * 32),
        ("ut_host", ctypes.c_char * 256),
        ("ut_exit", ExitStatus),
        ("ut_session", ctypes.c_int32),
        ("ut_tv", TimeVal32),
        ("ut_addr_v6", ctypes.c_int32 * 4),
        ("unused", ctypes.c_char * 20),
    ]


assert ctypes.sizeof(UtmpRecord) == 384
USER_PROCESS = 7
UTMP_PATH = "/var/run/utmp"
MS_BIND = 0x1000


def libc():
    """The C library, with the utmp functions typed."""
    lib = ctypes.CDLL(None, use_errno=True)
    lib.pututline.restype = ctypes.POINTER(UtmpRecord)
    lib.pututline.argtypes = [ctypes.POINTER(UtmpRecord)]
    lib.utmpname.argtypes = [ctypes.c_char_p]
    lib.mount.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_ulong,
                          ctypes.c_void_p]
    return lib


def make_utmp(path):
    """Creates an empty utmp file, root:utmp 0664, unless it exists."""
    if os.path.exists(path):
        return
    fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o664)
    os.close(fd)
    os.chown(path, 0, grp.getgrnam("utmp").gr_gid)
    os.chmod(path, 0o664)


def write_utmp(path, kind, user, line, pid):
    """Writes one utmp record for a pts line into a utmp file through glibc's pututline."""
    record = UtmpRecord()
    record.ut_type = kind
    record.ut_pid = pid
    record.ut_line = line.encode()
    record.ut_id = line.encode()[-4:]
    record.ut_user = user.encode() if kind == USER_PROCESS else b""
    now = time.time()
    record.ut_tv.tv_sec = int(now)
    record.ut_tv.tv_usec = int((now % 1) * 1e6)
    try:
        record.ut_session = os.getsid(pid)
    except OSError:
        record.ut_session = 0
    lib = libc()
    if lib.utmpname(path.encode()) != 0:
        raise LabError(f"utmpname {path}: {os.strerror(ctypes.get_errno())}")
    lib.setutent()
    result = lib.pututline(ctypes.byref(record))
    error = ctypes.get_errno()
    lib.endutent()
    lib.utmpname(UTMP_PATH.encode())
    if not result:
        raise LabError(f"pututline for {line}: {os.strerror(error)}")


def mount_utmp(path):
    """In a private mount namespace: shows the lab's utmp file as the system's."""
    make_utmp(UTMP_PATH)
    lib = libc()
    if lib.mount(path.encode(), UTMP_PATH.encode(), None, MS_BIND, None) != 0:
        raise OSError(ctypes.get_errno(), f"bind-mount {path} on {UTMP_PATH}")


# ---------------------------------------------------------------- terminal

class Terminal:
    """A tmux pane run as a local user inside one host of the lab."""

    def __init__(self, name, socket_path, user, tty, pid, host):
        self.name = name
        self.socket_path = socket_path
        self.user = user
        self.tty = tty
        self.pid = pid
        self.host = host

    def to_state(self):
        """Gives the terminal's record for the state file."""
        return {"name": self.name, "socket": self.socket_path, "user": self.user,
                "tty": self.tty, "pid": self.pid, "host": self.host}

    @staticmethod
    def from_state(record):
        """Rebuilds a terminal from its state-file record."""
        return Terminal(record["name"], record["socket"], record["user"], record["tty"],
                        record["pid"], record["host"])

    def tmux(self, *args, check=True):
        """Runs a tmux command against this terminal's server."""
        return run(["tmux", "-S", self.socket_path, *args], check=check, timeout=10)

    def type(self, text):
        """Types text literally, as if on the keyboard."""
        if text.endswith(";"):
            # tmux takes an argument's last ";" as a command separator.
            text = text[:-1] + "\\;"
        self.tmux("send-keys", "-t", "main", "-l", "--", text)

    def keys(self, *keys):
        """Presses tmux-named keys (Enter, C-c, BSpace, Escape ...)."""
        self.tmux("send-keys", "-t", "main", *keys)

    def screen(self):
        """Gives the visible text of the pane, trailing blanks removed."""
        text = self.tmux("capture-pane", "-p", "-t", "main").stdout
        return "\n".join(line.rstrip() for line in text.rstrip("\n").split("\n"))

    def wait_for(self, text, timeout=10.0, absent=False):
        """Waits, bounded, until text is on the screen (or gone); gives the screen."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if (text in screen) != absent:
                return screen
            if time.monotonic() > deadline:
                state = "still there" if absent else "not seen"
                raise WaitTimeout(f"{self.name}: {text!r} {state} after {timeout} s", screen)
            time.sleep(0.1)

    def foreground(self):
        """Gives the name of the program in the pane's foreground."""
        return self.tmux("display-message", "-p", "-t", "main", "#{pane_current_command}").stdout.strip()

    def wait_idle(self, timeout=10.0):
        """Waits, bounded, until the pane's shell is in the foreground again."""
        deadline = time.monotonic() + timeout
        while self.foreground() != "bash":
            if time.monotonic() > deadline:
                raise WaitTimeout(f"{self.name}: {self.foreground()} still runs after {timeout} s",
                                  self.screen())
            time.sleep(0.1)

    def set_mesg(self, allow):
        """Lets daemons write to the pty (mesg y, mode 620) or not (mesg n, 600)."""
        os.chmod(self.tty, 0o620 if allow else 0o600)

    def close(self):
        """Ends the tmux server."""
        self.tmux("kill-server", check=False)


# --------------------------------------------------------------------- tap

class Tap:
    """What packet_tap.py recorded inside one host."""

    def __init__(self, path):
        self.path = path

    def records(self):
        """Every datagram and TCP segment so far."""
        return packet_tap.read_records(self.path)

    def controls(self):
        """The talk control requests and answers so far, decoded."""
        found = []
        for record in self.records():
            decoded = packet_tap.decode_control(record)
            if decoded:
                found.append(decoded)
        return found

    def wait_for(self, what, test, timeout=10.0):
        """Waits, bounded, until test(controls) is true; gives the controls."""
        deadline = time.monotonic() + timeout
        while True:
            controls = self.controls()
            if test(controls):
                return controls
            if time.monotonic() > deadline:
                lines = "\n".join(describe_control(c) for c in controls[-20:])
                raise LabError(f"the tap did not see {what} within {timeout} s; last:\n{lines}")
            time.sleep(0.05)


class Loss:
    """A datagram loss armed by Lab.lose_next."""

    def __init__(self, base, device):
        self.base = base
        self.device = device

    def dropped(self):
        """How many datagrams were lost so far."""
        shown = run(self.base + ["-s", "-j", "qdisc", "show", "dev", self.device])
        for qdisc in json.loads(shown.stdout or "[]"):
            if qdisc.get("handle") == "2:":
                return qdisc.get("drops", 0)
        return 0

    def wait(self, timeout=10.0):
        """Waits, bounded, until the datagram was lost; then lets the rest pass."""
        deadline = time.monotonic() + timeout
        while not self.dropped():
            if time.monotonic() > deadline:
                raise LabError(f"no datagram was lost on {self.device} within {timeout} s")
            time.sleep(0.02)
        run(self.base + ["filter", "del", "dev", self.device, "parent", "1:", "prio", "1"])


def describe_control(control):
    """One line for a decoded control datagram, for failure reports."""
    text = (f"{control['src']}:{control['sport']} -> {control['dst']}:{control['dport']} "
            f"{control['variant']} {control['kind']} {control['type_name']} id {control['id_num']}")
    if control["kind"] == "answer":
        text += f" answer {control['answer']}"
    return text


# --------------------------------------------------------------------- lab

class Host:
    """One side of the lab: its namespace, host name and address."""

    def __init__(self, role, ns, hostname, addr, utmp):
        self.role = role
        self.ns = ns
        self.hostname = hostname
        self.addr = addr
        self.utmp = utmp

    def to_state(self):
        """Gives the host's record for the state file."""
        return {"ns": self.ns, "hostname": self.hostname, "addr": self.addr, "utmp": self.utmp}

    def command(self, argv, user=None, clean_env=False):
        """Gives the argv that runs argv inside this host as user (or root)."""
        enter = [sys.executable, SELF, "_enter", "--hostname", self.hostname, "--utmp", self.utmp]
        if user:
            enter += ["--user", user]
        if clean_env:
            enter.append("--clean-env")
        return [ip_binary(), "netns", "exec", self.ns, *enter, "--", *argv]


class Lab:
    """Two namespaces joined by a veth pair, with daemons and terminals.

    unix_hostname renames the second host (a second PC, say "zpc2"), and
    low_ports names the hosts where any user may bind ports below 1024 (a
    Zandrik run as a plain user answers on 517 and 518 there)."""

    def __init__(self, state_path=None, unix_hostname=UNIX_HOSTNAME, low_ports=("pc",)):
        self.unix_hostname = unix_hostname
        self.low_ports = tuple(low_ports)
        self.state_path = state_path
        self.state = {}
        self.lock_fd = None
        self.pc = None
        self.unix = None
        self.run_dir = None
        self.utmp = None
        self.outer_links = []
        self.children = []
        if state_path:
            self.load()

    # -- state

    def load(self):
        """Reads the state file of a running lab."""
        with open(self.state_path) as stream:
            self.state = json.load(stream)
        self.run_dir = self.state["dir"]
        self.utmp = self.state["pc"]["utmp"]
        self.pc = Host("pc", **self.state["pc"])
        self.unix = Host("unix", **self.state["unix"])

    def update_state(self, change):
        """Applies change(state) to the state file under a lock."""
        with open(self.state_path + ".lock", "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if os.path.exists(self.state_path):
                with open(self.state_path) as stream:
                    self.state = json.load(stream)
            change(self.state)
            with open(self.state_path + ".tmp", "w") as stream:
                json.dump(self.state, stream, indent=1)
            os.rename(self.state_path + ".tmp", self.state_path)

    def host(self, which):
        """Finds a host by role or host name."""
        for host in (self.pc, self.unix):
            if which in (host.role, host.hostname, host.ns):
                return host
        raise LabError(f"no host {which!r} (use pc or unix)")

    # -- set-up

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *_):
        self.close()

    def start(self):
        """Makes the namespaces, the veth pair and the hosts files."""
        check_namespaces()
        sweep_stale()
        os.makedirs(RUN_ROOT, exist_ok=True)
        number = self.allocate_subnet()
        run_id = f"{number}-{os.getpid()}"
        self.run_dir = os.path.join(RUN_ROOT, run_id)
        os.makedirs(self.run_dir, exist_ok=True)
        os.chmod(self.run_dir, 0o755)
        self.state_path = os.path.join(self.run_dir, "state.json")
        prefix = f"10.77.{number}"
        self.utmp = os.path.join(self.run_dir, "utmp")
        make_utmp(self.utmp)
        self.pc = Host("pc", f"zkpc{run_id}", PC_HOSTNAME, f"{prefix}.1", self.utmp)
        self.unix = Host("unix", f"zkux{run_id}", self.unix_hostname, f"{prefix}.2", self.utmp)
        self.update_state(lambda s: s.update({
            "dir": self.run_dir, "owner": os.getpid(),
            "pc": self.pc.to_state(), "unix": self.unix.to_state(),
            "terminals": {}, "daemons": []}))
        try:
            self.make_network(prefix)
            self.copy_peers()
        except BaseException:
            self.close()
            raise

    def copy_peers(self):
        """Copies the peers' binaries into the lab's folder (mode 0755), where
        nobody and the lab's users can run them: the checkout they were
        unpacked in may lie under a folder only its owner can enter."""
        folder = os.path.join(self.run_dir, "peers")
        os.makedirs(folder, exist_ok=True)
        os.chmod(folder, 0o755)
        copies = {}
        for key, path in peer_binaries().items():
            copy = os.path.join(folder, os.path.basename(path))
            shutil.copy2(path, copy)
            os.chmod(copy, 0o755)
            copies[key] = copy
        self.update_state(lambda s: s.update({"peers": copies}))

    def peers(self):
        """Gives the lab's copies of the peers' binaries, by their peers.env keys."""
        peers = self.state.get("peers")
        if not peers:
            raise NoPeers("no talk peers in this lab")
        return dict(peers)

    def owner(self):
        """Gives the pid of the process that made the lab."""
        return self.state.get("owner", os.getpid())

    def ensure_user(self, name):
        """Makes (or finds) a local account for this lab; gives its passwd entry."""
        return ensure_user(name, self.owner())

    def allocate_subnet(self):
        """Locks the first 10.77.N.0/24 that no lab holds and the host does not use."""
        used = run([ip_binary(), "-4", "-o", "addr"], check=False).stdout
        used += run([ip_binary(), "-4", "route"], check=False).stdout
        for number in range(255):
            if re.search(rf"\b10\.77\.{number}\.", used):
                continue
            fd = os.open(os.path.join(RUN_ROOT, f"subnet-{number}.lock"), os.O_RDWR | os.O_CREAT, 0o644)
            try:
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                os.close(fd)
                continue
            self.lock_fd = fd
            return number
        raise LabError("no free 10.77.N.0/24 for a lab")

    def make_network(self, prefix):
        """Creates both namespaces, joins them and writes their hosts files."""
        ip = ip_binary()
        tag = os.path.basename(self.run_dir)
        outer = {"pc": f"zkp{tag}", "unix": f"zku{tag}"}
        self.outer_links = list(outer.values())
        for host in (self.pc, self.unix):
            run([ip, "netns", "add", host.ns])
        run([ip, "link", "add", outer["pc"], "type", "veth", "peer", "name", outer["unix"]])
        for host in (self.pc, self.unix):
            link = outer[host.role]
            run([ip, "link", "set", link, "netns", host.ns])
            run([ip, "-n", host.ns, "link", "set", link, "name", "lab0"])
            run([ip, "-n", host.ns, "addr", "add", f"{host.addr}/24", "dev", "lab0"])
            run([ip, "-n", host.ns, "link", "set", "lab0", "up"])
            run([ip, "-n", host.ns, "link", "set", "lo", "up"])
            if host.role in self.low_ports:
                # A desktop program runs as its user: let it bind 517 and 518 here.
                run([ip, "netns", "exec", host.ns, "sysctl", "-q", "-w",
                     "net.ipv4.ip_unprivileged_port_start=0"])
            folder = os.path.join(NETNS_ETC, host.ns)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "hosts"), "w") as stream:
                stream.write("# Names of the talk peer lab; no DNS inside.\n"
                             "127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n"
                             f"{self.pc.addr}\t{self.pc.hostname}\n"
                             f"{self.unix.addr}\t{self.unix.hostname}\n")
            with open(os.path.join(folder, "resolv.conf"), "w") as stream:
                stream.write("# Nothing answers here: look-ups not in hosts fail at once.\n"
                             "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n")

    # -- daemons and terminals

    def start_daemon(self, which, kind="netkit", port=518, bind="0.0.0.0", wait=True):
        """Starts a real talk daemon under the launcher inside a host; gives its launcher pid."""
        host = self.host(which)
        binaries = self.peers()
        daemon = binaries["ZK_NETKIT_TALKD" if kind == "netkit" else "ZK_INETUTILS_TALKD"]
        log = os.path.join(self.run_dir, f"daemon-{host.role}-{port}.log")
        ready = os.path.join(self.run_dir, f"daemon-{host.role}-{port}.ready")
        if os.path.exists(ready):
            os.unlink(ready)
        argv = host.command([sys.executable, LAUNCHER, "--bind", bind, "--port", str(port),
                             "--log", log, "--ready-file", ready, "--", daemon])
        child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
        self.children.append(child)
        if wait:
            deadline = time.monotonic() + 5
            while not os.path.exists(ready):
                if child.poll() is not None or time.monotonic() > deadline:
                    raise LabError(f"{kind} daemon on {host.hostname}:{port} did not start: "
                                   + read_tail(log))
                time.sleep(0.02)
        self.update_state(lambda s: s["daemons"].append(
            {"host": host.role, "kind": kind, "port": port, "pid": child.pid, "log": log}))
        return child.pid

    def start_tap(self, which, name=None):
        """Starts recording the UDP and TCP traffic inside a host (packet_tap.py)."""
        host = self.host(which)
        name = name or host.role
        out = os.path.join(self.run_dir, f"tap-{name}.jsonl")
        ready = out + ".ready"
        argv = host.command([sys.executable, TAP, "--out", out, "--ready-file", ready])
        child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
        self.children.append(child)
        deadline = time.monotonic() + 5
        while not os.path.exists(ready):
            if child.poll() is not None or time.monotonic() > deadline:
                raise LabError(f"the packet tap in {host.hostname} did not start")
            time.sleep(0.02)
        return Tap(out)

    def lose_next(self, which, device, request_type, port=518):
        """Loses the next new-talk request of request_type that leaves a host
        through device to port, as a datagram lost on the way would be (the
        sender's retransmission gets through). Gives a Loss to wait on."""
        host = self.host(which)
        tc = shutil.which("tc") or "/usr/sbin/tc"
        base = [ip_binary(), "netns", "exec", host.ns, tc]
        # An htb class whose queue holds nothing drops what the filter sends
        # it; everything else passes unshaped.
        run(base + ["qdisc", "replace", "dev", device, "root", "handle", "1:", "htb"])
        run(base + ["class", "add", "dev", device, "parent", "1:", "classid", "1:2", "htb",
                    "rate", "100mbit"])
        run(base + ["qdisc", "add", "dev", device, "parent", "1:2", "handle", "2:", "pfifo",
                    "limit", "0"])
        # The request's version and type are the first two bytes after the
        # 20-byte IP and 8-byte UDP headers.
        run(base + ["filter", "add", "dev", device, "parent", "1:", "protocol", "ip", "prio", "1",
                    "u32", "match", "ip", "protocol", "17", "0xff", "match", "ip", "dport",
                    str(port), "0xffff", "match", "u8", "1", "0xff", "at", "28",
                    "match", "u8", str(request_type), "0xff", "at", "29", "flowid", "1:2"])
        return Loss(base, device)

    def open_terminal(self, which, user, name=None, width=100, height=30):
        """Opens a tmux terminal as user inside a host, ringable by its daemon."""
        host = self.host(which)
        name = name or user
        if name in self.state.get("terminals", {}):
            raise LabError(f"a terminal named {name} exists already")
        account = self.ensure_user(user)
        folder = os.path.join(self.run_dir, f"term-{name}")
        os.makedirs(folder, exist_ok=True)
        os.chown(folder, account.pw_uid, account.pw_gid)
        os.chmod(folder, 0o700)
        socket_path = os.path.join(folder, "tmux.sock")
        run(host.command(["tmux", "-S", socket_path, "-f", "/dev/null", "new-session", "-d",
                          "-s", "main", "-x", str(width), "-y", str(height),
                          "bash --noprofile --norc -i"], user=user, clean_env=True))
        terminal = Terminal(name, socket_path, user, "", 0, host.role)
        tty, pid = terminal.tmux("display-message", "-p", "-t", "main",
                                 "#{pane_tty} #{pane_pid}").stdout.split()
        terminal.tty, terminal.pid = tty, int(pid)
        try:
            # This machine's devpts makes ptys 0600: a daemon (nobody:tty) could not ring.
            os.chown(tty, account.pw_uid, grp.getgrnam("tty").gr_gid)
            os.chmod(tty, 0o620)
            write_utmp(self.utmp, USER_PROCESS, user, tty[len("/dev/"):], terminal.pid)
        finally:
            self.update_state(lambda s: s["terminals"].update({name: terminal.to_state()}))
        terminal.tmux("set-option", "-t", "main", "remain-on-exit", "on", check=False)
        return terminal

    def wait_bound(self, which, port, timeout=30.0):
        """Waits, bounded, until something inside a host has bound a UDP port."""
        host = self.host(which)
        deadline = time.monotonic() + timeout
        while True:
            listing = run([ip_binary(), "netns", "exec", host.ns, "ss", "-Huln", f"sport = :{port}"],
                          check=False).stdout
            if listing.strip():
                return
            if time.monotonic() > deadline:
                raise LabError(f"nothing bound UDP {port} on {host.hostname} within {timeout} s")
            time.sleep(0.1)

    def terminal(self, name):
        """Finds a terminal of this lab by name."""
        if self.state_path and os.path.exists(self.state_path):
            self.update_state(lambda s: None)
        record = self.state.get("terminals", {}).get(name)
        if not record:
            raise LabError(f"no terminal named {name!r}")
        return Terminal.from_state(record)

    def environment(self):
        """Gives the variables that describe this lab to a command."""
        values = {
            "ZK_LAB": self.state_path, "ZK_LAB_DIR": self.run_dir, "ZK_PEERLAB": SELF,
            "ZK_LAB_PC_NS": self.pc.ns, "ZK_LAB_UNIX_NS": self.unix.ns,
            "ZK_LAB_PC_ADDR": self.pc.addr, "ZK_LAB_UNIX_ADDR": self.unix.addr,
            "ZK_LAB_PC_HOST": self.pc.hostname, "ZK_LAB_UNIX_HOST": self.unix.hostname,
            "ZK_LAB_PC_HOSTS": os.path.join(NETNS_ETC, self.pc.ns, "hosts"),
            "ZK_LAB_UNIX_HOSTS": os.path.join(NETNS_ETC, self.unix.ns, "hosts"),
        }
        values.update(self.state.get("peers", {}))
        return values

    def report(self, stream):
        """Writes every daemon log and terminal screen, for a failed run."""
        if self.state_path and os.path.exists(self.state_path):
            self.update_state(lambda s: None)
        for daemon in self.state.get("daemons", []):
            stream.write(f"--- {daemon['kind']} daemon on {daemon['host']}:{daemon['port']}\n")
            stream.write(read_tail(daemon["log"]) + "\n")
        for name in self.state.get("terminals", {}):
            stream.write(f"--- screen of {name}\n")
            try:
                stream.write(self.terminal(name).screen() + "\n")
            except LabError as error:
                stream.write(f"(unreadable: {error})\n")

    # -- tear-down

    def close(self):
        """Tears everything down; never raises, safe to call twice."""
        if self.state_path and os.path.exists(self.state_path):
            try:
                self.update_state(lambda s: None)
            except (OSError, ValueError):
                pass
        for record in self.state.get("terminals", {}).values():
            try:
                Terminal.from_state(record).close()
            except (LabError, OSError):
                pass
        if self.pc and self.unix:
            remove_namespaces([self.pc.ns, self.unix.ns])
        for link in self.outer_links:
            # Only there when set-up failed before moving it into its namespace.
            run([ip_binary(), "link", "del", link], check=False)
        self.outer_links = []
        for child in self.children:
            try:
                child.wait(timeout=2)
            except subprocess.TimeoutExpired:
                child.kill()
        self.children = []
        if self.state.get("owner"):
            # Nothing runs as the lab's users now: their accounts can go.
            release_users(self.state["owner"])
        if self.run_dir:
            shutil.rmtree(self.run_dir, ignore_errors=True)
        if self.lock_fd is not None:
            os.close(self.lock_fd)
            self.lock_fd = None
        self.state = {}


def read_tail(path, lines=40):
    """Gives the last lines of a log file, or a note that there is none."""
    try:
        with open(path, errors="replace") as stream:
            return "".join(stream.readlines()[-lines:]).rstrip()
    except OSError:
        return "(no log)"


def kill_namespace_processes(ns):
    """Ends every process inside a namespace: SIGTERM, then SIGKILL."""
    ip = ip_binary()
    for number, grace in ((signal.SIGTERM, 3.0), (signal.SIGKILL, 2.0)):
        pids = [int(p) for p in run([ip, "netns", "pids", ns], check=False).stdout.split()]
        if not pids:
            return
        for pid in pids:
            try:
                os.kill(pid, number)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            if not run([ip, "netns", "pids", ns], check=False).stdout.split():
                return
            time.sleep(0.05)


def remove_namespaces(names):
    """Kills what runs in the namespaces, deletes them and their /etc/netns folders."""
    for ns in names:
        kill_namespace_processes(ns)
        run([ip_binary(), "netns", "del", ns], check=False)
        shutil.rmtree(os.path.join(NETNS_ETC, ns), ignore_errors=True)


def sweep_stale():
    """Removes namespaces and folders left by labs whose owner process is dead."""
    names = run([ip_binary(), "netns", "list"], check=False).stdout.split("\n")
    stale = []
    for line in names:
        match = NAME_PATTERN.match(line.split(" ")[0]) if line else None
        if match and not pid_alive(int(match.group(3))):
            stale.append(match.group(0))
    if stale:
        remove_namespaces(stale)
    if os.path.isdir(RUN_ROOT):
        for entry in os.listdir(RUN_ROOT):
            match = re.match(r"^(\d+)-(\d+)$", entry)
            if match and not pid_alive(int(match.group(2))):
                folder = os.path.join(RUN_ROOT, entry)
                state = os.path.join(folder, "state.json")
                if os.path.exists(state):
                    try:
                        Lab(state).close()
                    except (OSError, ValueError, KeyError):
                        pass
                shutil.rmtree(folder, ignore_errors=True)
    release_users()


# ------------------------------------------------------------ command line

def enter(args):
    """Inside a namespace: own UTS name, then the user's identity, then exec."""
    libc_ = ctypes.CDLL(None, use_errno=True)
    if libc_.unshare(0x04000000) != 0:
        raise OSError(ctypes.get_errno(), "unshare(CLONE_NEWUTS)")
    raw = args.hostname.encode()
    if libc_.sethostname(raw, len(raw)) != 0:
        raise OSError(ctypes.get_errno(), "sethostname")
    if args.utmp:
        mount_utmp(args.utmp)
    env = dict(os.environ)
    if args.clean_env:
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8", "TERM": "xterm-256color"}
    if args.user:
        account = pwd.getpwnam(args.user)
        os.initgroups(account.pw_name, account.pw_gid)
        os.setgid(account.pw_gid)
        os.setuid(account.pw_uid)
        env.update({"HOME": account.pw_dir, "USER": account.pw_name, "LOGNAME": account.pw_name,
                    "SHELL": account.pw_shell or "/bin/sh"})
        try:
            os.chdir(account.pw_dir)
        except OSError:
            os.chdir("/")
    command = args.command
    os.execvpe(command[0], command, env)


def command_run(args):
    """Makes a lab, runs the command in it, tears the lab down."""
    command = args.command
    if not command:
        print("peerlab: run needs a command after --", file=sys.stderr)
        return 2
    lab = Lab()
    stop = {"signal": None}

    def handle_signal(number, _frame):
        stop["signal"] = number
        raise KeyboardInterrupt()

    signal.signal(signal.SIGTERM, handle_signal)
    signal.signal(signal.SIGINT, handle_signal)
    signal.signal(signal.SIGHUP, handle_signal)
    child = None
    missing = check_peers("peerlab")
    if missing is not None:
        return missing
    try:
        try:
            lab.start()
        except Unavailable as error:
            print(f"peerlab: SKIP: cannot make network namespaces here: {error}", file=sys.stderr)
            return SKIP
        for host, kind in (("unix", args.unix_daemon), ("pc", args.pc_daemon)):
            if kind != "none":
                lab.start_daemon(host, kind)
        for term_name in args.term or ["unix:lee"]:
            host, _, user = term_name.partition(":")
            lab.open_terminal(host, user)
        env = dict(os.environ) | lab.environment()
        child = subprocess.Popen(command, env=env, start_new_session=True)
        try:
            status = child.wait(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            print(f"peerlab: {command[0]} did not end within {args.timeout} s", file=sys.stderr)
            status = 1
        if status != 0:
            lab.report(sys.stderr)
        return status
    except LabError as error:
        print(f"peerlab: {error}", file=sys.stderr)
        lab.report(sys.stderr)
        return 1
    except KeyboardInterrupt:
        print(f"peerlab: stopped by signal {stop['signal']}", file=sys.stderr)
        return 1
    finally:
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        if child and child.poll() is None:
            stop_group(child)
        lab.close()


def stop_group(child):
    """Ends a command's process group: SIGTERM, then SIGKILL after 3 s."""
    for number, grace in ((signal.SIGTERM, 3), (signal.SIGKILL, 2)):
        try:
            os.killpg(child.pid, number)
        except ProcessLookupError:
            return
        try:
            child.wait(timeout=grace)
            return
        except subprocess.TimeoutExpired:
            pass


def current_lab():
    """Opens the lab named by $ZK_LAB."""
    path = os.environ.get("ZK_LAB")
    if not path or not os.path.exists(path):
        raise LabError("no lab: run this under `peerlab.py run` (ZK_LAB is not set)")
    return Lab(path)


def parse_arguments(argv):
    """Reads the command line; a command to run follows the first "--"."""
    command = []
    if "--" in argv:
        split = argv.index("--")
        argv, command = argv[:split], argv[split + 1:]
    parser = argparse.ArgumentParser(prog="peerlab.py", description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="action", required=True)
    sub.add_parser("check")
    sub.add_parser("check-peers")
    p = sub.add_parser("run")
    p.add_argument("--pc-daemon", choices=["netkit", "inetutils", "none"], default="none")
    p.add_argument("--unix-daemon", choices=["netkit", "inetutils", "none"], default="netkit")
    p.add_argument("--term", action="append", metavar="HOST:USER")
    p.add_argument("--timeout", type=float, default=600)
    p = sub.add_parser("_enter")
    p.add_argument("--hostname", required=True)
    p.add_argument("--user")
    p.add_argument("--clean-env", action="store_true")
    p.add_argument("--utmp")
    p = sub.add_parser("exec")
    p.add_argument("host")
    p.add_argument("--user")
    p = sub.add_parser("daemon")
    p.add_argument("host")
    p.add_argument("kind", choices=["netkit", "inetutils"])
    p.add_argument("--port", type=int, default=518)
    p.add_argument("--bind", default="0.0.0.0")
    p = sub.add_parser("term")
    p.add_argument("host")
    p.add_argument("user")
    p.add_argument("--name")
    p = sub.add_parser("type")
    p.add_argument("name")
    p.add_argument("text")
    p = sub.add_parser("keys")
    p.add_argument("name")
    p.add_argument("keys", nargs="+")
    p = sub.add_parser("screen")
    p.add_argument("name")
    p = sub.add_parser("wait")
    p.add_argument("name")
    p.add_argument("text")
    p.add_argument("--timeout", type=float, default=10)
    p.add_argument("--absent", action="store_true")
    p = sub.add_parser("bound")
    p.add_argument("host")
    p.add_argument("port", type=int)
    p.add_argument("--timeout", type=float, default=30)
    p = sub.add_parser("mesg")
    p.add_argument("name")
    p.add_argument("allow", choices=["y", "n"])
    p = sub.add_parser("idle")
    p.add_argument("name")
    p.add_argument("--timeout", type=float, default=10)
    sub.add_parser("env")
    args = parser.parse_args(argv)
    args.command = command
    return args


def main(argv):
    """Runs one command of the command line."""
    args = parse_arguments(argv)
    try:
        if args.action == "check":
            check_namespaces()
            return 0
        if args.action == "check-peers":
            missing = check_peers("peerlab")
            return 0 if missing is None else missing
        if args.action == "run":
            return command_run(args)
        if args.action == "_enter":
            enter(args)
        lab = current_lab()
        if args.action == "exec":
            if not args.command:
                raise LabError("exec needs a command after --")
            argv = lab.host(args.host).command(args.command, user=args.user)
            os.execvp(argv[0], argv)
        if args.action == "daemon":
            print(lab.start_daemon(args.host, args.kind, port=args.port, bind=args.bind))
        elif args.action == "term":
            print(lab.open_terminal(args.host, args.user, name=args.name).name)
        elif args.action == "type":
            lab.terminal(args.name).type(args.text)
        elif args.action == "keys":
            lab.terminal(args.name).keys(*args.keys)
        elif args.action == "screen":
            print(lab.terminal(args.name).screen())
        elif args.action == "wait":
            lab.terminal(args.name).wait_for(args.text, timeout=args.timeout, absent=args.absent)
        elif args.action == "bound":
            lab.wait_bound(args.host, args.port, timeout=args.timeout)
        elif args.action == "mesg":
            lab.terminal(args.name).set_mesg(args.allow == "y")
        elif args.action == "idle":
            lab.terminal(args.name).wait_idle(timeout=args.timeout)
        elif args.action == "env":
            for key, value in lab.environment().items():
                print(f"export {key}='{value}'")
        return 0
    except Unavailable as error:
        print(f"peerlab: SKIP: cannot make network namespaces here: {error}", file=sys.stderr)
        return SKIP
    except WaitTimeout as error:
        print(f"peerlab: timed out: {error}; screen:\n{error.screen}", file=sys.stderr)
        return 1
    except LabError as error:
        print(f"peerlab: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

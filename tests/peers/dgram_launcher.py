#!/usr/bin/env python3
"""Runs a Unix talk daemon the way inetd runs a "dgram wait" service.

The talk daemons (netkit in.ntalkd, inetutils talkd) expect the bound UDP
socket on file descriptor 0, to run as nobody:tty, and a fresh process
whenever a datagram arrives while none runs: they exit 120 s after their last
request, and netkit's crashes on the first request after an invitation has
expired. This launcher binds the port itself, and each time the socket is
readable with no daemon running it forks, puts the socket on fds 0, 1 and 2
as inetd does (netkit's daemon sends its answers on fd 1), drops to the user and group, execs the daemon and waits for
it. It never reads the socket itself.

    dgram_launcher.py [--bind 0.0.0.0] [--port 518] [--user nobody]
                      [--group tty] [--hostname NAME] [--log FILE]
                      [--ready-file FILE] -- DAEMON [ARG...]

--hostname gives the launcher (and so the daemon) its own UTS namespace with
that host name: the ring banner names it. --ready-file is written with the
launcher's pid once the port is bound, so callers wait for it instead of
sleeping. Each daemon start and exit is logged with a time stamp ("start",
"exit status N" or "exit signal N"). SIGTERM or SIGINT ends the running
daemon and then the launcher. Must start as root (binds a low port, changes
user). Exit status: 0 after a signal, 1 when the daemon cannot be executed
or the port cannot be bound.
"""

import argparse
import ctypes
import grp
import os
import pwd
import select
import signal
import socket
import sys
import time

CLONE_NEWUTS = 0x04000000
EXEC_FAILED = 127
MAX_STARTS_PER_SECOND = 20


class Stop(Exception):
    """Raised from the signal handler to leave whatever wait is running."""


def log(stream, text):
    """Writes one time-stamped line to the log."""
    stamp = time.strftime("%H:%M:%S", time.localtime())
    stream.write(f"{stamp}.{int(time.time() * 1000) % 1000:03d} launcher[{os.getpid()}]: {text}\n")
    stream.flush()


def set_hostname(name):
    """Moves this process into a new UTS namespace named `name`."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWUTS) != 0:
        raise OSError(ctypes.get_errno(), "unshare(CLONE_NEWUTS)")
    raw = name.encode()
    if libc.sethostname(raw, len(raw)) != 0:
        raise OSError(ctypes.get_errno(), "sethostname")


def run_child(sock, log_fd, uid, gid, argv):
    """In the forked child: sets up fds and identity, then execs the daemon."""
    try:
        # Like inetd: the socket on 0, 1 and 2 (netkit's daemon answers on 1).
        os.dup2(log_fd, 255, inheritable=False)
        for fd in (0, 1, 2):
            os.dup2(sock.fileno(), fd, inheritable=True)
        log_fd = 255
        os.closerange(3, 255)
        os.closerange(256, 65536)
        os.setgroups([gid])
        os.setgid(gid)
        os.setuid(uid)
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGCHLD):
            signal.signal(number, signal.SIG_DFL)
        os.execv(argv[0], argv)
    except BaseException as error:  # noqa: BLE001 - the child must never return
        try:
            os.write(log_fd, f"launcher: cannot run {argv[0]}: {error}\n".encode())
        finally:
            os._exit(EXEC_FAILED)


def describe_status(status):
    """Turns a wait status into the log's wording."""
    if os.WIFSIGNALED(status):
        return f"exit signal {os.WTERMSIG(status)}"
    return f"exit status {os.WEXITSTATUS(status)}"


def stop_child(pid, stream):
    """Ends a running daemon: SIGTERM, then SIGKILL after a second."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + 1.0
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            log(stream, f"daemon {pid} {describe_status(status)} (stopped)")
            return
        time.sleep(0.02)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    log(stream, f"daemon {pid} killed")


def parse_arguments():
    """Reads the command line."""
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bind", default="0.0.0.0", help="IPv4 address to bind")
    parser.add_argument("--port", type=int, default=518)
    parser.add_argument("--user", default="nobody")
    parser.add_argument("--group", default="tty")
    parser.add_argument("--hostname", help="own UTS namespace with this host name")
    parser.add_argument("--log", help="log file (default: standard error)")
    parser.add_argument("--ready-file", help="written with the pid once bound")
    parser.add_argument("daemon", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if args.daemon and args.daemon[0] == "--":
        args.daemon = args.daemon[1:]
    if not args.daemon:
        parser.error("no daemon given")
    return args


def main():
    """Binds the port and runs the daemon on demand until told to stop."""
    args = parse_arguments()
    stream = open(args.log, "a", buffering=1) if args.log else sys.stderr
    uid = pwd.getpwnam(args.user).pw_uid
    gid = grp.getgrnam(args.group).gr_gid
    daemon = os.path.abspath(args.daemon[0])
    if not os.access(daemon, os.X_OK):
        log(stream, f"cannot run {daemon}: not an executable file")
        return 1
    argv = [daemon] + args.daemon[1:]

    def handle_stop(_number, _frame):
        raise Stop()

    signal.signal(signal.SIGTERM, handle_stop)
    signal.signal(signal.SIGINT, handle_stop)

    try:
        if args.hostname:
            set_hostname(args.hostname)
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind((args.bind, args.port))
    except OSError as error:
        log(stream, f"cannot bind {args.bind}:{args.port}: {error}")
        return 1
    if args.ready_file:
        with open(args.ready_file + ".tmp", "w") as ready:
            ready.write(f"{os.getpid()}\n")
        os.rename(args.ready_file + ".tmp", args.ready_file)
    log(stream, f"listening on {args.bind}:{args.port} for {' '.join(argv)}")

    child = 0
    starts = []
    try:
        while True:
            # Wait, without reading, until a datagram waits for a daemon.
            select.select([sock], [], [])
            now = time.monotonic()
            starts = [t for t in starts if now - t < 1.0]
            if len(starts) >= MAX_STARTS_PER_SECOND:
                time.sleep(1.0 - (now - starts[0]))
            starts.append(time.monotonic())
            child = os.fork()
            if child == 0:
                run_child(sock, stream.fileno(), uid, gid, argv)
            log(stream, f"daemon {child} start")
            _, status = os.waitpid(child, 0)
            log(stream, f"daemon {child} {describe_status(status)}")
            child = 0
            if os.WIFEXITED(status) and os.WEXITSTATUS(status) == EXEC_FAILED:
                return 1
    except Stop:
        if child:
            stop_child(child, stream)
        log(stream, "stopped")
        return 0


if __name__ == "__main__":
    sys.exit(main())

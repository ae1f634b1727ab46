#!/usr/bin/env python3
"""The whole program under a headless Wayland compositor: it starts on Qt's
wayland platform, a call to itself rings, Talk connects both windows, text
typed in one arrives in the other, and the program ends cleanly (status 0,
no message box).

Runs weston's headless back end (root only) and the program inside a
network namespace of its own, so its daemon has the talk ports there.
Exits 77 (skipped) where weston, the Wayland plugin or root is missing.

    test_wayland_smoke.py DRIVER
"""
import os
import selectors
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SOCKET = "wayland-zk-smoke"


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIP)


class Program:
    """The driver: one command per line, answers ending in "ok" or "error: ..."."""

    def __init__(self, argv, env, errors):
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=errors, env=env, start_new_session=True)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.process.stdout, selectors.EVENT_READ)
        self.buffer = b""

    def ask(self, command, timeout=10.0):
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        deadline = time.monotonic() + timeout
        lines = []
        while True:
            while b"\n" not in self.buffer:
                left = deadline - time.monotonic()
                if left <= 0 or not self.selector.select(timeout=left):
                    raise AssertionError(f"no answer to {command!r} in time")
                chunk = os.read(self.process.stdout.fileno(), 4096)
                if not chunk:
                    raise AssertionError(f"{command!r}: the program ended (status {self.process.wait(5)})")
                self.buffer += chunk
            line, _, self.buffer = self.buffer.partition(b"\n")
            line = line.decode("utf-8", "replace")
            if line == "ok":
                return lines
            if line.startswith("error: "):
                raise AssertionError(f"{command!r}: {line}")
            lines.append(line)

    def wait_for(self, command, expected, timeout=20.0):
        deadline = time.monotonic() + timeout
        while True:
            answer = self.ask(command)
            if expected(answer):
                return answer
            if time.monotonic() > deadline:
                raise AssertionError(f"{command!r} still gives {answer}")
            time.sleep(0.1)


def start_weston(run_dir, log):
    weston = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--idle-time=0",
         "--width=1280", "--height=1024"],
        env=dict(os.environ, XDG_RUNTIME_DIR=run_dir), stdout=log, stderr=log,
        start_new_session=True)
    deadline = time.monotonic() + 15
    while not os.path.exists(os.path.join(run_dir, SOCKET)):
        if weston.poll() is not None or time.monotonic() > deadline:
            weston.kill()
            return None
        time.sleep(0.05)
    return weston


def main():
    driver = sys.argv[1]
    if os.geteuid() != 0:
        skip("needs root (weston's headless back end and a network namespace)")
    if not shutil.which("weston"):
        skip("weston is not installed (scripts/install-deps.sh)")
    if not shutil.which("unshare"):
        skip("unshare is not installed")
    if subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode != 0:
        skip("no network namespace can be made here")
    with tempfile.TemporaryDirectory(prefix="zk-wayland-") as temp:
        run_dir = os.path.join(temp, "run")
        os.mkdir(run_dir, 0o700)
        with open(os.path.join(temp, "weston.log"), "w") as log:
            weston = start_weston(run_dir, log)
        if weston is None:
            with open(os.path.join(temp, "weston.log")) as f:
                skip("weston's headless back end did not start: " + f.read()[-400:])
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        # An absolute socket path: the driver keeps a runtime folder of its own.
        env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=os.path.join(run_dir, SOCKET),
                   XDG_RUNTIME_DIR=run_dir,
                   # The headless back end has no seat, and Qt's Wayland
                   # text input then fails on the first key; a desktop
                   # always has one. Keys go through the compose input
                   # method instead.
                   QT_IM_MODULE="compose",
                   # Under AddressSanitizer: Qt's Wayland plugin and the EGL
                   # driver it loads leave allocations at exit that are not
                   # the program's; the offscreen tests check the program's own.
                   ASAN_OPTIONS=":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                       "detect_leaks=0"])),
                   XDG_CONFIG_HOME=os.path.join(temp, "config"),
                   XDG_STATE_HOME=os.path.join(temp, "state"))
        folder = os.path.join(temp, "program")
        os.mkdir(folder)
        # Its own network (loopback only) and host name, which /etc/hosts knows.
        argv = ["unshare", "-n", "-u", "sh", "-c",
                'ip link set lo up && hostname localhost && exec "$@"', "sh",
                driver, "--dir", folder, "--user", "kim", "--loglevel", "7"]
        errors_path = os.path.join(temp, "program.err")
        program = None
        try:
            with open(errors_path, "w") as errors:
                program = Program(argv, env, errors)
            platform = program.ask("platform")
            if platform == ["platform offscreen"] or not platform:
                raise AssertionError(f"not on Wayland: {platform}")
            if platform != ["platform wayland"]:
                skip(f"Qt's Wayland plugin is missing (qt6-wayland): {platform}")
            program.wait_for("ready", lambda a: a == ["ready yes"], timeout=30)
            assert program.ask("call kim@localhost") == ["window 1"]
            program.wait_for("popups", lambda a: len(a) == 1 and a[0].startswith("popup "))
            program.ask("press Talk")
            for window in ("1", "2"):
                program.wait_for(f"connected {window}", lambda a: "connected yes" in a)
            program.ask("type 1 hello")
            program.wait_for("his 2", lambda a: a == ["text hello"])
            boxes = program.ask("boxes")
            assert boxes == [], f"message boxes: {boxes}"
            program.ask("quit")
            status = program.process.wait(timeout=20)
            assert status == 0, f"the program ended with status {status}"
            print("wayland smoke: started, rang itself, connected, ended cleanly")
            return 0
        except (AssertionError, subprocess.TimeoutExpired) as failure:
            with open(errors_path, errors="replace") as f:
                print(f"FAIL: {failure}\n--- program's standard error ---\n{f.read()[-3000:]}")
            return 1
        finally:
            if program and program.process.poll() is None:
                program.process.kill()
                program.process.wait()
            weston.terminate()
            try:
                weston.wait(timeout=10)
            except subprocess.TimeoutExpired:
                weston.kill()
                weston.wait()


if __name__ == "__main__":
    sys.exit(main())

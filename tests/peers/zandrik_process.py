#!/usr/bin/env python3
"""A whole Zandrik (zandrik_driver) inside one host of a peer lab.

The driver reads one command per line and answers with lines ending in "ok"
or "error: <why>" (see zandrik_driver.cpp); Driver speaks that, with every
wait bounded, and turns an error answer into Failure.
"""

import os
import selectors
import shutil
import subprocess
import time

import peerlab


def copy_driver(lab, binary):
    """Copies the driver into the lab, where its users can run it."""
    copy = os.path.join(lab.run_dir, "zandrik_driver")
    if not os.path.exists(copy):
        shutil.copy2(binary, copy)
        os.chmod(copy, 0o755)
    return copy


class Failure(Exception):
    """A case did not see what it expected."""


def unescape(text):
    """Reads a text the driver put on one line (\\\\, \\n, \\xHH)."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            following = text[i + 1]
            if following == "n":
                out.append("\n")
                i += 2
                continue
            if following == "x" and i + 3 < len(text):
                out.append(chr(int(text[i + 2:i + 4], 16)))
                i += 4
                continue
            out.append(following)
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def escape(text):
    """Puts a text for the driver's "type" on one line (the reverse of unescape)."""
    out = []
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == "\n":
            out.append("\\n")
        elif ord(c) < 0x20 or c == " ":
            out.append(f"\\x{ord(c):02x}")
        else:
            out.append(c)
    return "".join(out)


class Driver:
    """A zandrik_driver process inside one host, spoken to line by line."""

    def __init__(self, lab, binary, folder, user, host="pc", settings=(), options=(), env=None):
        self.lab = lab
        self.host = host
        self.user = user
        self.folder = folder
        self.log_path = os.path.join(folder, "zandrik.log")
        self.errors_path = os.path.join(folder, "driver.err")
        os.makedirs(folder, exist_ok=True)
        account = lab.ensure_user(user)
        os.chown(folder, account.pw_uid, account.pw_gid)
        argv = [binary, "--dir", folder, "--user", user, "--loglevel", "7", *options]
        for setting in settings:
            argv += ["--set", setting]
        self.errors = open(self.errors_path, "w")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen") | dict(env or {})
        env.pop("XDG_RUNTIME_DIR", None)
        self.process = subprocess.Popen(
            lab.host(host).command(argv, user=user), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=self.errors, env=env, start_new_session=True)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.process.stdout, selectors.EVENT_READ)
        self.buffer = b""

    def read_line(self, deadline):
        """Gives the next line of the driver's output, waiting until deadline."""
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not self.selector.select(timeout=left):
                raise Failure("the driver did not answer in time")
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                raise Failure(f"the driver ended (status {self.process.wait(timeout=5)})")
            self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b"\n")
        return line.decode("utf-8", "replace")

    def ask(self, command, timeout=10.0):
        """Sends one command; gives its answer lines (without the final "ok")."""
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        deadline = time.monotonic() + timeout
        lines = []
        while True:
            line = self.read_line(deadline)
            if line == "ok":
                return lines
            if line.startswith("error: "):
                raise Failure(f"driver, {command!r}: {line}")
            lines.append(line)

    def popups(self):
        """Gives the caller texts of the visible ring pop-ups."""
        return [line[len("popup "):] for line in self.ask("popups") if line.startswith("popup ")]

    def wait_ready(self, lab, timeout=30.0, port=518):
        """Waits until the daemon serves on its port inside its host."""
        lab.wait_bound(self.host, port, timeout=timeout)
        deadline = time.monotonic() + timeout
        while self.ask("ready") != ["ready yes"]:
            if time.monotonic() > deadline:
                raise Failure("the program did not become ready")
            time.sleep(0.1)

    def wait_popups(self, expected, timeout=15.0):
        """Waits until the visible pop-ups are exactly the expected caller texts."""
        deadline = time.monotonic() + timeout
        while True:
            found = self.popups()
            if found == expected:
                return
            if time.monotonic() > deadline:
                raise Failure(f"pop-ups {found} instead of {expected} after {timeout} s")
            time.sleep(0.1)

    def log(self):
        """Gives the program's log so far."""
        try:
            with open(self.log_path, errors="replace") as stream:
                return stream.read()
        except OSError:
            return ""

    def close(self):
        """Quits the program (kills it when it does not end); gives its exit
        status (None when it had to be killed). Never raises."""
        status = self.process.poll()
        if status is None:
            try:
                self.process.stdin.write(b"quit\n")
                self.process.stdin.close()
                status = self.process.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                peerlab.stop_group(self.process)
        self.selector.close()
        self.process.stdout.close()
        self.errors.close()
        return status

    def report(self):
        """Prints the program's log and standard error, for a failed case."""
        print(f"--- Zandrik log ({self.log_path})")
        print(peerlab.read_tail(self.log_path, lines=60))
        print("--- driver's standard error")
        print(peerlab.read_tail(self.errors_path, lines=30))

    # -- talk windows

    def value(self, command, prefix, timeout=10.0):
        """Asks a command that answers one line "<prefix> <text>"; gives the text."""
        for line in self.ask(command, timeout=timeout):
            if line.startswith(prefix + " ") or line == prefix:
                return unescape(line[len(prefix) + 1:])
        raise Failure(f"driver, {command!r}: no {prefix!r} line")

    def call(self, target, from_name=None):
        """Opens a calling window for user@host; gives its window number."""
        command = f"call {target}" + (f" {from_name}" if from_name else "")
        return int(self.value(command, "window"))

    def windows(self):
        """Gives {number: remote party} of the open talk windows."""
        found = {}
        for line in self.ask("windows"):
            if line.startswith("window "):
                _, number, party = line.split(" ", 2)
                found[int(number)] = unescape(party)
        return found

    def status(self, window):
        """The window's status text."""
        return self.value(f"status {window}", "status")

    def wrap(self, window):
        """The text of the window's auto-wrap pane."""
        return self.value(f"wrap {window}", "wrap")

    def connected(self, window):
        """Whether the window's conversation runs."""
        return self.flags(window)["connected"]

    def flags(self, window):
        """The window's connected, indicator, inviting and retry flags."""
        found = {}
        for line in self.ask(f"connected {window}"):
            name, _, value = line.partition(" ")
            found[name] = value == "yes"
        return found

    def mine(self, window):
        """The text of myedit."""
        return self.value(f"mine {window}", "text")

    def his(self, window):
        """The text of hisedit."""
        return self.value(f"his {window}", "text")

    def type(self, window, text):
        """Types text into myedit, one real key event per character."""
        self.ask(f"type {window} {escape(text)}")

    def key(self, window, name):
        """Presses Backspace, Ctrl+W, Ctrl+U or Enter in myedit."""
        self.ask(f"key {window} {name}")

    def paste(self, window, text):
        """Puts text on the clipboard and runs the window's Paste."""
        self.ask(f"paste {window} {escape(text)}")

    def boxes(self):
        """Every message box so far, as "caption: text"."""
        return [unescape(line[len("box "):]) for line in self.ask("boxes") if line.startswith("box ")]

    def advance(self, seconds):
        """Moves the program's virtual clock on (driver started with --virtual-clock)."""
        self.ask(f"advance {seconds}", timeout=30.0)

    def wait_window(self, timeout=15.0, count=1):
        """Waits until at least count talk windows are open; gives the newest number."""
        deadline = time.monotonic() + timeout
        while True:
            found = self.windows()
            if len(found) >= count:
                return max(found)
            if time.monotonic() > deadline:
                raise Failure(f"{len(found)} talk windows instead of {count} after {timeout} s")
            time.sleep(0.1)

    def wait_until(self, what, test, timeout=15.0):
        """Waits, bounded, until test() gives a true value; gives it."""
        deadline = time.monotonic() + timeout
        while True:
            result = test()
            if result:
                return result
            if time.monotonic() > deadline:
                raise Failure(f"{what} not seen after {timeout} s")
            time.sleep(0.1)

    def wait_status(self, window, text, timeout=15.0):
        """Waits until the window's status text is text."""
        seen = []

        def test():
            seen[:] = [self.status(window)]
            return seen[0] == text
        try:
            self.wait_until(f"status {text!r}", test, timeout)
        except Failure as error:
            raise Failure(f"{error} (status {seen[0] if seen else None!r})") from error

    def wait_his(self, window, text, timeout=10.0):
        """Waits until hisedit's text is exactly text."""
        seen = []

        def test():
            seen[:] = [self.his(window)]
            return seen[0] == text
        try:
            self.wait_until(f"hisedit {text!r}", test, timeout)
        except Failure as error:
            raise Failure(f"{error} (hisedit {seen[0] if seen else None!r})") from error

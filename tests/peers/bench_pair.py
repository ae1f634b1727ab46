#!/usr/bin/env python3
"""The user-path benchmark's Zandrik-to-Zandrik mode (bench_user.py --pair).

Two whole Zandriks (zandrik_driver on the xcb platform), kim on the PC and
ann on the second host, each with its own key in its own config folder,
draw on one Xvfb; the lab's veth pair joins the hosts. Each run starts both
anew with encrypted conversations on or off (the runs alternate, so a busy
moment of the machine falls on both modes alike), kim calls ann, ann
answers on the pop-up, and then:

- the set-up: on the PC's packet tap, the conversation's TCP segments from
  the first to the last before anything is typed: their one-way flights
  (each change of direction starts one; one that begins sooner after the
  one before than the link's round trip was sent at the same time,
  not in answer) and how long that took;
- keys into kim's window through XTest, each timed until ann's window shows
  it (the watcher sees its pixels change);
- a 1 MiB burst from ann (pasted 10 000 bytes at a time, the most a paste
  takes, ending in a marker line) until kim's window shows all of it;
- idle: the voluntary context switches of both programs (every thread)
  over 10 s with the conversation open and nobody typing, as wake-ups a
  second.

Medians over the runs of each mode; exits 77 when it cannot run here.

    bench_user.py --pair --driver build/tests/peers/zandrik_driver [--runs 5] [--keys 30]
                  [--display-base 170]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench_user  # noqa: E402
import peerlab  # noqa: E402
from zandrik_process import Driver, copy_driver  # noqa: E402

KIM, ANN, ANN_HOST = "kim", "ann", "zpc2"
PASTE_BYTES = 10000
IDLE_SECONDS = 10


def progress(text):
    print(f"bench_pair: {text}", file=sys.stderr, flush=True)


def wakeups(pid):
    """Voluntary context switches of every thread of pid so far."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as stream:
                for line in stream:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def flights(records, first, second):
    """The one-way flights of the TCP data between two addresses (each as
    its sender, the bytes it carried and when it began, ms from the first
    segment), and the time from the first segment to the last (ms)."""
    segments = [r for r in records if r["proto"] == "tcp" and {r["src"], r["dst"]} == {first, second}]
    found = []
    for record in segments:
        if not found or found[-1][0] != record["src"]:
            found.append((record["src"], b"", (record["t"] - segments[0]["t"]) * 1000))
        found[-1] = (record["src"], found[-1][1] + bytes.fromhex(record["data"]), found[-1][2])
    took = (segments[-1]["t"] - segments[0]["t"]) * 1000 if segments else 0.0
    return found, took


def answering_flights(found, rtt_ms):
    """How many of the flights answer the one before: a flight that begins
    sooner after the previous one than the link's round trip cannot (both
    sides sent at once)."""
    count = 0
    for i, (_src, _data, at) in enumerate(found):
        if i == 0 or at - found[i - 1][2] >= rtt_ms:
            count += 1
    return count


# Connects to a closed port across the link: the refusal comes back from the
# other host's kernel after one round trip, with no program in between.
RTT_PROBE = """
import socket, sys, time
best = None
for _ in range(50):
    probe = socket.socket()
    start = time.monotonic()
    try:
        probe.connect((sys.argv[1], 9))
    except ConnectionRefusedError:
        took = time.monotonic() - start
        best = took if best is None else min(best, took)
    probe.close()
print(best * 1000)
"""


def link_rtt(lab):
    """The lab link's shortest round trip, ms."""
    done = peerlab.run(lab.pc.command([sys.executable, "-c", RTT_PROBE, lab.unix.addr]),
                       check=False)
    try:
        return float(done.stdout.strip())
    except ValueError:
        raise peerlab.LabError(f"no round trip across the lab: {done.stderr}") from None


def describe_flight(data):
    """A flight's TLS records by content type and length, or its bytes when
    it is no TLS."""
    parts, at = [], 0
    while at + 5 <= len(data) and data[at] in (20, 21, 22, 23) and data[at + 1] == 3:
        length = int.from_bytes(data[at + 3:at + 5], "big")
        parts.append(f"{ {20: 'ccs', 21: 'alert', 22: 'hs', 23: 'data'}[data[at]] }:{length}")
        at += 5 + length
    if at < len(data):
        parts.append(data[at:at + 8].hex(" "))
    return " ".join(parts)


def burst_chunks():
    """1 MiB of conversation text in pastes of at most PASTE_BYTES, each
    ending at a line's end."""
    text = bench_user.MIB_TEXT.decode()
    chunks, at = [], 0
    while at < len(text):
        end = text.rfind("\n", at, at + PASTE_BYTES) + 1
        if end <= at:
            end = min(len(text), at + PASTE_BYTES)
        chunks.append(text[at:end])
        at = end
    return chunks


class PairBench:
    def __init__(self, lab, args):
        self.lab, self.args = lab, args
        self.runs = {"encrypted": [], "clear": []}
        self.drivers = []

    def start_display(self):
        base = self.args.display_base
        self.display, self.auth, self.xvfb, self.watcher, self.xkeys = bench_user.open_display(
            self.lab, list(range(base, base + 10)), ("root", KIM, ANN),
            2 * bench_user.WIDTH, bench_user.HEIGHT, self.args.quiet_ms, self.args.poll_ms)

    def start_zandrik(self, user, host, private):
        folder = os.path.join(self.lab.run_dir, f"zandrik-{user}")
        settings = [f"private-conversations={'yes' if private else 'no'}", "auto_wrap_col=0",
                    f"default_font={bench_user.FONT_FAMILY}/{bench_user.FONT_POINTS}",
                    "desktop-notifications=no", "announce=Dialog_Only"]
        env = {"QT_QPA_PLATFORM": "xcb", "DISPLAY": self.display, "XAUTHORITY": self.auth[user],
               "XDG_CONFIG_HOME": os.path.join(folder, "config")}
        driver = Driver(self.lab, copy_driver(self.lab, self.args.driver), folder, user=user,
                        host=host, settings=settings, env=env, options=["--loglevel", "0"])
        self.drivers.append(driver)
        driver.wait_ready(self.lab)
        return driver

    def stop_zandriks(self):
        for driver in self.drivers:
            driver.close()
        self.drivers.clear()

    def window_xid(self, driver, number, x):
        """The talk window's X window, placed at x."""
        xid = int(driver.value(f"focus {number}", "xid"))
        if xid not in self.watcher.windows():
            raise peerlab.LabError(f"{driver.user}'s window {number} ({xid}) is not on screen")
        self.watcher.ask(f"place {xid} {x} 0 {bench_user.WIDTH} {bench_user.HEIGHT}")
        return xid

    def one_run(self, mode, run):
        lab = self.lab
        private = mode == "encrypted"
        ann = self.start_zandrik(ANN, "unix", private)
        kim = self.start_zandrik(KIM, "pc", private)
        start = len(self.tap.records())
        window = kim.call(f"{ANN}@{ANN_HOST}")
        ann.wait_popups([f"{KIM}@{lab.pc.hostname}"], timeout=20)
        ann.ask("press Talk")
        answer = ann.wait_window()
        for driver, number in ((kim, window), (ann, answer)):
            driver.wait_until("connected", lambda d=driver, n=number: d.flags(n)["connected"],
                              timeout=20)
        time.sleep(0.5)
        said = kim.value(f"privacy {window}", "privacy")
        if private != said.startswith("Encrypted"):
            raise peerlab.LabError(f"a {mode} run's window says {said!r}")
        found, took = flights(self.tap.records()[start:], lab.pc.addr, lab.unix.addr)
        names = {lab.pc.addr: KIM, lab.unix.addr: ANN}
        shape = "; ".join(f"{names[src]} at {at:.2f} ms: {describe_flight(data)}"
                          for src, data, at in found)
        kim_xid = self.window_xid(kim, window, 0)
        ann_xid = self.window_xid(ann, answer, bench_user.WIDTH)

        # Idle first, with no window focused (no cursor blinks).
        self.watcher.ask("focus none")
        self.xkeys.pointer(2 * bench_user.WIDTH - 1, bench_user.HEIGHT - 1)
        time.sleep(1)
        before = [wakeups(d.process.pid) for d in (kim, ann)]
        time.sleep(IDLE_SECONDS)
        after = [wakeups(d.process.pid) for d in (kim, ann)]
        idle = [(a - b) / IDLE_SECONDS for a, b in zip(after, before)]

        # Keys into kim's window, each until ann's window shows it.
        self.watcher.ask(f"focus {kim_xid}")
        self.xkeys.pointer(bench_user.WIDTH // 2, bench_user.HEIGHT // 4)
        time.sleep(0.3)
        keys = []
        for i in range(self.args.keys):
            self.watcher.ask(f"watch {ann_xid}")
            pressed = time.monotonic()
            self.xkeys.press("abcdefghijklmnopqrstuvwxyz"[i % 26])
            self.watcher.ask(f"quiet {self.args.key_quiet_ms} 5")
            changes = [float(line.split()[2]) for line in self.watcher.ask("log")
                       if line.startswith("change ")]
            shown = [at for at in changes if at >= pressed]
            if not shown:
                raise peerlab.LabError(f"key {i} never showed in ann's window")
            keys.append((shown[0] - pressed) * 1000)

        # A 1 MiB burst from ann until kim's window shows all of it.
        self.watcher.ask("focus none")
        self.watcher.ask(f"watch {kim_xid}")
        time.sleep(0.05)
        began = time.monotonic()
        for chunk in self.chunks:
            ann.paste(answer, chunk)
        ann.paste(answer, f"END {mode} {run}\n")
        times, _, _ = self.watcher.shown([kim_xid], began, 300)
        burst = times[kim_xid]
        if kim.his(window).count("\n") < bench_user.MIB_TEXT.count(b"\n") // 2:
            raise peerlab.LabError("kim's window does not hold the burst")
        self.stop_zandriks()
        return {"flights": answering_flights(found, self.rtt), "shape": shape, "setup_ms": took, "keys": keys, "burst": burst,
                "idle": idle}

    def run(self):
        self.start_display()
        self.tap = self.lab.start_tap("pc")
        self.rtt = link_rtt(self.lab)
        self.chunks = burst_chunks()
        for run in range(self.args.runs):
            for mode in ("encrypted", "clear") if run % 2 == 0 else ("clear", "encrypted"):
                progress(f"run {run + 1} of {self.args.runs}, {mode}")
                self.runs[mode].append(self.one_run(mode, run))

    def close(self):
        self.stop_zandriks()
        if hasattr(self, "watcher"):
            self.watcher.process.kill()
            self.watcher.process.wait()
        if hasattr(self, "xvfb"):
            peerlab.stop_group(self.xvfb)


def report(runs, args):
    def median(mode, pick):
        return statistics.median(pick(r) for r in runs[mode])

    print(f"Zandrik to Zandrik, encrypted against clear (medians of {args.runs} runs each, "
          f"interleaved; {args.keys} keys a run; a shared machine: figures are noisy)")
    print(f"{'':56}{'clear':>10}{'encrypted':>11}{'ratio':>8}")
    rows = [
        ("key to the peer's screen, median, ms", lambda r: statistics.median(r["keys"])),
        ("key to the peer's screen, 90th percentile, ms",
         lambda r: sorted(r["keys"])[int(len(r["keys"]) * 0.9)]),
        ("a 1 MiB burst until on screen, ms", lambda r: r["burst"] * 1000),
        ("set-up on the wire: flights that answer one", lambda r: r["flights"]),
        ("set-up on the wire: first to last segment, ms", lambda r: r["setup_ms"]),
        ("idle wake-ups a second, caller (kim)", lambda r: r["idle"][0]),
        ("idle wake-ups a second, callee (ann)", lambda r: r["idle"][1]),
    ]
    figures = {}
    for label, pick in rows:
        clear, encrypted = median("clear", pick), median("encrypted", pick)
        figures[label] = (clear, encrypted)
        ratio = f"{encrypted / clear:.2f}x" if clear else "-"
        print(f"{label:56}{clear:>10.2f}{encrypted:>11.2f}{ratio:>8}")
    print("bursts, ms: " + "; ".join(
        f"{mode} " + " ".join(f"{r['burst'] * 1000:.0f}" for r in runs[mode]) for mode in runs))
    print(f"the link's round trip (a refused connect): {args.rtt:.3f} ms; a flight begun sooner after the "
          "one before does not answer it")
    for mode in runs:
        for number, one in enumerate(runs[mode]):
            print(f"set-up flights, {mode} run {number + 1}: {one['shape']}")
    key = figures["key to the peer's screen, median, ms"]
    burst = figures["a 1 MiB burst until on screen, ms"]
    flight = figures["set-up on the wire: flights that answer one"]
    print("goals:")
    print(f"  key to the peer's screen, encrypted/clear: {key[1] / key[0]:.2f}x (within 1.1x)")
    print(f"  a 1 MiB burst, encrypted/clear: {burst[1] / burst[0]:.2f}x (within 1.1x)")
    print(f"  round trips the set-up adds: {(flight[1] - flight[0]) / 2:.1f} (at most 1)")
    print(f"  idle wake-ups a second, encrypted: "
          f"{figures['idle wake-ups a second, caller (kim)'][1]:.1f} and "
          f"{figures['idle wake-ups a second, callee (ann)'][1]:.1f} (goal 0)")


def main(argv):
    """Runs the mode; gives the exit status."""
    parser = argparse.ArgumentParser(prog="bench_user.py --pair",
                                     description=__doc__.split("\n\n")[0])
    parser.add_argument("--driver", required=True, help="zandrik_driver")
    parser.add_argument("--keys", type=int, default=30, help="keys a run")
    parser.add_argument("--runs", type=int, default=5, help="runs of each mode")
    parser.add_argument("--poll-ms", type=float, default=2)
    parser.add_argument("--quiet-ms", type=int, default=1000, help="rest that ends a burst")
    parser.add_argument("--key-quiet-ms", type=int, default=150, help="rest that ends a key")
    parser.add_argument("--display-base", type=int, default=170,
                        help="the first of ten X displays to try")
    args = parser.parse_args(argv)
    args.driver = os.path.abspath(args.driver)
    missing = peerlab.check_lab("bench_pair")
    if missing is not None:
        return missing
    for tool in ("Xvfb", "xauth", "cc"):
        if not shutil.which(tool):
            print(f"bench_pair: SKIP: {tool} is not installed", file=sys.stderr)
            return peerlab.SKIP
    peerlab.stop_on_signals()
    lab = peerlab.Lab(unix_hostname=ANN_HOST, low_ports=("pc", "unix"))
    bench = PairBench(lab, args)
    try:
        lab.start()
        bench.run()
        args.rtt = bench.rtt
        report(bench.runs, args)
        return 0
    except Exception as error:  # noqa: BLE001 (any failure ends the run with its logs)
        print(f"bench_pair: FAILED: {error!r}", file=sys.stderr)
        for driver in bench.drivers:
            driver.report()
        lab.report(sys.stderr)
        return 1
    finally:
        bench.close()
        lab.close()

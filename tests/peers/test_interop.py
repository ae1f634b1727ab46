#!/usr/bin/env python3
"""Zandrik's talk daemon against the real netkit talk client.

In a two-host peer lab (peerlab.py) the netkit `talk` client runs as lee on
the Unix host (zunix, with its own netkit talkd) and calls kim at the PC,
where zandrik_driver runs a whole Zandrik instance as kim on the real ports
517 and 518. The cases:

  caller_named     the pop-up names "lee@zunix" (the PC's hosts file knows
                   zunix), and Refuse reaches the client at its next
                   re-announcement as "Your party is refusing messages";
  caller_dotted    with zunix gone from the PC's hosts file the reverse
                   look-up fails and the pop-up names "lee@<address>";
  withdrawn        ^C in the client sends DELETE, which ends the ring and
                   closes the pop-up;
  disabled         with the answer mode Disabled the client is refused at
                   once and nothing rings.

The client re-announces every 30 s on its own clock, so the Refuse case
takes up to that long; every other wait is a few seconds, and every wait
is bounded.

    test_interop.py --driver PATH [--case NAME]...

Exit 0 when every case passed, 77 (skip) with the reason when network
namespaces cannot be made here, 1 on failure (with the driver's log, the
daemon logs and the screens on standard output).
"""

import argparse
import os
import signal
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlab  # noqa: E402
from zandrik_process import Driver, Failure, copy_driver  # noqa: E402

PC_USER = "kim"
UNIX_USER = "lee"
REFUSED = "Your party is refusing messages"
WAITING = "[Waiting for your party to respond]"
# The client re-announces 30 s after its first announcement; a little more
# for the re-announcement's round trip and the screen to show it.
REANNOUNCE_WAIT = 45


def step(text):
    """Tells what the test does next."""
    print(f"test_interop: {text}", flush=True)


def call_kim(lab, lee):
    """lee starts the real client calling kim at the PC."""
    lee.type(f"{lab.peers()['ZK_NETKIT_TALK']} {PC_USER}@{lab.pc.addr}")
    lee.keys("Enter")


def end_client(lee):
    """Ends the client with ^C (it sends its DELETEs) and clears the screen."""
    lee.keys("C-c")
    lee.wait_idle(timeout=10)
    lee.keys("C-l")
    lee.wait_for(REFUSED, timeout=5, absent=True)


def case_caller_named(lab, lee, driver):
    """The pop-up names lee@zunix; Refuse reaches the client at its re-announcement."""
    call_kim(lab, lee)
    lee.wait_for(WAITING, timeout=15)
    driver.wait_popups([f"{UNIX_USER}@{lab.unix.hostname}"])
    step(f"pop-up shows {UNIX_USER}@{lab.unix.hostname}; pressing Refuse")
    driver.ask("press Refuse")
    driver.wait_popups([], timeout=5)
    started = time.monotonic()
    lee.wait_for(REFUSED, timeout=REANNOUNCE_WAIT)
    step(f"the client reports the refusal after {time.monotonic() - started:.1f} s")
    expected = f"Talk from {UNIX_USER}@{lab.unix.hostname} refused."
    if expected not in driver.log():
        raise Failure(f"the log has no line {expected!r}")
    end_client(lee)


def case_caller_dotted(lab, lee, driver):
    """With no name for the caller's address the pop-up shows the dotted address."""
    call_kim(lab, lee)
    lee.wait_for(WAITING, timeout=15)
    driver.wait_popups([f"{UNIX_USER}@{lab.unix.addr}"])
    step(f"pop-up shows {UNIX_USER}@{lab.unix.addr}")
    expected = f"(Announce) DNS returns '{lab.unix.addr}' [{lab.unix.addr}]"
    if "DNS error" not in driver.log() or expected not in driver.log():
        raise Failure("the log does not show the failed reverse look-up")
    end_client(lee)
    driver.wait_popups([], timeout=10)


def case_withdrawn(lab, lee, driver):
    """The client's ^C sends DELETE: the ring ends and its pop-up goes."""
    call_kim(lab, lee)
    lee.wait_for(WAITING, timeout=15)
    driver.wait_popups([f"{UNIX_USER}@{lab.unix.hostname}"])
    step("pop-up open; ^C in the client")
    lee.keys("C-c")
    lee.wait_idle(timeout=10)
    driver.wait_popups([], timeout=10)
    if driver.ask("rings") != ["rings 0"]:
        raise Failure("a ring is left after the caller's DELETE")
    if "Talk from" in driver.log():
        raise Failure("a withdrawn ring wrote a \"Talk from\" line")
    step("the DELETE withdrew the ring and closed its pop-up")
    end_client(lee)


def case_disabled(lab, lee, driver):
    """With the answer mode Disabled the client is refused at once."""
    driver.ask("mode Disabled")
    started = time.monotonic()
    call_kim(lab, lee)
    lee.wait_for(REFUSED, timeout=10)
    step(f"refused after {time.monotonic() - started:.1f} s")
    if driver.popups():
        raise Failure("a pop-up opened while the answer mode is Disabled")
    if "Disabled - refusing." not in driver.log():
        raise Failure("the log has no \"Disabled - refusing.\" line")
    driver.ask("mode Enabled")
    end_client(lee)


# Each case with whether it needs the PC's hosts file without the Unix host.
CASES = [
    ("disabled", case_disabled, False),
    ("withdrawn", case_withdrawn, False),
    ("caller_named", case_caller_named, False),
    ("caller_dotted", case_caller_dotted, True),
]


def forget_unix_host(lab):
    """Removes the Unix host's line from the PC's hosts file (kept in place)."""
    path = os.path.join(peerlab.NETNS_ETC, lab.pc.ns, "hosts")
    with open(path) as stream:
        lines = stream.readlines()
    with open(path, "w") as stream:
        stream.writelines(line for line in lines if lab.unix.hostname not in line.split())


def run_cases(lab, binary, chosen):
    """Runs the chosen cases, one program instance per hosts-file state."""
    lee = lab.open_terminal("unix", UNIX_USER)
    # kim's program runs from the lab, so a build tree kim cannot enter still works.
    copy = copy_driver(lab, binary)
    failed = []
    driver = None
    for forget in (False, True):
        cases = [(name, case) for name, case, needs in CASES if needs == forget and name in chosen]
        if not cases:
            continue
        if forget:
            forget_unix_host(lab)
        folder = os.path.join(lab.run_dir, "zandrik-dotted" if forget else "zandrik")
        driver = Driver(lab, copy, folder, user=PC_USER)
        try:
            driver.wait_ready(lab)
            step(f"Zandrik serves on {lab.pc.hostname} ({lab.pc.addr}) as {PC_USER}")
            for name, case in cases:
                step(f"case {name}")
                try:
                    case(lab, lee, driver)
                    step(f"case {name}: PASS")
                except (Failure, peerlab.LabError) as error:
                    failed.append(name)
                    print(f"test_interop: case {name}: FAIL: {error}")
                    if isinstance(error, peerlab.WaitTimeout):
                        print(f"--- screen of {lee.name}\n{error.screen}")
                    driver.report()
                    lab.report(sys.stdout)
                    lee.keys("C-c")
                    time.sleep(0.5)
                    lee.keys("C-l")
        except (Failure, peerlab.LabError) as error:
            failed.append("start")
            print(f"test_interop: FAIL: {error}")
            driver.report()
        finally:
            status = driver.close()
            if status != 0:
                failed.append("quit")
                print(f"test_interop: FAIL: the program did not end cleanly (status {status})")
                driver.report()
    return failed


def main(argv):
    """Runs the cases in a fresh lab and gives the exit status."""
    peerlab.stop_on_signals()
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--driver", required=True)
    parser.add_argument("--case", action="append", choices=[name for name, _, _ in CASES])
    args = parser.parse_args(argv)
    unready = peerlab.check_lab("test_interop")
    if unready is not None:
        return unready
    chosen = args.case or [name for name, _, _ in CASES]
    started = time.monotonic()
    lab = peerlab.Lab()
    try:
        lab.start()
        lab.start_daemon("unix", "netkit")
        failed = run_cases(lab, os.path.abspath(args.driver), chosen)
    except peerlab.Unavailable as error:
        print(f"test_interop: SKIP: cannot make network namespaces here: {error}")
        return peerlab.SKIP
    except peerlab.LabError as error:
        print(f"test_interop: FAIL: {error}")
        lab.report(sys.stdout)
        return 1
    except KeyboardInterrupt as error:
        print(f"test_interop: FAIL: stopped ({error})")
        return 1
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        lab.close()
    took = time.monotonic() - started
    if failed:
        print(f"test_interop: FAIL ({', '.join(failed)}) after {took:.0f} s")
        return 1
    print(f"test_interop: PASS ({len(chosen)} cases in {took:.0f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Zandrik's talk sessions end to end against the real Unix talk peers and
against a second Zandrik.

Each case makes its own two-host peer lab (peerlab.py) and runs a whole
Zandrik (zandrik_driver) as kim on the PC (zpc); keys go into myedit as real
key events and the panes are read back through the driver. The cases:

  pc_calls_netkit     a calling window for lee@zunix rings lee's terminal
                      through netkit's talkd; lee answers with netkit's talk;
                      text, erase, kill, word-erase and UTF-8 both ways;
                      Zandrik's "Close connection" ends lee's side too
  pc_calls_inetutils  the same with inetutils' talkd and talk; lee's ^C ends
                      the conversation on Zandrik's side
  pc_calls_otalk      lee's host answers only on 517 (netkit's talkd, the one
                      real old-talk daemon): every request goes as old talk;
                      lee answers with netkit's talk (new talk), which finds
                      the invitation at Zandrik's daemon; the conversation.
                      netkit's odd answer to the old-talk IDENTIFY ends it
                      at once (Zandrik's clock stands still meanwhile)
  unix_calls_netkit   lee calls kim with netkit's talk: the pop-up, Talk, the
                      same conversation; lee's ^C ends it on Zandrik's side
  unix_calls_inetutils  the same with inetutils' talk and talkd; Zandrik's
                      "Close connection" ends lee's side
  auto_wrap           kim's remote auto-wrap at 20 columns, typed and pasted:
                      lee's netkit screen shows the words in order in lines
                      of at most 20 columns; myedit keeps them unwrapped
  stale_invitation    lee's client dies while it rings kim (its invitation
                      stays with lee's talkd); kim's Talk finds it, the
                      connect is refused, the invitation is deleted and kim
                      rings lee instead; lee answers
  call_back           lee rings kim; kim calls lee back instead of Talk: the
                      window finds lee's invitation and connects, the pop-up
                      goes; a burst of 1895 characters from lee arrives
                      whole; the program's end closes lee's side too
  quick_answer        kim's LEAVE_INVITE to Zandrik's own daemon is lost
                      once; lee answers the ring at once with netkit's talk
                      and finds kim's invitation (lee is rung only once it is
                      there): no ring back, no pop-up
  crossing_calls      kim and lee call each other at once (kim's LEAVE_INVITE
                      lost once, lee calling just after kim's LOOK_UP found
                      nothing): each finds no invitation, and lee's ANNOUNCE
                      makes kim's window look up lee's invitation (netkit's
                      client leaves it just after it rings) and connect, with
                      no pop-up and no ring answered
  refused             a call to pat, who has no terminal there, reads "Your
                      party is not logged on"; lee has done `mesg n`:
                      netkit's talkd answers the
                      ANNOUNCE PERMISSION_DENIED, the status line reads "Your
                      party is refusing messages", both invitations are
                      deleted and "Try again" is available; after `mesg y`
                      Try again rings lee; Close connection deletes both
                      invitations
  exit_ringing        kim's Exit while lee's terminal rings: both invitations
                      are deleted (at lee's talkd and at Zandrik's own
                      daemon), so when lee answers, Zandrik's daemon answers
                      the LOOK_UP NOT_HERE instead of handing out the
                      address of a window that has gone
  unanswered          on Zandrik's virtual clock: the ring is repeated 30, 60,
                      90, 120 and 150 s after the first LEAVE_INVITE answer
                      (not a second earlier), each ANNOUNCE with the id of
                      the last answer + 1, and at 180 s (not at 179) the box
                      "Timeout calling 'lee'.  No answer."
  zandrik_ntalk       a second Zandrik (ann on zpc2) rings; ann answers with
                      Talk on the pop-up; both auto-wrap panes read "Remote
                      Auto-Wrap: OFF (Zandrik detected)"; the conversation,
                      encrypted (each has its own key; TLS on the wire);
                      a line longer than kim's auto-wrap setting reaches ann
                      unwrapped
  zandrik_otalk       the same with ann's new-talk daemon moved off 518, so
                      only 517 answers the scan: every request goes as old
                      talk (76 bytes) to 517
  zandrik_private     kim's and ann's Zandriks, each with a key of its own,
                      talk encrypted: both windows say so with the same code,
                      ann's title says the caller's key is new; what each
                      types (erase, kill, word-erase, UTF-8) arrives, and the
                      captured stream is TLS records only, holding none of
                      it; a second call finds the pin ("key seen before",
                      "key matches"); with ann's encrypted conversations
                      turned off the third call is clear, kim is warned and
                      the capture holds the typed text

    test_session.py --driver PATH [--case NAME]...

Exit 0 when every case passed, 77 (skip) with the reason when network
namespaces cannot be made here or the peers are not installed (a failure
instead with ZK_REQUIRE_PEERS=1), 1 on failure (with logs, screens and the
recorded traffic on standard output). Every wait is bounded.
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
SECOND_USER = "ann"
SECOND_HOST = "zpc2"
ZANDRIK_DETECTED = "Remote Auto-Wrap: OFF (Zandrik detected)"
REFUSED = "Your party is refusing messages"
WAITING = "Waiting for your party to respond..."
RINGING_AGAIN = "Ringing your party again..."
CONNECTED = "Connected!!"
CLOSED = "Connection closed..."
NETKIT_PEER_CLOSED = "[Connection closed. ^C to exit]"
LEAVE_INVITE, LOOK_UP, DELETE, ANNOUNCE, IDENTIFY = 0, 1, 2, 3, 69
SUCCESS, NOT_HERE = 0, 1

# What the conversation check types on one side, as steps (text or key), and
# what the other side must then show. Erase, kill and word-erase each take
# back something the other side must never keep.
CONVERSATION = [
    (["erase: abx", "Backspace", "c", "Enter"], "erase: abc", "abx"),
    (["killed-xyz", "Ctrl+U", "kill: ok", "Enter"], "kill: ok", "killed-xyz"),
    (["word: one twoq", "Ctrl+W", "three", "Enter"], "word: one three", "twoq"),
    (["utf-8: café über"], "utf-8: café über", None),
]
CONVERSATION_TEXT = "erase: abc\nkill: ok\nword: one three\nutf-8: café über"
KEYS = {"Backspace", "Ctrl+U", "Ctrl+W", "Enter"}
# A line for the remote auto-wrap (column 20) and a pasted block after it.
WRAP_COLUMNS = 20
SENTENCE = "the quick brown fox jumps over the lazy dog"
PASTED = "pasted text arrives wrapped too\nand a second line\n"


def step(text):
    """Tells what the test does next."""
    print(f"test_session: {text}", flush=True)


# ------------------------------------------------------------ the two ends

class TerminalEnd:
    """A Unix user at a real talk client in a tmux pane."""

    TMUX_KEYS = {"Backspace": "BSpace", "Ctrl+U": "C-u", "Ctrl+W": "C-w", "Enter": "Enter"}

    def __init__(self, terminal, tap=None, host_addr=None, displays_utf8=True):
        self.terminal = terminal
        self.name = f"{terminal.user}'s terminal"
        # inetutils' client shows each byte above 0x7F as a control
        # sequence: what it got is then read off the wire (the tap) instead.
        self.displays_utf8 = displays_utf8
        self.tap = tap
        self.host_addr = host_addr

    def send(self, item):
        """Types a text or presses a named key."""
        if item in KEYS:
            self.terminal.keys(self.TMUX_KEYS[item])
        else:
            self.terminal.type(item)

    def shows(self, text, gone=None, whole=None):
        """Waits until the screen shows text (and no longer shows gone)."""
        if not self.displays_utf8 and not text.isascii():
            wanted = text.encode()
            deadline = time.monotonic() + 10
            while wanted not in self.received():
                if time.monotonic() > deadline:
                    raise Failure(f"{wanted!r} never went over the wire to {self.name}")
                time.sleep(0.1)
            return
        screen = self.terminal.wait_for(text, timeout=10)
        if gone and gone in screen:
            self.terminal.wait_for(gone, timeout=5, absent=True)

    def received(self):
        """The conversation bytes that went to this terminal's host so far."""
        return b"".join(bytes.fromhex(r["data"]) for r in self.tap.records()
                        if r["proto"] == "tcp" and r["dst"] == self.host_addr)


class WindowEnd:
    """Zandrik's talk window N in a driver."""

    def __init__(self, driver, window):
        self.driver = driver
        self.window = window
        self.name = f"{driver.user}'s talk window {window}"

    def send(self, item):
        """Types a text or presses a named key, as key events into myedit."""
        if item in KEYS:
            self.driver.key(self.window, item)
        else:
            self.driver.type(self.window, item)

    def shows(self, text, gone=None, whole=None):
        """Waits until hisedit holds text (and not gone); with whole, until
        hisedit is exactly whole."""
        if whole is not None:
            self.driver.wait_his(self.window, whole)
            return
        seen = []

        def test():
            seen[:] = [self.driver.his(self.window)]
            return text in seen[0] and not (gone and gone in seen[0])
        try:
            self.driver.wait_until(f"hisedit with {text!r}", test, timeout=10)
        except Failure as error:
            raise Failure(f"{error}: hisedit is {seen[0] if seen else None!r}") from error


def converse(first, second, first_hello, second_hello):
    """Text both ways, then erase, kill, word-erase and UTF-8 typed on each
    side and seen on the other."""
    step(f"{first.name} says hello")
    first.send(first_hello)
    first.send("Enter")
    second.shows(first_hello, whole=f"{first_hello}\n" if isinstance(second, WindowEnd) else None)
    step(f"{second.name} says hello")
    second.send(second_hello)
    second.send("Enter")
    first.shows(second_hello, whole=f"{second_hello}\n" if isinstance(first, WindowEnd) else None)
    for typist, reader, hello in ((first, second, first_hello), (second, first, second_hello)):
        step(f"erase, kill, word-erase and UTF-8 from {typist.name}")
        done = f"{hello}\n"
        for items, expected, gone in CONVERSATION:
            for item in items:
                typist.send(item)
            done += expected + ("\n" if "Enter" in items else "")
            reader.shows(expected, gone=gone,
                         whole=done if isinstance(reader, WindowEnd) else None)
        if isinstance(typist, WindowEnd):
            mine = typist.driver.mine(typist.window)
            if mine != done:
                raise Failure(f"myedit of {typist.name} reads {mine!r}, not {done!r}")
        # A line of its own for what comes next.
        typist.send("Enter")
        if isinstance(reader, WindowEnd):
            reader.shows("", whole=done + "\n")


# ------------------------------------------------------------------ helpers

def start_zandrik(lab, binary, user=PC_USER, host="pc", options=(), port=518, settings=(),
                  env=None):
    """Starts a whole Zandrik in a host of the lab and waits until it serves."""
    folder = os.path.join(lab.run_dir, f"zandrik-{user}")
    driver = Driver(lab, copy_driver(lab, binary), folder, user=user, host=host, options=options,
                    settings=settings, env=env)
    lab_drivers.append(driver)
    driver.wait_ready(lab, port=port)
    return driver


def client_of(lab, kind):
    """The lab's copy of the real talk client of kind (netkit or inetutils)."""
    return lab.peers()["ZK_NETKIT_TALK" if kind == "netkit" else "ZK_INETUTILS_TALK"]


def terminal_end(lab, terminal, kind, tap):
    """The Unix user's end of a conversation, at the real client of kind."""
    return TerminalEnd(terminal, tap=tap, host_addr=lab.unix.addr,
                       displays_utf8=kind == "netkit")


def stream_bytes(tap, src, dst):
    """The conversation bytes recorded going from address src to address dst."""
    return b"".join(bytes.fromhex(r["data"]) for r in tap.records()
                    if r["proto"] == "tcp" and r["src"] == src and r["dst"] == dst)


def check_edit_chars(tap, zandrik_addr, peer_addr, peer_chars):
    """Both streams open with the sender's erase, kill and word-erase:
    Zandrik's 08 15 17 and the peer's own."""
    for src, dst, chars in ((zandrik_addr, peer_addr, b"\x08\x15\x17"),
                            (peer_addr, zandrik_addr, peer_chars)):
        first = stream_bytes(tap, src, dst)[:3]
        if first != chars:
            raise Failure(f"the stream from {src} opens with {first.hex(' ')}, "
                          f"not {chars.hex(' ')}")


def wait_connected(driver, window, timeout=20.0):
    """Waits until the window shows "Connected!!" and its conversation runs."""
    driver.wait_status(window, CONNECTED, timeout=timeout)
    flags = driver.flags(window)
    if not flags["connected"] or not flags["indicator"]:
        raise Failure(f"window {window} shows {CONNECTED!r} but its flags are {flags}")


def wait_closed(driver, window, timeout=10.0):
    """Waits until the window's conversation has ended and "Try again" is there."""
    driver.wait_status(window, CLOSED, timeout=timeout)
    flags = driver.flags(window)
    if flags["connected"] or flags["indicator"] or not flags["retry"]:
        raise Failure(f"window {window} is closed but its flags are {flags}")


# -------------------------------------------------------------------- cases

def pc_calls_unix(lab, binary, kind, we_close):
    """kim's calling window rings lee, who answers with the real client."""
    lab.start_daemon("unix", kind)
    lee = lab.open_terminal("unix", UNIX_USER)
    tap = lab.start_tap("pc")
    kim = start_zandrik(lab, binary)
    window = kim.call(f"{UNIX_USER}@{lab.unix.hostname}")
    step(f"window {window} calls {UNIX_USER}@{lab.unix.hostname}")
    kim.wait_status(window, WAITING, timeout=20)
    lee.wait_for(f"Message from Talk_Daemon@{lab.unix.hostname}", timeout=10)
    lee.wait_for(f"connection requested by {PC_USER}@", timeout=5)
    check_left_before_ringing(lab, tap)
    step(f"lee sees the ring; answers with {kind}'s talk")
    lee.type(f"{client_of(lab, kind)} {PC_USER}@{lab.pc.hostname}")
    lee.keys("Enter")
    lee.wait_for("[Connection established]", timeout=15)
    wait_connected(kim, window)
    check_edit_chars(tap, lab.pc.addr, lab.unix.addr, b"\x7f\x15\x17")
    converse(WindowEnd(kim, window), terminal_end(lab, lee, kind, tap), "hello from kim",
             "hello from lee")
    end_conversation(lab, kim, window, lee, kind, we_close)


def check_left_before_ringing(lab, tap):
    """The invitation is at Zandrik's own daemon before lee is rung, so an
    answer however quick finds it."""
    controls = tap.controls()
    leaves = [i for i, c in enumerate(controls) if c["kind"] == "request"
              and c["type"] == LEAVE_INVITE and c["dst"] == lab.pc.addr]
    announces = [i for i, c in enumerate(controls) if c["kind"] == "request"
                 and c["type"] == ANNOUNCE and c["dst"] == lab.unix.addr]
    if not leaves or not announces or leaves[0] > announces[0]:
        raise Failure("the invitation was not left before the first ANNOUNCE: "
                      + "; ".join(peerlab.describe_control(c) for c in controls))
    step("the invitation was left at Zandrik's own daemon before lee was rung")


def look_ups_by(lab, controls, src, dst):
    """The answers to the LOOK_UPs that src sent to the daemon at dst."""
    return [a["answer"] for r in requests(controls, LOOK_UP, dst) if r["src"] == src
            for a in answers_to(controls, r)[:1]]


def call_lee_losing_first_leave(lab, binary):
    """kim calls lee (netkit's daemon, lee at a terminal) from Zandrik, with
    the packet tap on the PC, and the call's first LEAVE_INVITE to Zandrik's
    own daemon lost; gives lee, the tap, kim and the calling window."""
    lab.start_daemon("unix", "netkit")
    lee = lab.open_terminal("unix", UNIX_USER)
    tap = lab.start_tap("pc")
    kim = start_zandrik(lab, binary)
    loss = lab.lose_next("pc", "lo", LEAVE_INVITE)
    window = kim.call(f"{UNIX_USER}@{lab.unix.hostname}")
    loss.wait(timeout=20)
    return lee, tap, kim, window


def case_quick_answer(lab, binary):
    """kim rings lee, and kim's LEAVE_INVITE to Zandrik's own daemon is lost
    once (it goes again 5 s later). lee answers with netkit's talk as soon as
    the ring shows; the answer finds kim's invitation: lee's LOOK_UP is
    answered SUCCESS, lee's client never rings kim, no pop-up comes."""
    lee, tap, kim, window = call_lee_losing_first_leave(lab, binary)
    step(f"window {window} calls {UNIX_USER}; its first LEAVE_INVITE was lost")
    lee.wait_for(f"connection requested by {PC_USER}@", timeout=15)
    step("lee answers the ring at once with netkit's talk")
    lee.type(f"{client_of(lab, 'netkit')} {PC_USER}@{lab.pc.hostname}")
    lee.keys("Enter")
    lee.wait_for("[Connection established]", timeout=15)
    wait_connected(kim, window, timeout=10)
    controls = tap.controls()
    answers = look_ups_by(lab, controls, lab.unix.addr, lab.pc.addr)
    if answers != [SUCCESS]:
        raise Failure(f"lee's LOOK_UPs at Zandrik's daemon were answered {answers}, "
                      "not once SUCCESS")
    announces = [r for r in requests(controls, ANNOUNCE, lab.pc.addr) if r["src"] == lab.unix.addr]
    if announces or kim.popups():
        raise Failure(f"lee's client rang kim ({len(announces)} ANNOUNCEs; pop-ups "
                      f"{kim.popups()}) although kim's invitation should have been there")
    check_left_before_ringing(lab, tap)
    step("lee's answer found kim's invitation")
    converse(WindowEnd(kim, window), terminal_end(lab, lee, "netkit", tap), "hello from kim",
             "hello from lee")
    # A Unix peer gets edit characters first, never a TLS hello.
    check_edit_chars(tap, lab.pc.addr, lab.unix.addr, b"\x7f\x15\x17")
    end_conversation(lab, kim, window, lee, "netkit", we_close=True)


def case_crossing_calls(lab, binary):
    """kim and lee call each other at once, kim from Zandrik, lee with
    netkit's talk, so that each finds no invitation at the other's daemon
    and rings the other: kim's LEAVE_INVITE is lost once, and lee calls
    just after kim's LOOK_UP has found nothing. lee's ANNOUNCE reaches the
    window that is ringing lee, which looks up lee's invitation and
    connects: before the first re-ring at 30 s, with no pop-up and nobody
    answering a ring."""
    lee, tap, kim, window = call_lee_losing_first_leave(lab, binary)
    step(f"window {window} found no invitation at lee's daemon; lee calls kim now")
    lee.type(f"{client_of(lab, 'netkit')} {PC_USER}@{lab.pc.hostname}")
    lee.keys("Enter")
    wait_connected(kim, window, timeout=25)
    lee.wait_for("[Connection established]", timeout=10)
    controls = tap.controls()
    kims = look_ups_by(lab, controls, lab.pc.addr, lab.unix.addr)
    lees = look_ups_by(lab, controls, lab.unix.addr, lab.pc.addr)
    if not kims or kims[0] != NOT_HERE or lees[:1] != [NOT_HERE]:
        raise Failure(f"the calls did not cross: kim's LOOK_UPs were answered {kims}, "
                      f"lee's {lees}")
    if kim.popups():
        raise Failure(f"a pop-up is up for a call kim placed: {kim.popups()}")
    step("each found no invitation, yet they connected with no ring answered")
    converse(WindowEnd(kim, window), terminal_end(lab, lee, "netkit", tap), "hello from kim",
             "hello from lee")
    # A Unix peer gets edit characters first, never a TLS hello.
    check_edit_chars(tap, lab.pc.addr, lab.unix.addr, b"\x7f\x15\x17")
    end_conversation(lab, kim, window, lee, "netkit", we_close=True)


def end_conversation(lab, kim, window, lee, kind, we_close):
    """Closes from one side and checks that both sides have ended."""
    if we_close:
        step("Close connection on Zandrik's side")
        kim.ask(f"close {window}")
        wait_closed(kim, window)
        if kind == "netkit":
            lee.wait_for(NETKIT_PEER_CLOSED, timeout=10)
            lee.keys("C-c")
            lee.wait_idle(timeout=10)
        else:
            # inetutils' client ends by itself when the peer closes.
            lee.wait_idle(timeout=10)
    else:
        step("^C on the Unix side")
        lee.keys("C-c")
        lee.wait_idle(timeout=10)
        wait_closed(kim, window)
    step("both sides have ended")


def case_pc_calls_otalk(lab, binary):
    """A Unix host whose daemon answers only on 517: Zandrik calls as old talk;
    lee answers with netkit's talk, a new-talk client, which finds Zandrik's
    old-talk invitation at Zandrik's daemon on 518."""
    lab.start_daemon("unix", "netkit", port=517)
    # lee's own client leaves its invitations at 127.0.0.1:518 only.
    lab.start_daemon("unix", "netkit", port=518, bind="127.0.0.1")
    lee = lab.open_terminal("unix", UNIX_USER)
    tap = lab.start_tap("pc")
    kim = start_zandrik(lab, binary, options=["--virtual-clock"])
    window = kim.call(f"{UNIX_USER}@{lab.unix.hostname}")
    unix = lab.unix.addr
    tap.wait_for("the old-talk daemon's answer to the scan",
                 lambda c: any(x["kind"] == "answer" and x["variant"] == "otalk"
                               and x["src"] == unix for x in c))
    # New talk could still answer for half a second after old talk did; then
    # old talk is chosen. The clock moves in half seconds until it is.
    for _ in range(20):
        kim.advance(0.5)
        if requests(tap.controls(), IDENTIFY, unix, 517):
            break
        time.sleep(0.1)
    tap.wait_for("the IDENTIFY as old talk to 517",
                 lambda c: requests(c, IDENTIFY, unix, 517))
    # netkit's daemon answers an old-talk IDENTIFY with a type byte of 1
    # (01 6b 05 ...); that answer must end the IDENTIFY at once. The clock
    # stands still, so a request that waited for another answer would never
    # be retransmitted and the ring would not come.
    kim.wait_status(window, WAITING, timeout=20)
    identifies = requests(tap.controls(), IDENTIFY, unix, 517)
    if len(identifies) != 1:
        raise Failure(f"{len(identifies)} IDENTIFYs went to lee's host, not one")
    step("ringing with no timer run: netkit's answer ended the IDENTIFY")
    controls = tap.controls()
    to_unix = [c for c in controls if c["kind"] == "request" and c["dst"] == unix
               and not (c["type"] == 1 and c["l_name"] == "zandrik")]
    if any(c["variant"] != "otalk" or c["dport"] != 517 for c in to_unix):
        raise Failure("not every request to lee's host went as old talk to 517: "
                      + "; ".join(peerlab.describe_control(c) for c in to_unix))
    if not requests(controls, LEAVE_INVITE, lab.pc.addr, 517):
        raise Failure("the invitation was not left as old talk at Zandrik's own daemon")
    lee.wait_for(f"connection requested by {PC_USER}@", timeout=10)
    lee.type(f"{client_of(lab, 'netkit')} {PC_USER}@{lab.pc.addr}")
    lee.keys("Enter")
    lee.wait_for("[Connection established]", timeout=15)
    wait_connected(kim, window)
    step("lee's new-talk client found the old-talk invitation and connected")
    converse(WindowEnd(kim, window), terminal_end(lab, lee, "netkit", tap), "hello from kim",
             "hello from lee")
    # A Unix peer gets edit characters first, never a TLS hello.
    check_edit_chars(tap, lab.pc.addr, lab.unix.addr, b"\x7f\x15\x17")
    end_conversation(lab, kim, window, lee, "netkit", we_close=True)


def case_pc_calls_netkit(lab, binary):
    pc_calls_unix(lab, binary, "netkit", we_close=True)


def case_pc_calls_inetutils(lab, binary):
    pc_calls_unix(lab, binary, "inetutils", we_close=False)


def unix_calls_pc(lab, binary, kind, we_close):
    """lee calls kim with the real client; kim answers with Talk on the pop-up."""
    lab.start_daemon("unix", kind)
    lee = lab.open_terminal("unix", UNIX_USER)
    tap = lab.start_tap("pc")
    kim = start_zandrik(lab, binary)
    lee.type(f"{client_of(lab, kind)} {PC_USER}@{lab.pc.hostname}")
    lee.keys("Enter")
    kim.wait_popups([f"{UNIX_USER}@{lab.unix.hostname}"], timeout=20)
    step(f"the pop-up shows {UNIX_USER}@{lab.unix.hostname}; pressing Talk")
    kim.ask("press Talk")
    window = kim.wait_window()
    wait_connected(kim, window)
    lee.wait_for("[Connection established]", timeout=15)
    check_edit_chars(tap, lab.pc.addr, lab.unix.addr, b"\x7f\x15\x17")
    converse(terminal_end(lab, lee, kind, tap), WindowEnd(kim, window), "hello from lee",
             "hello from kim")
    end_conversation(lab, kim, window, lee, kind, we_close)


def case_call_back(lab, binary):
    """lee rings kim; kim calls lee back instead of pressing Talk: the calling
    window finds lee's invitation at lee's talkd and connects, and the pop-up
    goes. Then a burst from lee arrives whole, and the program's end while
    connected closes lee's side."""
    lab.start_daemon("unix", "netkit")
    lee = lab.open_terminal("unix", UNIX_USER)
    kim = start_zandrik(lab, binary)
    lee.type(f"{client_of(lab, 'netkit')} {PC_USER}@{lab.pc.hostname}")
    lee.keys("Enter")
    kim.wait_popups([f"{UNIX_USER}@{lab.unix.hostname}"], timeout=20)
    window = kim.call(f"{UNIX_USER}@{lab.unix.hostname}")
    wait_connected(kim, window)
    lee.wait_for("[Connection established]", timeout=15)
    kim.wait_popups([], timeout=10)
    step("the call back found lee's invitation; the pop-up has gone")
    burst = "burst " + " ".join(f"w{i}" for i in range(400))
    lee.type(burst)
    kim.wait_his(window, burst, timeout=15)
    step(f"a burst of {len(burst)} characters arrived whole")
    lab_drivers.remove(kim)
    status = kim.close()
    if status != 0:
        raise Failure(f"the program did not end cleanly (status {status})")
    lee.wait_for(NETKIT_PEER_CLOSED, timeout=10)
    step("the program's end closed the conversation on lee's side")
    lee.keys("C-c")
    lee.wait_idle(timeout=10)


def case_unix_calls_netkit(lab, binary):
    unix_calls_pc(lab, binary, "netkit", we_close=False)


def case_unix_calls_inetutils(lab, binary):
    unix_calls_pc(lab, binary, "inetutils", we_close=True)


def client_pid(terminal):
    """The pid of the program the terminal's shell runs in the foreground."""
    shell = terminal.tmux("display-message", "-p", "-t", "main", "#{pane_pid}").stdout.strip()
    with open(f"/proc/{shell}/task/{shell}/children") as stream:
        children = stream.read().split()
    if len(children) != 1:
        raise Failure(f"{terminal.name}'s shell runs {len(children)} programs, not one")
    return int(children[0])


def case_stale_invitation(lab, binary):
    """lee's client dies while ringing, leaving its invitation: Talk finds it,
    the connect is refused, Zandrik deletes it and rings lee instead."""
    lab.start_daemon("unix", "netkit")
    lee = lab.open_terminal("unix", UNIX_USER)
    tap = lab.start_tap("pc")
    kim = start_zandrik(lab, binary)
    lee.type(f"{client_of(lab, 'netkit')} {PC_USER}@{lab.pc.hostname}")
    lee.keys("Enter")
    kim.wait_popups([f"{UNIX_USER}@{lab.unix.hostname}"], timeout=20)
    lee.wait_for("[Waiting for your party to respond]", timeout=10)
    step("lee's client is killed (no DELETE); its invitation stays with lee's talkd")
    os.kill(client_pid(lee), signal.SIGKILL)
    lee.wait_idle(timeout=10)
    lee.type("stty sane; clear")
    lee.keys("Enter")
    kim.ask("press Talk")
    window = kim.wait_window()
    kim.wait_status(window, WAITING, timeout=20)
    unix = lab.unix.addr
    controls = tap.wait_for("the DELETE of the stale invitation and a new ANNOUNCE",
                            lambda c: requests(c, DELETE, unix) and requests(c, ANNOUNCE, unix))
    if requests(controls, DELETE, unix)[0]["t"] > requests(controls, ANNOUNCE, unix)[0]["t"]:
        raise Failure("the ANNOUNCE went before the stale invitation's DELETE")
    lee.wait_for(f"connection requested by {PC_USER}@", timeout=10)
    step("the stale invitation deleted; lee's terminal rings; lee answers")
    lee.type(f"{client_of(lab, 'netkit')} {PC_USER}@{lab.pc.hostname}")
    lee.keys("Enter")
    wait_connected(kim, window)
    lee.wait_for("[Connection established]", timeout=15)
    lee.type("after the stale one")
    kim.wait_until("lee's text", lambda: "after the stale one" in kim.his(window), timeout=10)
    lee.keys("C-c")
    lee.wait_idle(timeout=10)
    wait_closed(kim, window)


def peer_half(screen):
    """The lines of a talk client's screen below its separator (the peer's
    half), blanks dropped."""
    lines = screen.split("\n")
    for index, line in enumerate(lines):
        body = line.strip()
        if len(body) >= 50 and set(body) <= set("q-mjx"):
            return [rest.strip() for rest in lines[index + 1:] if rest.strip()]
    raise Failure(f"no separator line on the screen:\n{screen}")


def case_auto_wrap(lab, binary):
    """Zandrik's remote auto-wrap at 20 columns, typed and pasted, as netkit's
    talk shows it: the words in order, no line longer than 20."""
    lab.start_daemon("unix", "netkit")
    lee = lab.open_terminal("unix", UNIX_USER)
    kim = start_zandrik(lab, binary, settings=[f"auto_wrap_col={WRAP_COLUMNS}"])
    window = kim.call(f"{UNIX_USER}@{lab.unix.hostname}")
    lee.wait_for(f"connection requested by {PC_USER}@", timeout=20)
    lee.type(f"{client_of(lab, 'netkit')} {PC_USER}@{lab.pc.hostname}")
    lee.keys("Enter")
    wait_connected(kim, window)
    wrap = kim.wrap(window)
    if wrap != f"Remote Auto-Wrap: {WRAP_COLUMNS} cols":
        raise Failure(f"the auto-wrap pane reads {wrap!r}")
    kim.type(window, SENTENCE)
    kim.key(window, "Enter")
    kim.paste(window, PASTED)
    words = (SENTENCE + " " + PASTED).split()
    seen = []

    def wrapped():
        seen[:] = peer_half(lee.screen())
        return " ".join(seen).split() == words
    try:
        kim.wait_until("the wrapped words on lee's screen", wrapped, timeout=10)
    except Failure as error:
        raise Failure(f"{error}: lee's screen has {seen}") from error
    if any(len(line) > WRAP_COLUMNS for line in seen) or len(seen) < 5:
        raise Failure(f"lee's screen does not show lines of {WRAP_COLUMNS} columns: {seen}")
    mine = kim.mine(window)
    if mine != SENTENCE + "\n" + PASTED:
        raise Failure(f"myedit reads {mine!r}: the local pane must keep the text unwrapped")
    step(f"lee sees {seen}; myedit keeps the text unwrapped")
    lee.keys("C-c")
    lee.wait_idle(timeout=10)
    wait_closed(kim, window)


def requests(controls, type_, dst=None, port=None):
    """The requests of a type among the decoded controls (to dst:port)."""
    return [c for c in controls if c["kind"] == "request" and c["type"] == type_
            and (dst is None or c["dst"] == dst) and (port is None or c["dport"] == port)]


def answers_to(controls, request):
    """The answers that came back to a request's sender from its daemon."""
    return [c for c in controls if c["kind"] == "answer" and c["src"] == request["dst"]
            and c["sport"] == request["dport"] and c["dst"] == request["src"]
            and c["dport"] == request["sport"] and c["t"] >= request["t"]]


def to_lee(found):
    """The requests among found that name lee as the other party."""
    return [r for r in found if r["r_name"] == UNIX_USER]


def case_refused(lab, binary):
    """lee refuses messages: the real talkd's PERMISSION_DENIED reaches the status line."""
    lab.start_daemon("unix", "netkit")
    lee = lab.open_terminal("unix", UNIX_USER)
    lee.set_mesg(False)
    tap = lab.start_tap("pc")
    kim = start_zandrik(lab, binary)
    nobody_there = kim.call(f"pat@{lab.unix.hostname}")
    kim.wait_status(nobody_there, "Your party is not logged on", timeout=20)
    step("a user with no terminal there: 'Your party is not logged on'")
    kim.ask(f"exit {nobody_there}")
    window = kim.call(f"{UNIX_USER}@{lab.unix.hostname}")
    kim.wait_status(window, REFUSED, timeout=20)
    step(f"status line: {REFUSED!r}")
    unix = lab.unix.addr

    def refused_and_deleted(controls):
        announces = [a for a in requests(controls, ANNOUNCE, unix, 518)
                     if a["r_name"] == UNIX_USER]
        return (announces and any(a["answer"] == 4 for a in answers_to(controls, announces[0]))
                and to_lee(requests(controls, DELETE, unix))
                and to_lee(requests(controls, DELETE, lab.pc.addr)))
    tap.wait_for("the ANNOUNCE refused and both DELETEs", refused_and_deleted)
    flags = kim.flags(window)
    if not flags["retry"] or flags["inviting"] or flags["connected"]:
        raise Failure(f"after the refusal the window's flags are {flags}")
    if "Message from Talk_Daemon" in lee.screen():
        raise Failure("lee's terminal rang although lee refuses messages")
    step("both invitations deleted; Try again is available; nothing rang")
    lee.set_mesg(True)
    kim.ask(f"retry {window}")
    kim.wait_status(window, WAITING, timeout=20)
    lee.wait_for(f"Message from Talk_Daemon@{lab.unix.hostname}", timeout=10)
    step("after mesg y, Try again rings lee")
    kim.ask(f"close {window}")
    wait_closed(kim, window)
    tap.wait_for("the DELETEs of the second attempt",
                 lambda c: len(to_lee(requests(c, DELETE, unix))) >= 2
                 and len(to_lee(requests(c, DELETE, lab.pc.addr))) >= 2)
    step("Close connection deleted both invitations of the second attempt")


def case_exit_ringing(lab, binary):
    """Exit while ringing deletes both invitations."""
    lab.start_daemon("unix", "netkit")
    lee = lab.open_terminal("unix", UNIX_USER)
    tap = lab.start_tap("pc")
    kim = start_zandrik(lab, binary)
    window = kim.call(f"{UNIX_USER}@{lab.unix.hostname}")
    kim.wait_status(window, WAITING, timeout=20)
    lee.wait_for(f"connection requested by {PC_USER}@", timeout=10)
    unix, own = lab.unix.addr, lab.pc.addr
    controls = tap.controls()
    remote_id = answers_to(controls, requests(controls, ANNOUNCE, unix)[-1])[0]["id_num"]
    local_id = answers_to(controls, requests(controls, LEAVE_INVITE, own)[-1])[0]["id_num"]
    step("Exit while lee's terminal rings")
    kim.ask(f"exit {window}")
    kim.wait_until("the window closed", lambda: not kim.windows(), timeout=10)
    tap.wait_for(f"DELETE id {remote_id} at {unix} and DELETE id {local_id} at {own}",
                 lambda c: any(d["id_num"] == remote_id for d in requests(c, DELETE, unix))
                 and any(d["id_num"] == local_id for d in requests(c, DELETE, own)))
    step("both invitations deleted; lee answers the ring")
    lee.type(f"{client_of(lab, 'netkit')} {PC_USER}@{lab.pc.hostname}")
    lee.keys("Enter")
    controls = tap.wait_for("lee's LOOK_UP at Zandrik's daemon answered",
                            lambda c: [r for r in requests(c, 1, own) if r["src"] == unix
                                       and answers_to(c, r)])
    look_up = [r for r in requests(controls, 1, own) if r["src"] == unix][0]
    answer = answers_to(controls, look_up)[0]["answer"]
    if answer != 1:
        raise Failure(f"Zandrik's daemon answered lee's LOOK_UP {answer}, not NOT_HERE (1): "
                      "the invitation of the closed window was still there")
    kim.wait_popups([f"{UNIX_USER}@{lab.unix.hostname}"], timeout=20)
    step("lee's LOOK_UP found nothing; lee's client rings kim instead")
    lee.keys("C-c")
    lee.wait_idle(timeout=10)


def case_unanswered(lab, binary):
    """Nobody answers: re-rings every 30 s with ids + 1, the box at 180 s."""
    lab.start_daemon("unix", "netkit")
    lee = lab.open_terminal("unix", UNIX_USER)
    tap = lab.start_tap("pc")
    kim = start_zandrik(lab, binary, options=["--virtual-clock"])
    window = kim.call(f"{UNIX_USER}@{lab.unix.hostname}")
    kim.wait_status(window, WAITING, timeout=20)
    unix, own = lab.unix.addr, lab.pc.addr

    def settled(count):
        """count ANNOUNCEs and LEAVE_INVITEs sent, and each answered."""
        def test(controls):
            announces = requests(controls, ANNOUNCE, unix)
            invites = requests(controls, LEAVE_INVITE, own)
            return (len(announces) == count and len(invites) == count
                    and all(answers_to(controls, r) for r in announces + invites))
        return test

    controls = tap.wait_for("the first ANNOUNCE and LEAVE_INVITE answered", settled(1))
    lee.wait_for(f"Message from Talk_Daemon@{lab.unix.hostname}", timeout=10)
    announces = requests(controls, ANNOUNCE, unix)
    if announces[0]["id_num"] != 0xFFFFFFFF:
        raise Failure(f"the first ANNOUNCE has id {announces[0]['id_num']}, not 0xFFFFFFFF")
    for ring in range(1, 6):
        kim.advance(29)
        time.sleep(0.3)
        if len(requests(tap.controls(), ANNOUNCE, unix)) != ring:
            raise Failure(f"an ANNOUNCE went before {30 * ring} s")
        kim.advance(1)
        controls = tap.wait_for(f"re-ring {ring} answered", settled(ring + 1))
        announces = requests(controls, ANNOUNCE, unix)
        last_answer = answers_to(controls, announces[-2])[0]
        if announces[-1]["id_num"] != last_answer["id_num"] + 1:
            raise Failure(f"re-ring {ring} has id {announces[-1]['id_num']}, "
                          f"not {last_answer['id_num']} + 1")
        status = kim.status(window)
        if status != RINGING_AGAIN:
            raise Failure(f"status {status!r} after re-ring {ring}")
        step(f"re-ring {ring} at {30 * ring} s: ANNOUNCE id {announces[-1]['id_num']} "
             f"= {last_answer['id_num']} + 1")
    kim.advance(29)
    if kim.boxes():
        raise Failure(f"a box before 180 s: {kim.boxes()}")
    kim.advance(1)
    expected = f"Zandrik: Timeout calling '{UNIX_USER}'.  No answer."
    boxes = kim.wait_until("the time-out box", kim.boxes, timeout=5)
    if boxes != [expected]:
        raise Failure(f"boxes {boxes}, not [{expected!r}]")
    kim.wait_status(window, "No answer.", timeout=5)
    tap.wait_for("both DELETEs after the give-up",
                 lambda c: requests(c, DELETE, unix) and requests(c, DELETE, own))
    if not kim.flags(window)["retry"]:
        raise Failure("Try again is not available after the time-out")
    step(f"at 180 s: the box {expected!r}, both DELETEs, Try again")


def zandrik_calls_zandrik(lab, binary, only_otalk):
    """kim's Zandrik calls ann's; ann answers with Talk on the pop-up."""
    tap = lab.start_tap("pc")
    options = ["--ntalk-port", "5518"] if only_otalk else []
    # Keys of their own, wherever the case runs: two Zandriks talk encrypted.
    config = private_config(lab)
    ann = start_zandrik(lab, binary, user=SECOND_USER, host="unix", options=options,
                        port=517 if only_otalk else 518, env=config[SECOND_USER])
    kim = start_zandrik(lab, binary, settings=[f"auto_wrap_col={WRAP_COLUMNS}"],
                        env=config[PC_USER])
    window = kim.call(f"{SECOND_USER}@{SECOND_HOST}")
    ann.wait_popups([f"{PC_USER}@{lab.pc.hostname}"], timeout=20)
    step(f"ann's pop-up shows {PC_USER}@{lab.pc.hostname}; pressing Talk")
    ann.ask("press Talk")
    answer = ann.wait_window()
    for driver, number in ((kim, window), (ann, answer)):
        driver.wait_until(f"{driver.user}'s window {number} connected",
                          lambda d=driver, n=number: d.flags(n)["connected"], timeout=20)
        driver.wait_status(number, NEW_KEY_STATUS, timeout=10)
        if not driver.flags(number)["indicator"]:
            raise Failure(f"{driver.user}'s window {number} runs without its indicator")
    for driver, number in ((kim, window), (ann, answer)):
        text = driver.wrap(number)
        if text != ZANDRIK_DETECTED:
            raise Failure(f"{driver.user}'s auto-wrap pane reads {text!r}")
    step(f"both auto-wrap panes read {ZANDRIK_DETECTED!r}")
    controls = tap.controls()
    to_ann = [c for c in controls if c["kind"] == "request" and c["dst"] == lab.unix.addr]
    identify = [c for c in to_ann if c["type"] == IDENTIFY]
    announce = [c for c in to_ann if c["type"] == ANNOUNCE]
    if not identify or not announce:
        raise Failure("the tap saw no IDENTIFY or no ANNOUNCE to ann's host")
    variant, port = ("otalk", 517) if only_otalk else ("ntalk", 518)
    wrong = [c for c in to_ann if c["type"] != 1 or c["l_name"] != "zandrik"]
    wrong = [c for c in wrong if c["variant"] != variant or c["dport"] != port]
    if wrong:
        raise Failure(f"requests to ann's host not as {variant} to {port}: "
                      + "; ".join(peerlab.describe_control(c) for c in wrong))
    from_ann = [c for c in controls if c["kind"] == "request" and c["src"] == lab.unix.addr
                and c["dst"] == lab.pc.addr]
    if not from_ann or any(c["variant"] != variant or c["dport"] != port for c in from_ann):
        raise Failure(f"ann's answering window did not send every request as {variant} to "
                      f"{port}: " + "; ".join(peerlab.describe_control(c) for c in from_ann))
    step(f"every request after the scan, both ways, went as {variant} to port {port}")
    converse(WindowEnd(kim, window), WindowEnd(ann, answer), "hello ann", "hello kim")
    check_tls_streams(tap.records(), lab.pc.addr, lab.unix.addr)
    step(f"kim's auto-wrap ({WRAP_COLUMNS} in the settings) is off for a Zandrik")
    before = ann.his(answer)
    kim.type(window, SENTENCE)
    kim.key(window, "Enter")
    ann.wait_his(answer, before + SENTENCE + "\n")
    step("ann's Close connection")
    ann.ask(f"close {answer}")
    wait_closed(ann, answer)
    wait_closed(kim, window)


def case_zandrik_ntalk(lab, binary):
    zandrik_calls_zandrik(lab, binary, only_otalk=False)


def case_zandrik_otalk(lab, binary):
    zandrik_calls_zandrik(lab, binary, only_otalk=True)


# What kim and ann type in the private case, each line a marker the capture
# is searched for (with the erased, killed and word-erased text).
PRIVATE_HELLOS = ("hello ann, a secret", "hello kim, a secret")
NEW_KEY_STATUS = "Encrypted (new key)"
NEW_KEY = "Encrypted (new key): compare the code "
KNOWN_KEY = "Encrypted (key seen before)"
TLS_CONTENT_TYPES = {20, 21, 22, 23}
TLS_HANDSHAKE, TLS_APPLICATION_DATA = 22, 23


def tls_records(stream):
    """Splits a TCP stream into TLS records; gives their content types, or
    raises Failure at the first bytes that are not a record."""
    types = []
    at = 0
    while at < len(stream):
        head = stream[at:at + 5]
        if len(head) < 5 or head[0] not in TLS_CONTENT_TYPES or head[1] != 3:
            raise Failure(f"byte {at} of the stream is no TLS record: {head.hex(' ')}")
        types.append(head[0])
        at += 5 + int.from_bytes(head[3:5], "big")
    return types


def typed_markers(shown=False):
    """The texts typed in a conversation (converse) as they go key by key;
    with shown, also the lines the reader ends with after erase and kill."""
    found = set(PRIVATE_HELLOS)
    for items, expected, _gone in CONVERSATION:
        found.update(item for item in items if item not in KEYS)
        if shown:
            found.add(expected)
    # A key or two alone ("c") could turn up in any ciphertext.
    return sorted(text.encode() for text in found if len(text) >= 3)


def private_config(lab):
    """The environment that gives kim and ann config folders (and so keys)
    of their own in the lab, whatever config folder the test runs with."""
    return {user: {"XDG_CONFIG_HOME": os.path.join(lab.run_dir, f"zandrik-{user}", "config")}
            for user in (PC_USER, SECOND_USER)}


def check_tls_streams(records, first, second):
    """Both directions of the conversation are TLS records from the first
    byte: a handshake, then application data."""
    for src, dst in ((first, second), (second, first)):
        types = tls_records(stream_bytes(Recorded(records), src, dst))
        if not types or types[0] != TLS_HANDSHAKE or TLS_APPLICATION_DATA not in types:
            raise Failure(f"the stream from {src} carried TLS records {types}")


def captured(records, first, second):
    """What went between the two addresses: each TCP direction as one stream
    (a text typed key by key spans segments) and each UDP payload alone."""
    recorded = Recorded(records)
    return [stream_bytes(recorded, first, second), stream_bytes(recorded, second, first)] + [
        bytes.fromhex(r["data"]) for r in records
        if r["proto"] == "udp" and {r["src"], r["dst"]} == {first, second}]


class Recorded:
    """Tap records kept from one stretch of a case, read like the tap."""

    def __init__(self, records):
        self._records = records

    def records(self):
        return self._records


def private_call(lab, kim, ann):
    """kim calls ann, ann answers on the pop-up; gives both window numbers
    once both conversations run."""
    window = kim.call(f"{SECOND_USER}@{SECOND_HOST}")
    ann.wait_popups([f"{PC_USER}@{lab.pc.hostname}"], timeout=20)
    open_before = len(ann.windows())
    ann.ask("press Talk")
    answer = ann.wait_window(count=open_before + 1)
    for driver, number in ((kim, window), (ann, answer)):
        driver.wait_until(f"{driver.user}'s window {number} connected",
                          lambda d=driver, n=number: d.flags(n)["connected"], timeout=20)
    return window, answer


def hang_up(kim, window, ann, answer):
    """kim's Close connection; both windows end."""
    kim.ask(f"close {window}")
    wait_closed(kim, window)
    wait_closed(ann, answer)


def case_zandrik_private(lab, binary):
    tap = lab.start_tap("pc")
    pc, unix = lab.pc.addr, lab.unix.addr
    # Each Zandrik makes its own key in its own config folder.
    config = private_config(lab)
    ann = start_zandrik(lab, binary, user=SECOND_USER, host="unix", env=config[SECOND_USER])
    kim = start_zandrik(lab, binary, env=config[PC_USER])

    step("first call: both windows encrypted with a new key and the same code in the code row")
    start = len(tap.records())
    window, answer = private_call(lab, kim, ann)
    codes = []
    for driver, number in ((kim, window), (ann, answer)):
        driver.wait_status(number, NEW_KEY_STATUS, timeout=10)
        text = driver.value(f"privacy {number}", "privacy")
        code = driver.value(f"code {number}", "code")
        if text != NEW_KEY + code:
            raise Failure(f"{driver.user}'s code row reads {code!r}, its privacy {text!r}")
        codes.append(code)
    if codes[0] != codes[1] or len(codes[0].split()) != 6:
        raise Failure(f"the two codes differ or are not six groups: {codes}")
    title = ann.value(f"title {answer}", "title")
    if title != f"Talk with {PC_USER}@{lab.pc.hostname} (new key)":
        raise Failure(f"ann's answering window is titled {title!r}")
    step(f"both read the code {codes[0]}; ann's title is {title!r}")
    converse(WindowEnd(kim, window), WindowEnd(ann, answer), *PRIVATE_HELLOS)
    hang_up(kim, window, ann, answer)
    records = tap.records()[start:]
    check_tls_streams(records, pc, unix)
    markers = typed_markers(shown=True)
    for payload in captured(records, pc, unix):
        leaked = [m for m in markers if m in payload]
        if leaked:
            raise Failure(f"the capture holds typed text {leaked}")
    step("both streams were TLS records from their first byte; none of the typed text "
         "is in the capture")

    step("second call: the same key is found pinned on both sides")
    window, answer = private_call(lab, kim, ann)
    for driver, number in ((kim, window), (ann, answer)):
        driver.wait_status(number, KNOWN_KEY, timeout=10)
    title = ann.value(f"title {answer}", "title")
    if not title.endswith("(key matches)"):
        raise Failure(f"ann's second answering window is titled {title!r}")
    hang_up(kim, window, ann, answer)

    step("third call: ann's encrypted conversations are off; clear, kim is warned")
    lab_drivers.remove(ann)
    status = ann.close()
    if status != 0:
        raise Failure(f"ann's program ended with status {status}")
    ann = start_zandrik(lab, binary, user=SECOND_USER, host="unix", env=config[SECOND_USER],
                        settings=["private-conversations=no"])
    start = len(tap.records())
    window, answer = private_call(lab, kim, ann)
    warning = f"{SECOND_USER}@{SECOND_HOST} used encryption before; this conversation is not encrypted"
    kim.wait_status(window, warning, timeout=10)
    check_edit_chars(Recorded(tap.records()[start:]), pc, unix, b"\x08\x15\x17")
    converse(WindowEnd(kim, window), WindowEnd(ann, answer), *PRIVATE_HELLOS)
    hang_up(kim, window, ann, answer)
    seen = captured(tap.records()[start:], pc, unix)
    missing = [m for m in typed_markers() if not any(m in payload for payload in seen)]
    if missing:
        raise Failure(f"the clear conversation's capture lacks {missing}")
    step("the clear conversation's capture holds every typed text")



# Each case with the lab it needs: the second host's name and where plain
# users may bind the talk ports.
CASES = {
    "pc_calls_netkit": (case_pc_calls_netkit, "unix"),
    "pc_calls_inetutils": (case_pc_calls_inetutils, "unix"),
    "pc_calls_otalk": (case_pc_calls_otalk, "unix"),
    "unix_calls_netkit": (case_unix_calls_netkit, "unix"),
    "unix_calls_inetutils": (case_unix_calls_inetutils, "unix"),
    "call_back": (case_call_back, "unix"),
    "quick_answer": (case_quick_answer, "unix"),
    "crossing_calls": (case_crossing_calls, "unix"),
    "auto_wrap": (case_auto_wrap, "unix"),
    "refused": (case_refused, "unix"),
    "stale_invitation": (case_stale_invitation, "unix"),
    "exit_ringing": (case_exit_ringing, "unix"),
    "unanswered": (case_unanswered, "unix"),
    "zandrik_ntalk": (case_zandrik_ntalk, "zandrik"),
    "zandrik_otalk": (case_zandrik_otalk, "zandrik"),
    "zandrik_private": (case_zandrik_private, "zandrik"),
}

lab_drivers = []


def run_case(name, binary):
    """Runs one case in a fresh lab; gives True when it passed."""
    case, kind = CASES[name]
    if kind == "zandrik":
        lab = peerlab.Lab(unix_hostname=SECOND_HOST, low_ports=("pc", "unix"))
    else:
        lab = peerlab.Lab()
    lab_drivers.clear()
    passed = False
    try:
        lab.start()
        step(f"case {name}")
        case(lab, binary)
        passed = True
    except (Failure, peerlab.LabError) as error:
        print(f"test_session: case {name}: FAIL: {error}")
        if isinstance(error, peerlab.WaitTimeout):
            print(f"--- screen\n{error.screen}")
    finally:
        for driver in lab_drivers:
            status = driver.close()
            if passed and status != 0:
                print(f"test_session: case {name}: FAIL: {driver.user}'s program did not end "
                      f"cleanly (status {status})")
                passed = False
            if not passed:
                print(f"--- {driver.user}'s program")
                driver.report()
        if not passed and lab.run_dir:
            lab.report(sys.stdout)
            for tap in sorted(f for f in os.listdir(lab.run_dir) if f.endswith(".jsonl")):
                print(f"--- traffic recorded in {tap}")
                for control in peerlab.Tap(os.path.join(lab.run_dir, tap)).controls()[-30:]:
                    print(peerlab.describe_control(control))
        lab.close()
    step(f"case {name}: {'PASS' if passed else 'FAIL'}")
    return passed


def main(argv):
    """Runs the chosen cases and gives the exit status."""
    peerlab.stop_on_signals()
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--driver", required=True)
    parser.add_argument("--case", action="append", choices=list(CASES))
    args = parser.parse_args(argv)
    unready = peerlab.check_lab("test_session")
    if unready is not None:
        return unready
    chosen = args.case or list(CASES)
    started = time.monotonic()
    failed = []
    try:
        for name in chosen:
            if not run_case(name, os.path.abspath(args.driver)):
                failed.append(name)
    except KeyboardInterrupt as error:
        print(f"test_session: FAIL: stopped ({error})")
        return 1
    took = time.monotonic() - started
    if failed:
        print(f"test_session: FAIL ({', '.join(failed)}) after {took:.0f} s")
        return 1
    print(f"test_session: PASS ({', '.join(chosen)} in {took:.0f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

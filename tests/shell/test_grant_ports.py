#!/usr/bin/env python3
"""scripts/grant-ports.sh as make run calls it before each start: an
ordinary user's PATH has no /usr/sbin, yet a binary that holds the
capability already is left alone without a word (and without sudo, which
would ask for a password at every start); one without it is granted it as
root, and without sudo the user is told the command to run as root.

    test_grant_ports.py SCRIPT
"""
import os
import shutil
import subprocess
import sys
import tempfile

NOBODY = 65534


def getcap(path):
    return subprocess.run(["/usr/sbin/getcap", path], capture_output=True, text=True).stdout


def main():
    script = os.path.abspath(sys.argv[1])
    if os.geteuid() != 0:
        print("needs root: to set capabilities and run the script as an ordinary user")
        return 77
    if not os.path.exists("/usr/sbin/setcap") or not shutil.which("setpriv"):
        print("setcap (libcap2-bin) or setpriv is missing")
        return 77
    with open("/proc/sys/net/ipv4/ip_unprivileged_port_start") as f:
        if int(f.read()) <= 517:
            print("the low ports are open to every program here: nothing is ever granted")
            return 77
    failures = []
    with tempfile.TemporaryDirectory(prefix="zk-grant-") as temp:
        os.chmod(temp, 0o755)
        binary = os.path.join(temp, "zndrk32")
        shutil.copy("/bin/true", binary)
        # A sudo that only notes it was called.
        bin_dir = os.path.join(temp, "bin")
        os.mkdir(bin_dir)
        called = os.path.join(temp, "sudo-called")
        with open(os.path.join(bin_dir, "sudo"), "w") as f:
            f.write(f"#!/bin/sh\necho \"$@\" >> {called}\nexit 1\n")
        os.chmod(os.path.join(bin_dir, "sudo"), 0o755)
        os.chmod(temp, 0o777)  # the note may be written by nobody

        def run(as_nobody, path):
            command = [script, binary]
            if as_nobody:
                command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + command
            return subprocess.run(command, capture_output=True, text=True, timeout=60,
                                  env={"PATH": path, "HOME": temp})

        # (who, PATH, capability before, what is said, capability after, sudo called)
        cases = [
            ("granted, ordinary user with sudo", True, f"{bin_dir}:/usr/bin:/bin", True, "", True, False),
            ("not granted, as root", False, "/usr/bin:/bin", False, "", True, False),
            ("not granted, no sudo", True, "/usr/bin:/bin", False, "There is no sudo here", False, False),
        ]
        for name, as_nobody, path, before, said, after, sudo_called in cases:
            subprocess.run(["/usr/sbin/setcap", "-r", binary], capture_output=True)
            if before:
                subprocess.run(["/usr/sbin/setcap", "cap_net_bind_service=+ep", binary], check=True)
            if os.path.exists(called):
                os.remove(called)
            result = run(as_nobody, path)
            out = result.stdout + result.stderr
            if result.returncode != 0:
                failures.append(f"{name}: status {result.returncode}")
            if (said == "" and out) or (said and said not in out):
                failures.append(f"{name}: said {out!r}")
            if ("cap_net_bind_service" in getcap(binary)) != after:
                failures.append(f"{name}: capability afterwards: {getcap(binary)!r}")
            if os.path.exists(called) != sudo_called:
                failures.append(f"{name}: sudo called: {os.path.exists(called)}")
    if failures:
        print("\n".join("FAIL: " + f for f in failures))
        return 1
    print("grant-ports: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

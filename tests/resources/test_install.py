#!/usr/bin/env python3
"""cmake --install into a temporary prefix, plain and with DESTDIR (the
first after a build of the program alone, as make run leaves it): every
file in its place with its mode, nothing else, a menu entry that
desktop-file-validate accepts and that starts the installed program, an
AppStream metainfo file that appstreamcli validate accepts and that names
that entry, the manual page zndrk32(1), and an installed program that
finds its desktop part and starts its GUI. Then the Debian package of
make deb: the same tree under /usr, an install script that grants the talk
ports, and no error or warning from lintian.

    test_install.py CMAKE BUILD_DIR
"""
import gzip
import os
import re
import shutil
import stat
import signal
import subprocess
import sys
import tempfile
import time

# Installed path (under the prefix) -> permission bits.
EXPECTED = {
    "bin/zndrk32": 0o755,
    "lib/zandrik/zndrk32-desktop.so": 0o644,
    "share/zandrik/zndrk32.hlp": 0o644,
    "share/zandrik/sounds/ding.wav": 0o644,
    "share/zandrik/translations/zandrik_de.qm": 0o644,
    "share/zandrik/icons/enabled.svg": 0o644,
    "share/zandrik/icons/disabled.svg": 0o644,
    "share/zandrik/icons/about.svg": 0o644,
    "share/icons/hicolor/scalable/apps/zandrik.svg": 0o644,
    "share/applications/zandrik.desktop": 0o644,
    "share/metainfo/org.zandrik.zandrik.metainfo.xml": 0o644,
    "share/man/man1/zndrk32.1.gz": 0o644,
    "share/doc/zandrik/copyright": 0o644,
    "share/doc/zandrik/changelog.gz": 0o644,
    "share/lintian/overrides/zandrik": 0o644,
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def install(cmake, build, prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    result = subprocess.run([cmake, "--install", build, "--prefix", prefix], env=env,
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        sys.exit("cmake --install failed:\n" + result.stdout + result.stderr)


def files_under(root):
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = stat.S_IMODE(os.lstat(path).st_mode)
    return found


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.rstrip("\n").partition("=")
            if sep:
                entry[key] = value
    return entry


def check_tree(label, root, prefix, build):
    found = files_under(root)
    for name in sorted(set(found) | set(EXPECTED)):
        check(found.get(name) == EXPECTED.get(name),
              f"{label}: {name}: mode {oct(found[name]) if name in found else 'missing'}, "
              f"wanted {oct(EXPECTED[name]) if name in EXPECTED else 'no such file'}")
    desktop = os.path.join(root, "share/applications/zandrik.desktop")
    if not os.path.exists(desktop):
        return
    validate = shutil.which("desktop-file-validate")
    check(validate is not None, "desktop-file-validate is missing (scripts/install-deps.sh)")
    if validate:
        result = subprocess.run([validate, desktop], capture_output=True, text=True, timeout=30)
        check(result.returncode == 0 and not result.stdout.strip(),
              f"{label}: desktop-file-validate: {result.stdout}{result.stderr}")
    entry = desktop_entry(desktop)
    # The entry names the program where it finally lives, not under DESTDIR.
    check(entry.get("Exec") == os.path.join(prefix, "bin/zndrk32"), f"{label}: Exec {entry.get('Exec')}")
    check(entry.get("Name") == "Zandrik", f"{label}: Name {entry.get('Name')}")
    check(entry.get("Icon") == "zandrik", f"{label}: Icon {entry.get('Icon')}")
    check(set(entry.get("Categories", "").split(";")) >= {"Network", "Chat"},
          f"{label}: Categories {entry.get('Categories')}")
    check_metainfo(label, root)
    check_man_page(label, root)
    check_starts(label, root)
    # What the program reads at run time is the build's own.
    for name, built in (("share/zandrik/zndrk32.hlp", "zndrk32.hlp"),
                        ("share/zandrik/sounds/ding.wav", "sounds/ding.wav"),
                        ("share/zandrik/translations/zandrik_de.qm",
                         "translations/zandrik_de.qm")):
        installed = os.path.join(root, name)
        if os.path.exists(installed):
            with open(os.path.join(build, built), "rb") as a, open(installed, "rb") as b:
                check(a.read() == b.read(), f"{label}: {name} differs from the build's")

def check_starts(label, root):
    """The installed program loads its desktop part from lib/zandrik and
    comes up: its hand-over socket appears, and SIGTERM ends it with 0. It
    binds the talk ports, so it runs in a network namespace of its own."""
    program = os.path.join(root, "bin/zndrk32")
    if not os.path.exists(program):
        return
    if os.geteuid() != 0 or not shutil.which("unshare"):
        print(f"{label}: not root: the installed program's start is not checked")
        return
    with tempfile.TemporaryDirectory(prefix="zk-start-") as home:
        os.makedirs(os.path.join(home, "config/zandrik"))
        with open(os.path.join(home, "config/zandrik/zandrik.ini"), "w", encoding="utf-8") as f:
            f.write("[Zandrik]\nusernames=kim:\n")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_STATE_HOME=os.path.join(home, "state"))
        # The shell execs the program, so the process is the program.
        started = subprocess.Popen(["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$0"',
                                    program], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        socket = os.path.join(home, "Zandrik_IconClass")
        deadline = time.monotonic() + 20
        while not os.path.exists(socket) and started.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        came_up = os.path.exists(socket)
        if started.poll() is None:
            started.send_signal(signal.SIGTERM)
        try:
            _, err = started.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            started.kill()
            _, err = started.communicate()
        check(came_up and started.returncode == 0,
              f"{label}: the installed program did not come up (status {started.returncode}): {err}")


def check_metainfo(label, root):
    metainfo = os.path.join(root, "share/metainfo/org.zandrik.zandrik.metainfo.xml")
    if not os.path.exists(metainfo):
        return
    validate = shutil.which("appstreamcli")
    check(validate is not None, "appstreamcli is missing (scripts/install-deps.sh)")
    if validate:
        result = subprocess.run([validate, "validate", "--no-net", metainfo],
                                capture_output=True, text=True, timeout=60)
        check(result.returncode == 0, f"{label}: appstreamcli validate: {result.stdout}{result.stderr}")
    with open(metainfo, encoding="utf-8") as f:
        text = f.read()
    # It names the menu entry that is installed beside it, and the program.
    check('<launchable type="desktop-id">zandrik.desktop</launchable>' in text,
          f"{label}: the metainfo names no launchable zandrik.desktop")
    check("<binary>zndrk32</binary>" in text, f"{label}: the metainfo provides no zndrk32")


def check_man_page(label, root):
    page = os.path.join(root, "share/man/man1/zndrk32.1.gz")
    if not os.path.exists(page):
        return
    with gzip.open(page, "rt", encoding="utf-8") as f:
        text = f.read()
    check(text.startswith(".TH ZNDRK32 1 "), f"{label}: zndrk32.1 has no .TH ZNDRK32 1 line")
    for option in ("--version", "/i", "/f", "setcap cap_net_bind_service=+ep"):
        check(option.replace("-", "\\-") in text or option in text,
              f"{label}: zndrk32.1 does not mention {option}")
    man = shutil.which("man")
    if man:
        # groff's warnings about the page's own markup.
        result = subprocess.run([man, "--warnings", "-l", page], capture_output=True, text=True,
                                timeout=60, env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
        check(result.returncode == 0 and not result.stderr.strip(),
              f"{label}: man -l zndrk32.1: {result.stderr}")


def check_lintian(deb):
    lintian = shutil.which("lintian")
    check(lintian is not None, "lintian is missing (scripts/install-deps.sh)")
    if not lintian:
        return
    result = subprocess.run([lintian, "--tag-display-limit", "0", deb], capture_output=True,
                            text=True, timeout=300)
    errors = [line for line in result.stdout.splitlines() if line.startswith(("E:", "W:"))]
    check(not errors, "deb: lintian errors or warnings:\n" + "\n".join(errors))


def check_deb(cmake, build, temp):
    dpkg_deb = shutil.which("dpkg-deb")
    cpack = os.path.join(os.path.dirname(cmake), "cpack")
    if not dpkg_deb or not os.path.exists(cpack):
        print("dpkg-deb or cpack missing: the package is not checked")
        return
    out = os.path.join(temp, "deb")
    result = subprocess.run([cpack, "-G", "DEB", "-B", out, "--config",
                             os.path.join(build, "CPackConfig.cmake")],
                            capture_output=True, text=True, timeout=120)
    debs = [f for f in os.listdir(out) if f.endswith(".deb")] if os.path.isdir(out) else []
    check(result.returncode == 0 and len(debs) == 1, f"deb: cpack failed: {result.stdout}{result.stderr}")
    if not debs:
        return
    deb = os.path.join(out, debs[0])
    unpacked = os.path.join(temp, "deb-tree")
    subprocess.run([dpkg_deb, "-x", deb, unpacked], check=True, timeout=60)
    found = files_under(os.path.join(unpacked, "usr"))
    check(set(found) == set(EXPECTED), f"deb: files {sorted(found)}")
    check(found.get("bin/zndrk32") == 0o755, "deb: zndrk32 is not executable")
    entry = desktop_entry(os.path.join(unpacked, "usr/share/applications/zandrik.desktop"))
    check(entry.get("Exec") == "/usr/bin/zndrk32", f"deb: Exec {entry.get('Exec')}")
    control = os.path.join(temp, "deb-control")
    subprocess.run([dpkg_deb, "-e", deb, control], check=True, timeout=60)
    with open(os.path.join(control, "postinst"), encoding="utf-8") as f:
        postinst = f.read()
    # A command line that runs setcap on the program (not only a message naming it).
    grants = re.search(r"^\s*(if\s+!\s+)?setcap cap_net_bind_service=\+ep /usr/bin/zndrk32\b",
                       postinst, re.MULTILINE)
    check(grants is not None, "deb: postinst grants no ports")
    check(os.stat(os.path.join(control, "postinst")).st_mode & 0o111 != 0, "deb: postinst not executable")
    with open(os.path.join(control, "control"), encoding="utf-8") as f:
        fields = f.read()
    check("libcap2-bin" in fields, "deb: setcap's package is not a dependency")
    maintainer = re.search(r"^Maintainer: .+ <[^@<>\s]+@[^@<>\s]+>$", fields, re.MULTILINE)
    check(maintainer is not None, "deb: the maintainer has no address")
    check_lintian(deb)


def main():
    cmake, build = sys.argv[1], sys.argv[2]
    # As after make run, which builds only the program, its help file and
    # its sounds: the install makes the rest of what it installs.
    for made in ("man/zndrk32.1.gz", "package/changelog.gz"):
        if os.path.exists(os.path.join(build, made)):
            os.remove(os.path.join(build, made))
    with tempfile.TemporaryDirectory(prefix="zk-install-") as temp:
        prefix = os.path.join(temp, "prefix")
        install(cmake, build, prefix)
        check_tree("--prefix", prefix, prefix, build)

        destdir = os.path.join(temp, "stage")
        install(cmake, build, "/opt/zandrik-test", destdir)
        check_tree("DESTDIR", os.path.join(destdir, "opt/zandrik-test"), "/opt/zandrik-test", build)
        check(not os.path.exists("/opt/zandrik-test"), "DESTDIR: installed outside DESTDIR")

        check_deb(cmake, build, temp)
    if failures:
        print("\n".join("FAIL: " + f for f in failures))
        return 1
    print("install tree: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that includes follow the one direction of dependence:
platform -> protocol -> config -> daemon / session -> shell. A file may
include its own layer and the layers before it; the daemon and the session
never include each other. Prints every include that breaks the rule and
exits 1 when there is one."""
import pathlib
import re
import sys

RANK = {"platform": 0, "protocol": 1, "config": 2, "daemon": 3, "session": 3, "shell": 4}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(\w+)/', re.M)


def breaks(src: pathlib.Path):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in RANK:
            continue
        for used in INCLUDE.findall(path.read_text(errors="replace")):
            if used in RANK and used != layer and RANK[used] >= RANK[layer]:
                yield f"{path.relative_to(src)} includes {used}/"


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    found = list(breaks(src))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

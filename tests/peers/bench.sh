#!/usr/bin/env bash
# Benchmark of talk daemons on loopback: the real netkit talkd and, when
# given, another daemon (Zandrik), each in a fresh network namespace of its
# own, measured by the same load generator (talkd_bench.c, compiled here with
# cc into a temporary folder) in the same run. Prints one table with the
# median of the runs and the ratios (above 1: the other daemon is faster).
#
#   tests/peers/bench.sh [--runs 3] [--count 20000] [--pingpong-count 10000]
#                        [--invites 1000] [--inetutils] [--raw] [--no-spin]
#                        [--zandrik "COMMAND"]
#
# COMMAND runs through `sh -c` as root inside the namespace, in its own UTS
# namespace with host name zpc, which resolves (namespace hosts file) to
# 10.77.200.1, an address on the namespace's loopback; it must start a daemon
# that answers ntalk on 127.0.0.1:518, e.g.
#   --zandrik "QT_QPA_PLATFORM=offscreen exec build/zndrk32 ..."
# Any user may bind ports below 1024 there, so COMMAND may drop to a plain
# user (runuser -u kim -- ...). The benchmark waits (at most 30 s) for UDP
# 518 to be bound there and (at most 10 s) for a first answer, measures, then
# ends every process in the namespace. The relative path in the example
# works because COMMAND starts in the current folder.
# --inetutils adds the inetutils talkd as a third column; --raw also prints
# the generator's result lines; --no-spin lets the generator sleep between
# requests sent one at a time (see talkd_bench.c). All daemons run side by side and the runs
# take turns between them. Needs root and scripts/install-peers.sh.
# Exit 0 after a full run, 77 (skip) when namespaces cannot be made, 1 when
# a daemon did not start or a run failed. Never sends beyond loopback.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=${PYTHON:-python3}
runs=3 count=20000 pingpong=10000 invites=1000 raw=0 inetutils=0 zandrik="" spin=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --pingpong-count) pingpong=$2; shift 2 ;;
    --invites) invites=$2; shift 2 ;;
    --inetutils) inetutils=1; shift ;;
    --raw) raw=1; shift ;;
    --no-spin) spin=(--no-spin); shift ;;
    --zandrik) zandrik=$2; shift 2 ;;
    *) echo "bench: unknown option $1" >&2; exit 2 ;;
  esac
done

if ! reason=$("$python" "$here/peerlab.py" check 2>&1); then
  echo "bench: SKIP: ${reason#peerlab: SKIP: }" >&2
  exit 77
fi
"$python" -B "$here/peerlab.py" check-peers || exit $?
eval "$("$python" -B - "$here" <<'EOF'
import sys; sys.path.insert(0, sys.argv[1]); import peerlab
for key, value in peerlab.peer_binaries().items(): print(f"{key}='{value}'")
EOF
)"

work=$(mktemp -d)
# The daemons run as nobody: give them copies it can reach (the checkout may
# lie under a folder only its owner can enter).
chmod 0755 "$work"
for key in ZK_NETKIT_TALKD ZK_INETUTILS_TALKD; do
  cp -p "${!key}" "$work/$(basename "${!key}")"
  chmod 0755 "$work/$(basename "${!key}")"
  printf -v "$key" '%s' "$work/$(basename "${!key}")"
done
namespaces=()
# Ends every process in our namespaces and removes them and the work folder.
clean_up() {
  local ns pids
  for ns in "${namespaces[@]}"; do
    for signal in TERM KILL; do
      pids=$(ip netns pids "$ns" 2>/dev/null || true)
      [ -z "$pids" ] && break
      # shellcheck disable=SC2086 # one argument per pid
      kill -s "$signal" $pids 2>/dev/null || true
      for _ in $(seq 30); do
        [ -z "$(ip netns pids "$ns" 2>/dev/null)" ] && break
        sleep 0.1
      done
    done
    ip netns del "$ns" 2>/dev/null || true
    rm -rf "/etc/netns/$ns"
  done
  namespaces=()
  rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 1' INT TERM HUP

cc -O2 -std=c11 -Wall -Wextra -o "$work/talkd_bench" "$here/talkd_bench.c"

# Starts one daemon in a fresh namespace and waits until it has bound UDP 518.
start_daemon() {
  local name=$1 command=$2 ns="zkbench$$-$1"
  namespaces+=("$ns")
  ip netns add "$ns"
  ip -n "$ns" link set lo up
  ip -n "$ns" addr add 10.77.200.1/32 dev lo
  # As in the lab's PC: a daemon run as a plain user may bind 517 and 518 here.
  ip netns exec "$ns" sysctl -q -w net.ipv4.ip_unprivileged_port_start=0
  mkdir -p "/etc/netns/$ns"
  printf '127.0.0.1\tlocalhost\n10.77.200.1\tzpc\n' > "/etc/netns/$ns/hosts"
  printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' > "/etc/netns/$ns/resolv.conf"
  ip netns exec "$ns" setsid "$python" "$here/peerlab.py" _enter --hostname zpc -- sh -c "$command" \
    < /dev/null > "$work/$name.log" 2>&1 &
  local waited=0
  until ip netns exec "$ns" ss -Huln 'sport = :518' | grep -q .; do
    if [ "$waited" -ge 300 ]; then
      echo "bench: $name did not bind UDP 518 within 30 s; its output:" >&2
      cat "$work/$name.log" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
}

# Runs the generator once against the daemon of one column.
measure() {
  local name=$1 run=$2 ns="zkbench$$-$1"
  if ! ip netns exec "$ns" "$work/talkd_bench" --count "$count" --pingpong-count "$pingpong" \
      --invites "$invites" "${spin[@]}" > "$work/$name.$run" 2> "$work/$name.$run.err"; then
    echo "bench: run $run against $name failed:" >&2
    cat "$work/$name.$run" "$work/$name.$run.err" "$work/$name.log" >&2
    return 1
  fi
  sed "s/^/$name run $run: /" "$work/$name.$run" >> "$work/raw"
}

columns=(netkit)
start_daemon netkit "exec '$here/dgram_launcher.py' --bind 0.0.0.0 --port 518 -- '$ZK_NETKIT_TALKD'"
if [ "$inetutils" -eq 1 ]; then
  columns+=(inetutils)
  start_daemon inetutils "exec '$here/dgram_launcher.py' --bind 0.0.0.0 --port 518 -- '$ZK_INETUTILS_TALKD'"
fi
if [ -n "$zandrik" ]; then
  columns+=(zandrik)
  start_daemon zandrik "$zandrik"
fi
# Runs take turns, so a busy moment of the machine falls on every column alike.
for run in $(seq "$runs"); do
  for name in "${columns[@]}"; do
    measure "$name" "$run"
  done
done

[ "$raw" -eq 1 ] && cat "$work/raw"
"$python" - "$work/raw" "$runs" "$count" "$pingpong" "$invites" "${columns[@]}" <<'EOF'
import re, statistics, sys
raw, runs, count, pingpong, invites, *columns = sys.argv[1:]
titles = {"netkit": "netkit talkd", "inetutils": "inetutils talkd", "zandrik": "Zandrik"}
values = {}
refused = {}
for line in open(raw):
    left = re.match(r"(\w+) run \d+: invites left=\d+ refused=(\d+)", line)
    if left:
        refused[left.group(1)] = refused.get(left.group(1), 0) + int(left.group(2))
        continue
    match = re.match(r"(\w+) run \d+: result (.*)", line)
    if not match:
        continue
    fields = dict(item.split("=") for item in match.group(2).split())
    key = (match.group(1), fields["phase"], fields["mode"])
    values.setdefault(key, []).append(fields)

def median(column, phase, mode, field):
    found = values.get((column, phase, mode), [])
    return statistics.median(float(f[field]) for f in found) if found else None

rows = []
for phase, title in (("lookup", "LOOK_UP, empty table"), ("lookup_full", f"LOOK_UP, {invites} invitations"),
                     ("leave", "LEAVE_INVITE")):
    rows.append((title, None, None, None, None))
    rows.append(("  one at a time, requests/s", phase, "pingpong", "rate", False))
    rows.append(("  one at a time, median round trip ms", phase, "pingpong", "median_us", True))
    rows.append(("  16 in flight, requests/s", phase, "flood", "rate", False))

width = 40
head = f"{'':{width}}" + "".join(f"{titles[c]:>17}" for c in columns)
head += "".join(f"{titles[c] + ' / netkit':>26}" for c in columns[1:])
print(f"Talk daemon benchmark on loopback: median of {runs} runs, {pingpong} requests one at a time, "
      f"{count} with 16 in flight")
print(head)
for label, phase, mode, field, lower_better in rows:
    if phase is None:
        print(label)
        continue
    cells = [median(c, phase, mode, field) for c in columns]
    text = f"{label:{width}}"
    for cell in cells:
        if cell is None:
            text += f"{'-':>17}"
        elif field == "median_us":
            text += f"{cell / 1000:>17.3f}"
        else:
            text += f"{cell:>17,.0f}".replace(",", " ")
    base = cells[0]
    for cell in cells[1:]:
        if not base or not cell:
            text += f"{'-':>26}"
        else:
            ratio = base / cell if lower_better else cell / base
            text += f"{ratio:>25.2f}x"
    print(text)
lost = {c: sum(int(f["lost"]) for (col, _, _), found in values.items() if col == c for f in found)
        for c in columns}
odd = {c: sum(int(f["unexpected"]) for (col, _, _), found in values.items() if col == c for f in found)
       for c in columns}
print(f"{'lost requests (all runs)':{width}}" + "".join(f"{lost[c]:>17}" for c in columns))
print(f"{'unexpected answers (all runs)':{width}}" + "".join(f"{odd[c]:>17}" for c in columns))
# A refused invitation means the filled table held fewer than it says.
print(f"{'invitations refused while filling':{width}}"
      + "".join(f"{refused.get(c, 0):>17}" for c in columns))
print("(round-trip ratio: netkit's time over the other's; above 1 is faster everywhere)")
EOF

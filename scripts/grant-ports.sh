#!/usr/bin/env bash
# Lets the program bind the talk ports 517 and 518, which are privileged on
# Linux, by giving the binary the one capability it needs: as root at once,
# as an ordinary user through sudo (saying so first); without sudo it prints
# the command to run as root. A rebuilt binary loses the capability, so this
# runs before every start, and says nothing when there is nothing to do.
set -u
binary=$1

# getcap and setcap live in /usr/sbin (or /sbin), which is not on an
# ordinary user's PATH.
tool() {
  local dir
  for dir in /usr/sbin /sbin; do
    if [ -x "$dir/$1" ]; then
      echo "$dir/$1"
      return 0
    fi
  done
  echo "$1"
}
getcap=$(tool getcap)
setcap=$(tool setcap)
grant=(setcap cap_net_bind_service=+ep "$binary")
shown=$(printf '%q ' "${grant[@]}")
shown=${shown% }

# Nothing to grant when the low ports are open to every program already.
start=$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start 2>/dev/null || echo 1024)
if [ "$start" -le 517 ] || "$getcap" "$binary" 2>/dev/null | grep -q cap_net_bind_service; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  "$setcap" "${grant[@]:1}" || echo "grant-ports: could not run: $shown" >&2
elif command -v sudo > /dev/null; then
  echo "Granting the talk ports (UDP 517 and 518) to Zandrik through sudo:"
  echo "  sudo $shown"
  sudo "$setcap" "${grant[@]:1}" || echo "grant-ports: sudo setcap failed; Zandrik will say so when it starts." >&2
else
  echo "Zandrik needs the talk ports UDP 517 and 518, which are privileged on Linux."
  echo "There is no sudo here: run this once as root, then 'make run' again:"
  echo "  $shown"
fi
exit 0

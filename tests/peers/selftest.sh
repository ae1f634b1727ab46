#!/usr/bin/env bash
# Proves the peer lab against the real peers alone: a netkit talkd in each of
# the two namespaces (under dgram_launcher.py, on 0.0.0.0:518), the netkit
# talk client as kim on the PC (zpc) calling lee on the Unix host (zunix),
# lee seeing the ring banner and answering, text both ways, ^C at the end.
#
#   tests/peers/selftest.sh [--client netkit|inetutils]
#
# --client picks the answering client on the Unix host (the caller is always
# netkit's). Exit 0 when it all works, 77 (skip) with the reason when network
# namespaces cannot be made here, 1 on failure (with daemon logs and both
# screens on standard error). Needs scripts/install-peers.sh to have run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=${PYTHON:-python3}

if [ "${1:-}" != "--inside" ]; then
  client=netkit
  if [ "${1:-}" = "--client" ]; then client=${2:?--client needs netkit or inetutils}; fi
  ZK_SELFTEST_CLIENT=$client exec "$python" "$here/peerlab.py" run --timeout 180 \
    --unix-daemon netkit --pc-daemon netkit --term unix:lee --term pc:kim -- "$0" --inside
fi

# From here on we run inside the lab that peerlab.py made.
lab() { "$python" "$ZK_PEERLAB" "$@"; }
step() { echo "selftest: $*"; }
if [ "${ZK_SELFTEST_CLIENT:-netkit}" = inetutils ]; then answer=$ZK_INETUTILS_TALK; else answer=$ZK_NETKIT_TALK; fi

step "kim@$ZK_LAB_PC_HOST calls lee@$ZK_LAB_UNIX_ADDR"
lab type kim "$ZK_NETKIT_TALK lee@$ZK_LAB_UNIX_ADDR"
lab keys kim Enter
lab wait kim "[Waiting for your party to respond]" --timeout 20

step "lee sees the ring banner"
lab wait lee "Message from Talk_Daemon@$ZK_LAB_UNIX_HOST" --timeout 20
lab wait lee "talk: connection requested by kim@" --timeout 5

step "lee answers with $(basename "$answer") kim@$ZK_LAB_PC_ADDR"
lab type lee "$answer kim@$ZK_LAB_PC_ADDR"
lab keys lee Enter
lab wait lee "[Connection established]" --timeout 20
lab wait kim "[Connection established]" --timeout 20

step "text goes both ways, UTF-8 included"
lab type kim "hello from kim"
lab wait lee "hello from kim" --timeout 10
lab type lee "and back from lee, café"
lab wait kim "and back from lee, café" --timeout 10

step "kim ends with ^C, lee is told"
lab keys kim C-c
lab idle kim --timeout 10
if [ "$answer" = "$ZK_NETKIT_TALK" ]; then
  lab wait lee "[Connection closed. ^C to exit]" --timeout 10
fi
lab keys lee C-c
lab idle lee --timeout 10
step "PASS"

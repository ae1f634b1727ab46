#!/usr/bin/env bash
# Proves the peer lab against the real peers alone: a netkit talkd in each of
# the two namespaces (under dgram_launcher.py, on 0.0.0.0:518), the netkit
# talk client as kim on the PC (zpc) calling lee on the Unix host (zunix),
# lee seeing the ring banner and answering, text both ways, ^C at the end;
# then the same the other way round (lee calls kim, as a Unix user will call
# Zandrik's user).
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

# One call: the caller's netkit client rings, the callee answers with $answer,
# text goes both ways (UTF-8 included), the caller ends with ^C.
call_and_answer() {
  local caller=$1 callee=$2 callee_addr=$3 callee_host=$4 caller_addr=$5
  step "$caller calls $callee@$callee_addr"
  lab type "$caller" "$ZK_NETKIT_TALK $callee@$callee_addr"
  lab keys "$caller" Enter
  lab wait "$caller" "[Waiting for your party to respond]" --timeout 20

  step "$callee sees the ring banner"
  lab wait "$callee" "Message from Talk_Daemon@$callee_host" --timeout 20
  lab wait "$callee" "talk: connection requested by $caller@" --timeout 5

  step "$callee answers with $(basename "$answer") $caller@$caller_addr"
  lab type "$callee" "$answer $caller@$caller_addr"
  lab keys "$callee" Enter
  lab wait "$callee" "[Connection established]" --timeout 20
  lab wait "$caller" "[Connection established]" --timeout 20

  step "text goes both ways, UTF-8 included"
  lab type "$caller" "hello from $caller"
  lab wait "$callee" "hello from $caller" --timeout 10
  lab type "$callee" "and back from $callee, café"
  lab wait "$caller" "and back from $callee, café" --timeout 10

  step "$caller ends with ^C, $callee is told"
  lab keys "$caller" C-c
  lab idle "$caller" --timeout 10
  if [ "$answer" = "$ZK_NETKIT_TALK" ]; then
    lab wait "$callee" "[Connection closed. ^C to exit]" --timeout 10
  fi
  lab keys "$callee" C-c
  lab idle "$callee" --timeout 10
  lab keys "$caller" C-l
  lab keys "$callee" C-l
}

call_and_answer kim lee "$ZK_LAB_UNIX_ADDR" "$ZK_LAB_UNIX_HOST" "$ZK_LAB_PC_ADDR"
call_and_answer lee kim "$ZK_LAB_PC_ADDR" "$ZK_LAB_PC_HOST" "$ZK_LAB_UNIX_ADDR"
step "PASS"

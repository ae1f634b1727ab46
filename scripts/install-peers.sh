#!/usr/bin/env bash
# Installs the real Unix talk peers that the interoperability tests and the
# benchmark run against, without leaving an inet super-server behind.
#
#   scripts/install-peers.sh [DIR]        (default DIR: <repo>/build/peers)
#
# The clients `talk` (netkit) and `inetutils-talk` come from apt as long as
# they pull in no inetd; otherwise they are unpacked like the daemons. The
# daemons `talkd` (netkit in.ntalkd) and `inetutils-talkd` are never
# installed: their packages depend on an inetd that would start at once and
# take UDP 517/518 on this machine, and they conflict with each other. They
# are unpacked with `dpkg -x` into DIR/netkit and DIR/inetutils and started
# by tests/peers/dgram_launcher.py instead. DIR/peers.env names every binary
# for tests/peers/peerlab.py. Also installs tmux and iproute2.
#
# Idempotent and quiet; prints one line at the end. Uses sudo only when not
# root. Exits non-zero when an inet super-server still holds UDP 517 or 518.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-${ZK_PEERS_DIR:-$repo/build/peers}}
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
inetd_pattern='^(Inst|Conf) [^ ]*(inetd|inet-superserver)'

# Prints the packages of the list that are not installed.
list_missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

# Runs an apt-get command quietly, showing its output only when it fails.
run_quietly() {
  local out
  if ! out=$("$@" 2>&1); then
    printf '%s\n' "$out" >&2
    return 1
  fi
}

# Tells whether installing the named packages would bring an inet super-server.
pulls_inetd() {
  local plan
  plan=$("${sudo[@]}" apt-get install -s -y --no-install-recommends "$@" 2>&1) || {
    printf '%s\n' "$plan" >&2
    exit 1
  }
  grep -Eq "$inetd_pattern" <<< "$plan"
}

# Unpacks the named package into the given folder unless it is there already.
unpack_package() {
  local package=$1 target=$2 stamp
  stamp="$target/.unpacked-$package"
  [ -e "$stamp" ] && return 0
  local tmp
  tmp=$(mktemp -d)
  # apt drops to the _apt user for downloads; let it write the folder.
  chmod 0755 "$tmp"
  if getent passwd _apt > /dev/null; then chown _apt "$tmp" 2>/dev/null || true; fi
  (cd "$tmp" && apt-get download -qq "$package" > /dev/null 2>&1) || {
    run_quietly "${sudo[@]}" apt-get update -qq
    (cd "$tmp" && apt-get download -qq "$package" > /dev/null)
  }
  mkdir -p "$target"
  dpkg -x "$tmp"/*.deb "$target"
  rm -rf "$tmp"
  touch "$stamp"
}

updated=0
# Refreshes the package lists once per run, only when something is missing.
update_once() {
  if [ "$updated" -eq 0 ]; then
    run_quietly "${sudo[@]}" apt-get update -qq
    updated=1
  fi
}

# Tools, and the library the netkit daemon links against. None pulls an inetd.
mapfile -t missing < <(list_missing tmux iproute2 python3 libwrap0 util-linux passwd)
if [ ${#missing[@]} -gt 0 ]; then
  update_once
  if pulls_inetd "${missing[@]}"; then
    echo "install-peers: installing ${missing[*]} would pull in an inetd; refusing" >&2
    exit 1
  fi
  run_quietly "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The clients: from apt unless that brings an inetd, else unpacked privately.
mapfile -t missing < <(list_missing talk inetutils-talk)
clients_unpacked=0
if [ ${#missing[@]} -gt 0 ]; then
  update_once
  if pulls_inetd "${missing[@]}"; then
    clients_unpacked=1
  else
    run_quietly "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi

mkdir -p "$dir"
unpack_package talkd "$dir/netkit"
unpack_package inetutils-talkd "$dir/inetutils"

if [ "$clients_unpacked" -eq 1 ]; then
  unpack_package talk "$dir/netkit"
  unpack_package inetutils-talk "$dir/inetutils"
  netkit_talk=$dir/netkit/usr/bin/netkit-ntalk
  inetutils_talk=$dir/inetutils/usr/bin/inetutils-talk
else
  netkit_talk=/usr/bin/netkit-ntalk
  inetutils_talk=/usr/bin/inetutils-talk
fi

cat > "$dir/peers.env.tmp" <<EOF
# Written by scripts/install-peers.sh: where the real talk peers are.
ZK_NETKIT_TALKD=$dir/netkit/usr/sbin/in.ntalkd
ZK_INETUTILS_TALKD=$dir/inetutils/usr/sbin/talkd
ZK_NETKIT_TALK=$netkit_talk
ZK_INETUTILS_TALK=$inetutils_talk
EOF
mv "$dir/peers.env.tmp" "$dir/peers.env"

for binary in "$dir/netkit/usr/sbin/in.ntalkd" "$dir/inetutils/usr/sbin/talkd" "$netkit_talk" "$inetutils_talk"; do
  if [ ! -x "$binary" ]; then
    echo "install-peers: $binary is missing after installation" >&2
    exit 1
  fi
done

# An inetd installed earlier by someone else may hold the talk ports: stop it.
listeners() { ss -Hulpn 'sport = :517 or sport = :518' 2>/dev/null || true; }
if [ -n "$(listeners)" ]; then
  for unit in openbsd-inetd inetutils-inetd xinetd rlinetd; do
    if dpkg-query -W -f='${Status}' "$unit" 2>/dev/null | grep -q 'install ok installed'; then
      if command -v systemctl > /dev/null && [ -d /run/systemd/system ]; then
        "${sudo[@]}" systemctl disable --now "$unit" > /dev/null 2>&1 || true
      else
        "${sudo[@]}" service "$unit" stop > /dev/null 2>&1 || true
      fi
    fi
  done
  sleep 1
fi
held=$(listeners)
if printf '%s' "$held" | grep -q inetd; then
  echo "install-peers: an inet super-server still holds UDP 517/518:" >&2
  printf '%s\n' "$held" >&2
  exit 1
fi
if [ -n "$held" ]; then
  # A running Zandrik, say: the peer tests run in namespaces of their own.
  echo "install-peers: note: UDP 517/518 are in use on this machine (the tests do not need them):"
  printf '%s\n' "$held"
fi
echo "install-peers: talk peers ready in $dir"

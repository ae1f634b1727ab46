#!/usr/bin/env bash
# Lets the program bind the talk ports 517 and 518, which are privileged on
# Linux. As root it gives the binary the one capability it needs; otherwise
# it says how to allow it.
set -u
binary=$1
if [ "$(id -u)" -eq 0 ]; then
  setcap cap_net_bind_service=+ep "$binary" 2>/dev/null || true
elif ! getcap "$binary" 2>/dev/null | grep -q cap_net_bind_service; then
  echo "To let Zandrik answer talk requests on UDP 517 and 518, run once:"
  echo "  sudo setcap cap_net_bind_service=+ep $binary"
fi

#!/usr/bin/env bash
# Installs the Debian 12 packages Zandrik needs to build, run and test.
# As root it runs apt-get itself; otherwise through sudo; with neither it
# says what to run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6svg6 qt6-qpa-plugins libgl-dev
  libcanberra-dev libssl-dev fonts-dejavu-core desktop-file-utils dpkg-dev dbus-daemon
  xvfb xauth x11-utils libxtst6 imagemagick
  qt6-wayland weston lintian appstream man-db
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  iproute2 tmux util-linux libcap2-bin python3 procps
)

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ ${#sudo[@]} -gt 0 ] && ! command -v sudo > /dev/null; then
    echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
    echo "There is no sudo here: install them as root, then run make again:" >&2
    echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'" >&2
    exit 1
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Checks the Debian packages the build needs; installs the missing ones when
# run as root, else prints the one apt-get line that would.  Packages named
# as arguments are checked too (`make deb` adds dpkg-dev).
set -euo pipefail
# libncurses-dev: terminfo (libtinfo, libtinfo.a and term.h); no curses screen.
packages=(g++ cmake make pkg-config libncurses-dev libgtest-dev libgmock-dev libvterm-dev groff-base "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi

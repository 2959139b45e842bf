#!/usr/bin/env bash
# Installs the Debian packages DOS VORN needs to build, test and run its demo PC,
# only those that are missing; with "packaging", also those that build and check its
# packages (scripts/build-packages.sh, scripts/test-packages.sh).
set -euo pipefail
packages=(cmake make g++ pkg-config libncurses-dev libvterm-dev libtomlplusplus-dev
          libgtest-dev libgmock-dev libbenchmark-dev libpulse-dev libcrypt-dev
          groff-base locales)
if [ "${1:-}" = packaging ]; then packages+=(dpkg-dev fakeroot file rpm lintian); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Host programs the demo site's activities run: a pager, a system monitor, an editor.
command -v less >/dev/null || missing+=(less)
command -v top >/dev/null || missing+=(procps)
command -v vi >/dev/null || missing+=(vim-tiny)
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"

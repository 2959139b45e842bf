#!/usr/bin/env bash
# Builds the packages (scripts/build-packages.sh) and checks them: lintian finds no error
# in the .deb; each package installs into a scratch root, `vorn --version` and
# `vorn-setup --check` run from there, and removing it leaves nothing but the package
# manager's own records. With --system the .deb is also installed on this machine with
# apt-get (its dependencies resolved as on a stock system), run and removed again.
set -euo pipefail
cd "$(dirname "$0")/.."
system=no
[ "${1:-}" = --system ] && system=yes
bash scripts/build-packages.sh >/dev/null
out=$PWD/build-packages
deb=$(ls "$out"/vorn_*.deb)
rpm=$(ls "$out"/vorn-*.rpm 2>/dev/null || true)
version=$(sed -n 's/^project(dosvorn VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Runs the installed programs found under $1 (a root, or "" for this machine).
check_installed() {
  local root=$1 what=$2
  local shown
  shown=$(env -u VORN_DATA_DIR "$root/usr/bin/vorn" --version) || fail "$what: vorn --version exits $?"
  [[ $shown == "vorn (DOS VORN) $version"* ]] && pass "$what: vorn --version says $shown" ||
    fail "$what: vorn --version says '$shown'"
  printf '[system]\nsystem_path = %s\nhome_directory = %s\n' "'C:\\SYS\\'" "'C:\\SHELL'" >"$scratch/SITE.TOM"
  "$root/usr/bin/vorn-setup" --check "$scratch/SITE.TOM" >/dev/null && pass "$what: vorn-setup --check of a valid site" ||
    fail "$what: vorn-setup --check of a valid site"
  for path in /usr/libexec/vorn/vn5-r000 /usr/share/vorn/site.toml /usr/share/doc/vorn/copyright \
              /usr/share/doc/vorn/LICENSE /usr/share/doc/vorn/changelog.gz /usr/share/man/man1/vorn.1.gz \
              /usr/share/man/man5/vorn-site.5.gz /usr/share/man/man1/vorn-setup.1.gz \
              /usr/share/doc/vorn/examples/vorn.conf; do
    [ -e "$root$path" ] || fail "$what: $path is missing"
  done
  [ -d "$root/etc/vorn" ] || fail "$what: /etc/vorn is missing"
}

# The files of a root, less the package manager's own records.
files_of() { (cd "$1" && find . -mindepth 1 ! -path './var*' ! -path './usr/lib/sysimage*' ! -path './root/.rpmdb*' ! -type d | sort); }

# lintian: errors fail, warnings are listed.
if command -v lintian >/dev/null; then
  report=$(lintian --no-tag-display-limit "$deb" 2>/dev/null || true)
  grep -q '^E:' <<<"$report" && fail "lintian errors:"$'\n'"$(grep '^E:' <<<"$report")" || pass "lintian: no errors"
  grep '^W:' <<<"$report" || true
fi

# The .deb in a scratch root: dpkg keeps its own database there.
# The maintainer scripts run too (they honour DPKG_ROOT): the root has the list of shells
# a stock system has.
root=$scratch/deb-root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/etc"
touch "$root/var/lib/dpkg/status"
printf '/bin/sh\n/bin/bash\n' >"$root/etc/shells"
before=$(files_of "$root")
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; fail "deb: dpkg -i"; }
check_installed "$root" deb
grep -qx /usr/bin/vorn "$root/etc/shells" && pass "deb: vorn is among the shells" || fail "deb: vorn not in /etc/shells"
dpkg --root="$root" --force-depends --force-script-chrootless -r vorn >/dev/null
left=$(comm -13 <(echo "$before") <(files_of "$root"))
[ -z "$left" ] && pass "deb: removal leaves nothing" || fail "deb: left after removal: $left"
[ -d "$root/etc/vorn" ] && fail "deb: /etc/vorn left after removal (nothing of the site's is in it)"
grep -qx /usr/bin/vorn "$root/etc/shells" && fail "deb: vorn still in /etc/shells after removal"

# The .rpm, with this machine's rpm, in a scratch root of its own (its scripts would run
# chrooted there, in a root without a shell, so they are left out).
if [ -n "$rpm" ] && command -v rpm >/dev/null; then
  root=$scratch/rpm-root
  mkdir -p "$root"
  rpm --root="$root" --initdb
  rpm --root="$root" --nodeps --noscripts -i "$rpm" 2>/dev/null
  check_installed "$root" rpm
  rpm --root="$root" --nodeps --noscripts -e vorn 2>/dev/null
  left=$(files_of "$root")
  [ -z "$left" ] && pass "rpm: removal leaves nothing" || fail "rpm: left after removal: $left"
fi

# On this machine, with the real dependencies.
if [ $system = yes ]; then
  dpkg-query -W vorn >/dev/null 2>&1 && { echo "vorn is installed here already: not touching it"; exit 1; }
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
  check_installed "" system
  files=$(dpkg -L vorn | sort)
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vorn >/dev/null
  for f in $files; do [ -f "$f" ] || [ -L "$f" ] && fail "system: $f left after removal"; done
  # dpkg keeps a removed package that has a postrm until it is purged: it must hold no
  # configuration files then.
  [ -n "$(dpkg-query -W -f='${Conffiles}' vorn 2>/dev/null)" ] && fail "system: configuration files left"
  [ -d /etc/vorn ] && fail "system: /etc/vorn left after removal"
  grep -qx /usr/bin/vorn /etc/shells && fail "system: vorn still in /etc/shells after removal"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq vorn >/dev/null
  dpkg-query -W vorn >/dev/null 2>&1 && fail "system: vorn still known to dpkg after purge"
  pass "system: installed, run and removed"
fi

[ $failures -eq 0 ] && echo "packages: all checks passed" || { echo "packages: $failures checks failed"; exit 1; }

#!/usr/bin/env bash
# The drive layer on big directories, deep trees and a big file: our interpreter (whole
# process, `vorn --command`) against the host's own tools doing the same, side by side.
# Usage: bench/drive_bench.sh [build-dir] [files] [depth] [big-file-MB]
set -euo pipefail
build=${1:-build}
files=${2:-2000}
depth=${3:-1000}
bigmb=${4:-1024}
vorn="$(cd "$build" && pwd)/bin/vorn"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vorn" --init "$work/pc" >/dev/null
c="$work/pc/c"

seconds() {  # wall time of a command in seconds, its output dropped
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN {printf "%.3f", ns / 1e9}'
}
median() {  # the median of five runs of a command that can be repeated
  local times=()
  for _ in 1 2 3 4 5; do times+=("$(seconds "$@")"); done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
ours() { "$vorn" --pc "$work/pc" --command "$1"; }
line() { printf '%-44s %9s s   %-34s %9s s\n' "$1" "$2" "$3" "$4"; }

fill() {  # fill DIR N: N small files F0001.TXT ...
  mkdir -p "$1"
  for i in $(seq 1 "$2"); do printf 'file %d\r\n' "$i" >"$1/F$(printf %04d "$i").TXT"; done
}

echo "vorn (whole process)                          time        host                               time"
fill "$c/SRC" "$files"
mkdir -p "$c/DST" "$work/cp-dst"
line "COPY \\SRC\\*.* \\DST ($files files)" "$(seconds ours 'COPY \SRC\*.* \DST')" \
  "cp SRC/* DST/" "$(seconds sh -c "cp '$c'/SRC/* '$work/cp-dst/'")"

cp -r "$c/SRC" "$work/mv-src"
line "REN \\SRC\\*.TXT *.BAK ($files files)" "$(seconds ours 'REN \SRC\*.TXT *.BAK')" \
  "sh loop of mv" "$(seconds sh -c "cd '$work/mv-src' && for f in *.TXT; do mv \"\$f\" \"\${f%.TXT}.BAK\"; done")"

fill "$c/HUGE" 5000
line "DIR \\HUGE|SORT /+13>C:\\OUT (5000 files)" "$(median ours 'DIR \HUGE|SORT /+13>C:\OUT')" \
  "ls -l | sort -k5 -n (median of 5)" "$(median sh -c "ls -l '$c/HUGE' | sort -k5 -n >'$work/out'")"

python3 - "$c/DEEP" "$depth" <<'PY'
import os, sys
path = sys.argv[1]
os.makedirs(path)
fd = os.open(path, os.O_RDONLY)
for i in range(int(sys.argv[2])):  # one directory and one file per level
    os.mkdir("D", dir_fd=fd)
    with open(os.open("F.TXT", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "w") as f:
        f.write("x")
    nxt = os.open("D", os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    fd = nxt
PY
line "TREE C: (with $depth levels)" "$(median ours 'TREE C:')" \
  "find C (median of 5)" "$(median find "$c")"
line "CHKDSK C: (with $depth levels)" "$(median ours 'CHKDSK C:')" \
  "du -s (median of 5)" "$(median du -s "$c")"
line "BACKUP C:\\DEEP\\*.* A: /S ($depth levels)" "$(seconds sh -c "echo x | '$vorn' --pc '$work/pc' --command 'BACKUP C:\\DEEP\\*.* A: /S'")" \
  "tar -cf" "$(seconds tar -cf "$work/deep.tar" -C "$c" DEEP)"
rm -rf "$c/DEEP"
line "RESTORE A: C:\\DEEP\\*.* /S ($depth levels)" "$(seconds sh -c "echo x | '$vorn' --pc '$work/pc' --command 'RESTORE A: C:\\DEEP\\*.* /S'")" \
  "tar -xf" "$(seconds tar -xf "$work/deep.tar" -C "$work")"
echo "  restored: $(find "$c/DEEP" -name F.TXT 2>/dev/null | wc -l) of $depth files"

head -c "$((bigmb * 1024 * 1024))" /dev/zero >"$c/BIG.DAT"
peak=$( { /usr/bin/time -f '%M' "$vorn" --pc "$work/pc" --command 'COPY \BIG.DAT \BIG2.DAT' >/dev/null; } 2>&1 | tail -1)
cpPeak=$( { /usr/bin/time -f '%M' cp "$c/BIG.DAT" "$work/big.cp" >/dev/null; } 2>&1 | tail -1)
printf '%-44s %9s KB  %-34s %9s KB\n' "COPY \\BIG.DAT \\BIG2.DAT (${bigmb} MB) peak RSS" "$peak" "cp peak RSS" "$cpPeak"
cmp -s "$c/BIG.DAT" "$c/BIG2.DAT" && echo "  copy identical" || echo "  COPY DIFFERS"

#!/usr/bin/env bash
# DIR of a 500-file directory sorted by size into a file, through our interpreter
# (whole process) against the host's ls | sort pipeline, side by side.
# Usage: bench/dir_sort_bench.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-30}
vorn="$build/bin/vorn"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vorn" --init "$work/pc" >/dev/null
big="$work/pc/c/BIG"
mkdir -p "$big"
for i in $(seq 1 500); do head -c $((i * 37 % 9000)) /dev/zero >"$big/F$(printf %04d "$i").DAT"; done

median_ms() {  # runs a command $runs times, prints the median wall time in ms
  local times=()
  for _ in $(seq 1 "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]/1000}'
}

ours=$(median_ms "$vorn" --pc "$work/pc" --command 'DIR \BIG|SORT /+13>C:\OUT')
host=$(median_ms sh -c "ls -l '$big' | sort -k5 -n >'$work/out'")
lines=$(wc -l <"$work/pc/c/OUT" 2>/dev/null || echo 0)
echo "DIR \\BIG|SORT /+13>C:\\OUT (vorn --command): median ${ours} ms over $runs runs, $lines lines written"
echo "sh -c 'ls -l BIG | sort -k5 -n >out':        median ${host} ms over $runs runs"

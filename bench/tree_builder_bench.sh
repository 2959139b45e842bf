#!/usr/bin/env bash
# The tree builder VN5-R021 on a drive of 249 directories (three files in each), whole
# process, against the host's find | sort into a file, side by side. For reference also
# the builder started through the interpreter, as the file manager starts it.
# Usage: bench/tree_builder_bench.sh [build-dir] [runs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-30}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT
"$build/bin/vorn" --init "$work/pc" >/dev/null
drive="$work/pc/a"

# Ten directories in the root, eight in each, two in each of those, until 249.
made=0
for t in $(seq 1 10); do
  for s in $(seq 1 8); do
    for u in 1 2; do
      for dir in "T$t" "T$t/S$s" "T$t/S$s/U$u"; do
        if [ ! -d "$drive/$dir" ] && [ "$made" -lt 249 ]; then
          mkdir -p "$drive/$dir"
          made=$((made + 1))
          for f in 1 2 3; do echo data >"$drive/$dir/F$f.TXT"; done
        fi
      done
    done
  done
done

median_ms() {  # runs a command $runs times, prints the median wall time in ms
  local times=()
  for _ in $(seq 1 "$runs"); do
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    times+=($(((${end/./} - ${start/./}))))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]/1000}'
}

# The PC is named in the environment beforehand: the builder's process alone is timed.
export VORN_PC="$work/pc"
ours=$(median_ms "$build/bin/vn5-r021" /A)
lines=$(wc -l <"$drive/VN5-AP21")
host=$(median_ms sh -c "find '$drive' -type d | LC_ALL=C sort >'$work/out'")
interpreted=$(median_ms "$build/bin/vorn" --pc "$work/pc" --command 'C:\SYS\VN5-R021/A')
echo "drive A: $made directories"
echo "VN5-R021 /A (whole process):                  median ${ours} ms over $runs runs, $lines lines in VN5-AP21"
echo "sh -c 'find A -type d | LC_ALL=C sort >file': median ${host} ms over $runs runs"
echo "vorn --command 'C:\\SYS\\VN5-R021/A':            median ${interpreted} ms over $runs runs"

#!/usr/bin/env bash
# Our commands against the host's own tools doing the same work, as interleaved pairs:
# ours and the host's in turns, several rounds, min/median/max of each and the ratio of
# the medians; rows over several sizes print the growth exponent (the slope of log time
# over log size, first to last). The data lives on tmpfs (/dev/shm) so that the disk's
# noise stays out. Every figure is the whole process (`vorn --pc PC --command LINE`).
# Usage: bench/host_pairs_bench.sh [build-dir] [rounds] [row...]
#   rows: deep for filesof batch sort find more copy ver dirsort (default: all)
#   DEPTHS="500 1000 2000 5000" FILES="500 2000 8000 32000" LINES="2500 10000 40000"
#   SORT_MB="12 50" FIND_MB="25 100" (also MORE's) override the sizes; KINDS="chkdsk tree" picks
#   deep rows (chkdsk tree backup restore xcopy attrib).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
shift $(($# < 2 ? $# : 2))
rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(deep for batch sort find more copy ver dirsort)
depths=${DEPTHS:-500 1000 2000 5000}
files=${FILES:-500 2000 8000 32000}
lines=${LINES:-2500 10000 40000}
sortMb=${SORT_MB:-12 50}
findMb=${FIND_MB:-25 100}
vorn="$build/bin/vorn"
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/vorn-pairs.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$vorn" --init "$work/pc" >/dev/null
pc="$work/pc"
c="$pc/c"
a="$pc/a"

now_us() { echo "${EPOCHREALTIME/./}"; }
# stats LIST: "min median max" in seconds of a list of microsecond figures
stats() { printf '%s\n' "$@" | sort -n | awk '{t[NR]=$1} END {printf "%.4f %.4f %.4f", t[1]/1e6, t[int((NR+1)/2)]/1e6, t[NR]/1e6}'; }

# pair LABEL SIZE PREPARE OURS HOST: runs PREPARE (may be ":") before each of OURS and
# HOST, in turns, $rounds rounds; prints one line and remembers the medians for growth.
# Both write to a file (GNU grep, for one, stops at the first match when it writes to
# /dev/null).
declare -a growthSizes=() growthOurs=() growthHost=()
pair() {
  local label=$1 size=$2 prepare=$3 ours=$4 host=$5 o=() h=() start
  for _ in $(seq 1 "$rounds"); do
    eval "$prepare"; start=$(now_us); eval "$ours" >"$work/pair.out" 2>&1 || true; o+=($(($(now_us) - start)))
    eval "$prepare"; start=$(now_us); eval "$host" >"$work/pair.out" 2>&1 || true; h+=($(($(now_us) - start)))
  done
  read -r omin omed omax <<<"$(stats "${o[@]}")"
  read -r hmin hmed hmax <<<"$(stats "${h[@]}")"
  printf '%-34s %8s | ours %7.3f %7.3f %7.3f | host %7.3f %7.3f %7.3f | %6.2fx\n' \
    "$label" "$size" "$omin" "$omed" "$omax" "$hmin" "$hmed" "$hmax" \
    "$(awk -v a="$omed" -v b="$hmed" 'BEGIN {print (b > 0 ? a / b : 0)}')"
  growthSizes+=("$size"); growthOurs+=("$omed"); growthHost+=("$hmed")
}
growth() {  # prints the growth exponent of the rows since the last call, then forgets them
  local n=${#growthSizes[@]}
  if [ "$n" -ge 2 ]; then
    awk -v s0="${growthSizes[0]}" -v s1="${growthSizes[n - 1]}" -v o0="${growthOurs[0]}" -v o1="${growthOurs[n - 1]}" \
      -v h0="${growthHost[0]}" -v h1="${growthHost[n - 1]}" \
      'BEGIN {printf "%-34s          growth: ours size^%.2f, host size^%.2f\n", "", log(o1/o0)/log(s1/s0), log(h1/h0)/log(s1/s0)}'
  fi
  growthSizes=(); growthOurs=(); growthHost=()
}
ours() { "$vorn" --pc "$pc" --command "$1"; }
peak_kb() { /usr/bin/time -o "$work/peak" -f '%M' "$@" >/dev/null 2>&1 || true; cat "$work/peak"; }

deep_tree() {  # deep_tree DIR DEPTH: one directory D and one file F.TXT on each level
  python3 - "$1" "$2" <<'PY'
import os, sys
os.makedirs(sys.argv[1])
fd = os.open(sys.argv[1], os.O_RDONLY)
for _ in range(int(sys.argv[2])):
    os.mkdir("D", dir_fd=fd)
    os.close(os.open("F.TXT", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd))
    nxt = os.open("D", os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    fd = nxt
PY
}
fill() {  # fill DIR N: N small files F00001.TXT ...
  mkdir -p "$1"
  (cd "$1" && seq -f 'F%05g.TXT' 1 "$2" | while read -r f; do printf 'file %s\r\n' "$f" >"$f"; done)
}
gone() { rm -rf "$@"; }
text_lines() {  # text_lines FILE MB: MB of short CR LF lines, every third with an "x"
  python3 - "$1" "$2" <<'PY'
import sys
size, line = int(sys.argv[2]) << 20, b"a line of text that has an x in it now and then %d\r\n"
with open(sys.argv[1], "wb") as f:
    i = 0
    while f.tell() < size:
        f.write(line % i if i % 3 == 0 else b"a plain line of words without that letter %d\r\n" % i); i += 1
PY
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds; data on $base"
printf '%-34s %8s | %-28s | %-28s | %s\n' case size "ours min/median/max s" "host min/median/max s" ratio

for row in "${rows[@]}"; do
  case $row in
  deep)
    for kind in ${KINDS:-chkdsk tree backup restore xcopy attrib}; do
      for d in $depths; do
        gone "$c/DEEP" "$work/DEEP"; deep_tree "$c/DEEP" "$d"
        case $kind in
        chkdsk) pair "CHKDSK C: vs du -s" "$d" : "ours 'CHKDSK C:'" "du -s '$c'" ;;
        tree) pair "TREE C: vs find" "$d" : "ours 'TREE C:'" "find '$c'" ;;
        backup) pair "BACKUP C:\\DEEP\\*.* A: /S vs tar c" "$d" "gone '$a'/*" \
          "echo x | ours 'BACKUP C:\\DEEP\\*.* A: /S'" "tar -cf '$work/deep.tar' -C '$c' DEEP"
          gone "$a"/*; echo x | ours 'BACKUP C:\DEEP\*.* A: /S' >/dev/null 2>&1 || true
          echo "  saved: $(grep -c '^FILE ' "$a/CONTROL.001" 2>/dev/null || echo 0) of $d files"
          gone "$a"/* ;;
        restore)
          echo x | ours 'BACKUP C:\DEEP\*.* A: /S' >/dev/null 2>&1 || true
          tar -cf "$work/deep.tar" -C "$c" DEEP
          pair "RESTORE A: C:\\DEEP\\*.* /S vs tar x" "$d" "gone '$c/DEEP' '$work/DEEP'" \
            "echo x | ours 'RESTORE A: C:\\DEEP\\*.* /S'" "tar -xf '$work/deep.tar' -C '$work'"
          gone "$c/DEEP"; echo x | ours 'RESTORE A: C:\DEEP\*.* /S' >/dev/null 2>&1 || true
          gone "$work/DEEP"; tar -xf "$work/deep.tar" -C "$work" 2>/dev/null || true
          echo "  restored: ours $(find "$c/DEEP" -name F.TXT 2>/dev/null | wc -l), host $(find "$work/DEEP" -name F.TXT 2>/dev/null | wc -l) of $d files"
          gone "$a"/* ;;
        xcopy)
          pair "XCOPY C:\\DEEP C:\\COPY\\ /S vs cp -r" "$d" "gone '$c/COPY' '$work/COPY'" \
            "ours 'XCOPY C:\\DEEP C:\\COPY\\ /S'" "cp -r '$c/DEEP' '$work/COPY'"
          gone "$c/COPY"; ours 'XCOPY C:\DEEP C:\COPY\ /S' >/dev/null 2>&1 || true
          echo "  copied: $(find "$c/COPY" -name F.TXT | wc -l) of $d files"
          gone "$c/COPY" "$work/COPY" ;;
        attrib)
          pair "ATTRIB +R C:\\DEEP\\*.* /S vs chmod" "$d" "chmod -R u+w '$c/DEEP'" \
            "ours 'ATTRIB +R C:\\DEEP\\*.* /S'" "find '$c/DEEP' -type f -exec chmod a-w {} +"
          chmod -R u+w "$c/DEEP" ;;
        esac
      done
      growth
    done
    gone "$c/DEEP" "$work/DEEP" ;;
  for)
    for n in $files; do
      gone "$c/S"; fill "$c/S" "$n"
      printf '@ECHO OFF\r\nFOR %%%%F IN (\\S\\*.*) DO ECHO %%%%F\r\n' >"$c/FORS.BAT"
      pair "FOR %%F IN (\\S\\*.*) vs dash" "$n" : "ours 'FORS'" "dash -c 'cd $c && for f in S/*; do echo \$f; done'"
    done
    growth; gone "$c/S" ;;
  batch)
    for n in $lines; do
      python3 - "$c/LINES.BAT" "$work/lines.sh" "$n" <<'PY'
import sys
bat, sh, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(bat, "w", newline="") as b, open(sh, "w") as s:
    b.write("@ECHO OFF\r\n")
    for i in range(n // 3):
        b.write(f"SET V=X{i}\r\nIF \"%V%\"==\"X{i}\" ECHO %V%\r\nIF NOT \"%V%\"==\"Y\" SET W=%V%\r\n")
        s.write(f"V=X{i}\nif [ \"$V\" = \"X{i}\" ]; then echo $V; fi\nif ! [ \"$V\" = Y ]; then W=$V; fi\n")
PY
      pair "SET/IF/ECHO batch vs dash" "$n" : "ours 'LINES'" "dash '$work/lines.sh'"
    done
    growth; gone "$c/LINES.BAT" ;;
  sort)
    for mb in $sortMb; do
      python3 - "$c/IN.TXT" "$mb" <<'PY'
import random, sys
random.seed(1)
size, out = int(sys.argv[2]) << 20, []
total = 0
while total < size:
    line = "%08d %s\r\n" % (random.randrange(10**8), "".join(random.choice("abcdefghij") for _ in range(random.randrange(10, 70))))
    out.append(line); total += len(line)
open(sys.argv[1], "w", newline="").write("".join(out))
PY
      pair "SORT <IN >OUT vs LC_ALL=C sort" "${mb}MB" : "ours 'SORT <IN.TXT >OUT.TXT'" "LC_ALL=C sort '$c/IN.TXT' >'$work/out'"
      echo "  peak RSS: ours $(peak_kb "$vorn" --pc "$pc" --command 'SORT <IN.TXT >OUT.TXT') KB, host $(peak_kb env LC_ALL=C sort "$c/IN.TXT" -o "$work/out") KB, input $(($(stat -c %s "$c/IN.TXT") / 1024)) KB"
    done
    gone "$c/IN.TXT" "$c/OUT.TXT" ;;
  find)
    for mb in $findMb; do
      text_lines "$c/IN.TXT" "$mb"
      pair "FIND /C \"x\" vs grep -c" "${mb}MB" : "ours 'FIND /C \"x\" IN.TXT'" "grep -c x '$c/IN.TXT'"
      pair "FIND \"x\" >OUT vs grep >out" "${mb}MB" : "ours 'FIND \"x\" IN.TXT >OUT.TXT'" "grep x '$c/IN.TXT' >'$work/out'"
      pair "FIND /C \"x\" <IN vs grep -c <in" "${mb}MB" : "ours 'FIND /C \"x\" <IN.TXT'" "grep -c x <'$c/IN.TXT'"
      pair "TYPE IN|FIND /C \"x\" vs cat|grep -c" "${mb}MB" : "ours 'TYPE IN.TXT|FIND /C \"x\"'" "cat '$c/IN.TXT' | grep -c x"
      echo "  peak RSS of FIND \"x\": ours $(peak_kb "$vorn" --pc "$pc" --command 'FIND "x" IN.TXT') KB, host $(peak_kb grep x "$c/IN.TXT") KB"
      echo "  peak RSS of FIND \"x\" <IN: ours $(peak_kb "$vorn" --pc "$pc" --command 'FIND "x" <IN.TXT') KB;" \
        "TYPE IN|FIND \"x\": ours $(peak_kb "$vorn" --pc "$pc" --command 'TYPE IN.TXT|FIND "x"') KB"
    done
    gone "$c/IN.TXT" "$c/OUT.TXT" ;;
  more)
    # MORE waits for a key after each screenful: ours is given Enter keys without end; the
    # host's more, writing to a file, copies its input.
    for mb in $findMb; do
      text_lines "$c/IN.TXT" "$mb"
      pair "MORE <IN vs more <in" "${mb}MB" : "yes | ours 'MORE <IN.TXT'" "more <'$c/IN.TXT'"
      echo "  peak RSS of MORE <IN: ours $(yes | peak_kb "$vorn" --pc "$pc" --command 'MORE <IN.TXT') KB;" \
        "TYPE IN|MORE: ours $(yes | peak_kb "$vorn" --pc "$pc" --command 'TYPE IN.TXT|MORE') KB"
    done
    gone "$c/IN.TXT" ;;
  copy)
    for n in $files; do
      gone "$c/S"; fill "$c/S" "$n"
      pair "COPY \\S\\*.* \\T vs cp" "$n" "gone '$c/T' '$work/T'; mkdir '$c/T' '$work/T'" \
        "ours 'COPY \\S\\*.* \\T'" "cp '$c'/S/* '$work/T/'"
    done
    growth
    for n in $files; do  # over the files of an earlier copy: each target name is taken
      gone "$c/S" "$c/T" "$work/T"; fill "$c/S" "$n"; mkdir "$c/T" "$work/T"
      cp "$c"/S/* "$c/T/"; cp "$c"/S/* "$work/T/"
      pair "COPY \\S\\*.* \\T over them vs cp" "$n" : "ours 'COPY \\S\\*.* \\T'" "cp '$c'/S/* '$work/T/'"
    done
    growth; gone "$c/S" "$c/T" "$work/T" ;;
  ver)
    pair "--command VER vs bash -c true" 1 : "ours VER" "bash -c true"
    pair "--command VER vs bash -c true" 1 : "ours VER" "bash -c true" ;;
  dirsort)
    for n in $files; do
      gone "$c/S"; fill "$c/S" "$n"
      pair "DIR|SORT /+13 vs ls -l|sort" "$n" : "ours 'DIR \\S|SORT /+13>C:\\OUT'" "ls -l '$c/S' | sort -k5 -n >'$work/out'"
    done
    growth; gone "$c/S" "$c/OUT" ;;
  *) echo "unknown row $row" >&2; exit 2 ;;
  esac
done

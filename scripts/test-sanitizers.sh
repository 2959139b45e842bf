#!/usr/bin/env bash
# Builds DOS VORN with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs the whole test suite there: the programs the tests start are
# built the same way, so a fault in any of them fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
generator=()
if [ ! -f build-sanitize/CMakeCache.txt ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
# Warnings are the test build's to check: with the sanitizers' instrumentation GCC warns
# of uninitialised values inside the standard library that are none.
cmake -S . -B build-sanitize "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON \
  -DVORN_WERROR=OFF -DVORN_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"${VORN_JOBS:-$(nproc)}"
# A finding ends the program with an error; leaks of a program that ends by exec or exit
# while a screen or state is still held are not findings.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=0:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd build-sanitize
ctest --output-on-failure -j"${VORN_JOBS:-$(nproc)}" --timeout 600

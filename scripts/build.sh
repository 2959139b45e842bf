#!/usr/bin/env bash
# Configures and builds DOS VORN into build/ (programs in build/bin): everything, or the
# targets named (bash scripts/build.sh vorn_programs). A new build/ uses Ninja when it is
# installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
generator=()
if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
# VORN_WERROR=ON (as scripts/test.sh sets it) makes every compiler warning an error.
options=()
if [ -n "${VORN_WERROR:-}" ]; then options+=(-DVORN_WERROR="$VORN_WERROR"); fi
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${targets[@]}"

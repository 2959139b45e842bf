#!/usr/bin/env bash
# Builds DOS VORN (warnings are errors) and runs its whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
VORN_WERROR=ON bash scripts/build.sh
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 300

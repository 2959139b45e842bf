#!/usr/bin/env bash
# Builds DOS VORN's programs (not the tests) and boots its demo PC (made on first use in
# ~/.local/share/vorn/pc).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh vorn_programs
exec build/bin/vorn "$@"

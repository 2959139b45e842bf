#!/usr/bin/env bash
# Builds DOS VORN and boots its demo PC (made on first use in ~/.local/share/vorn/pc).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/bin/vorn "$@"

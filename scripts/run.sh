#!/usr/bin/env bash
# Builds the programs for the Linux desktop and starts one of them (Tumbrik by default):
#   scripts/run.sh [Tumbrik|Lorvane_1]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-Tumbrik}
case "$program" in Tumbrik|Lorvane_1) ;; *) echo "usage: scripts/run.sh [Tumbrik|Lorvane_1]" >&2; exit 2 ;; esac

scripts/install-deps.sh build fltk
cmake --preset release >/dev/null
cmake --build --preset release --target "$program" -- -j2 >/dev/null
if [ -z "${DISPLAY:-}" ]; then
  echo "Built build/release/bin/$program; DISPLAY is not set, so there is no desktop to show it on." >&2
  exit 1
fi
exec "build/release/bin/$program"

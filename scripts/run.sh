#!/usr/bin/env bash
# Builds the programs for the Linux desktop and starts one of them (Tumbrik by default), or
# builds the browser site and serves it on 127.0.0.1:
#   scripts/run.sh [Tumbrik|Lorvane_1]
#   scripts/run.sh --web [PORT]        (PORT 8000 by default)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--web" ]; then
  port=${2:-8000}
  scripts/install-deps.sh web
  cmake --preset web >/dev/null
  cmake --build --preset web --target site -- -j2 >/dev/null
  echo "Serving build/web/site at http://127.0.0.1:$port/ (Ctrl+C stops it)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
fi

program=${1:-Tumbrik}
case "$program" in Tumbrik|Lorvane_1) ;; *) echo "usage: scripts/run.sh [Tumbrik|Lorvane_1] | --web [PORT]" >&2; exit 2 ;; esac

scripts/install-deps.sh build fltk
cmake --preset release >/dev/null
cmake --build --preset release --target "$program" -- -j2 >/dev/null
if [ -z "${DISPLAY:-}" ]; then
  echo "Built build/release/bin/$program; DISPLAY is not set, so there is no desktop to show it on." >&2
  exit 1
fi
exec "build/release/bin/$program"

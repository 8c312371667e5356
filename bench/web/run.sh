#!/usr/bin/env bash
# The browser benchmarks (bench/web/bench.js) on the web preset's site, in Chromium (W1 also in Firefox):
#   bench/web/run.sh            the full run (exits 1 if a target is missed)
#   bench/web/run.sh --short    every benchmark once, briefly; fails only if one is broken
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh web >/dev/null
command -v npm >/dev/null || scripts/install-deps.sh web-npm >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web --target site -- -j2 >/dev/null
[ -d tests/e2e/web/node_modules ] || (cd tests/e2e/web && npm ci --no-audit --no-fund --loglevel=error)
exec node bench/web/bench.js "$@"

#!/usr/bin/env bash
# Builds and runs every test: unit and end-to-end tests on the Linux desktop build, the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the layout fuzzer for a
# minute, the Windows builds with their end-to-end tests under Wine, the browser build with its
# tests in Chromium and Firefox, and the release files (built, installed and removed, built again
# and compared). Installs what it needs.
#   scripts/test.sh            everything
#   FUZZ_SECONDS=10 scripts/test.sh
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build fltk e2e wayland-e2e install-check bench win32 web release || exit 1

passed=0
failed=0
failures=()
step() {
  local name=$1
  shift
  echo
  echo "=== $name"
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$name")
  fi
}

desktop() {
  cmake --preset dev >/dev/null && cmake --build --preset dev -- -j2 && ctest --preset dev -j2
}
sanitized() {
  cmake --preset asan >/dev/null && cmake --build --preset asan -- -j2 && ctest --preset asan -j2
}
fuzz() {
  local work
  work=$(mktemp -d)
  cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -- -j2 &&
    build/fuzz/bin/layout_fuzz -max_total_time="${FUZZ_SECONDS:-60}" -timeout=25 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix=build/fuzz/ "$work" fuzz/corpus 2>&1 | tail -n 12
  local rc=${PIPESTATUS[0]}
  rm -rf "$work"
  return "$rc"
}

step "Linux desktop build: unit and end-to-end tests" desktop
step "Unit tests under ASan and UBSan" sanitized
step "Layout fuzzer" fuzz
if [ -x scripts/test-windows.sh ]; then
  step "Windows builds and end-to-end tests under Wine" scripts/test-windows.sh
fi
if [ -x scripts/test-web.sh ]; then
  step "Browser build and its tests in Chromium and Firefox" scripts/test-web.sh
fi
if [ -x scripts/test-release.sh ]; then
  step "Release files: package, install, archive, reproducibility" scripts/test-release.sh
fi
if [ -x bench/run.sh ]; then
  step "Benchmarks (short run)" bench/run.sh --short
fi
if [ -x bench/web/run.sh ]; then
  step "Browser benchmarks (short run)" bench/web/run.sh --short
fi

echo
for f in "${failures[@]}"; do echo "FAILED: $f"; done
echo "steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

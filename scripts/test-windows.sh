#!/usr/bin/env bash
# Builds the Windows programs (presets win32-i686, the deliverables, and win32-x86_64), checks
# the 32-bit executables, and runs the end-to-end tests on the 64-bit build under Wine (32-bit
# code cannot run on this machine). Installs what it needs from scripts/packages/win32.txt.
# Closes with "N passed, N failed"; exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."

. scripts/lib/checks.sh

build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -- -j2
}

check "packages from scripts/packages/win32.txt" scripts/install-deps.sh win32 || finish
check "build win32-i686" build win32-i686
check "build win32-x86_64" build win32-x86_64

bin32=build/win32-i686/bin
if [ -f "$bin32/Tumbrik.exe" ] && [ -f "$bin32/Lorvane_1.exe" ]; then
  check "Tumbrik.exe (i686) is a self-contained program" scripts/check-windows-exe.sh "$bin32/Tumbrik.exe"
  check "Lorvane_1.exe (i686) is a self-contained program" scripts/check-windows-exe.sh "$bin32/Lorvane_1.exe"
else
  check "i686 executables built" false
fi

bin64=build/win32-x86_64/bin
if [ -f "$bin64/Tumbrik.exe" ] && [ -f "$bin64/Lorvane_1.exe" ]; then
  log=$(mktemp)
  python3 tests/e2e/wine/run_e2e.py "$bin64" build/win32-x86_64/wine-e2e 2>&1 | tee "$log"
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
  rm -f "$log"
  if [ -n "$summary" ]; then
    passed=$((passed + $(cut -d' ' -f1 <<<"$summary")))
    failed=$((failed + $(cut -d' ' -f3 <<<"$summary")))
  else
    check "Wine end-to-end tests ran to the end" false
  fi
else
  check "x86_64 executables built for the Wine tests" false
fi
finish

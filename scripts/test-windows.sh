#!/usr/bin/env bash
# Builds the Windows programs (presets win32-i686, the deliverables, and win32-x86_64), checks
# the 32-bit executables, and runs the end-to-end tests (tests/e2e/wine) on the executables of
# the release archive (dist/, made by scripts/package.sh win32, unpacked under build/win32-i686)
# under 32-bit Wine: scripts/wine32.sh makes that Wine once, an i386 Debian tree in build/wine32,
# and reuses it. On a machine whose kernel runs no 32-bit code, or when FORMS_WINE32=0 asks for
# it, the tests run on the x86_64 build under the host's wine64 instead, and the script says so.
# Installs what it needs from scripts/packages/win32.txt. Closes with "N passed, N failed"; exits
# non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."

. scripts/lib/checks.sh

build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -- -j2
}

# The end-to-end suite on one build; its counts join this script's.
e2e() {
  local bin=$1 work=$2
  shift 2
  local log
  log=$(mktemp)
  python3 tests/e2e/wine/run_e2e.py "$bin" "$work" "$@" 2>&1 | tee "$log"
  local summary
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
  rm -f "$log"
  if [ -n "$summary" ]; then
    passed=$((passed + $(cut -d' ' -f1 <<<"$summary")))
    failed=$((failed + $(cut -d' ' -f3 <<<"$summary")))
  else
    check "Wine end-to-end tests ran to the end" false
  fi
}

check "packages from scripts/packages/win32.txt" scripts/install-deps.sh win32 || finish
check "build win32-i686" build win32-i686
# Not shipped: built so that the backend stays right for 64-bit Windows too.
check "build win32-x86_64" build win32-x86_64

bin32=build/win32-i686/bin
if [ -f "$bin32/Tumbrik.exe" ] && [ -f "$bin32/Lorvane_1.exe" ]; then
  check "Tumbrik.exe (i686) is a self-contained program" scripts/check-windows-exe.sh "$bin32/Tumbrik.exe"
  check "Lorvane_1.exe (i686) is a self-contained program" scripts/check-windows-exe.sh "$bin32/Lorvane_1.exe"
else
  check "i686 executables built" false
fi

# What the user gets: the release archive (scripts/package.sh win32, into dist/), unpacked into a
# folder whose path has spaces and Cyrillic letters.
unpack() {
  local into="build/win32-i686/release/Загрузки и игры"
  rm -rf build/win32-i686/release && mkdir -p "$into" && unzip -q dist/*-win32.zip -d "$into" &&
    [ -f "$into"/*-win32/Tumbrik.exe ] && [ -f "$into"/*-win32/Lorvane_1.exe ]
}

# What is shipped is what is tested: the i686 executables under 32-bit Wine, wherever the kernel
# runs 32-bit code.
if [ "${FORMS_WINE32:-1}" = 1 ] && scripts/wine32.sh native; then
  if check "the 32-bit Wine in build/wine32 (scripts/wine32.sh)" scripts/wine32.sh make &&
    check "the Windows release archive (scripts/package.sh win32)" scripts/package.sh win32 &&
    check "the archive unpacked" unpack; then
    e2e "$(echo build/win32-i686/release/*/*-win32)" build/win32-i686/wine-e2e --wine32 scripts/wine32.sh \
      --programs build/win32-i686/tests/e2e/wine
  fi
else
  if [ "${FORMS_WINE32:-1}" = 1 ]; then
    echo "NOTE: this machine's kernel runs no 32-bit code: the end-to-end tests run on the x86_64 build"
  else
    echo "NOTE: FORMS_WINE32=0: the end-to-end tests run on the x86_64 build"
  fi
  echo "      under wine64, not on the i686 executables that are shipped"
  bin64=build/win32-x86_64/bin
  if [ -f "$bin64/Tumbrik.exe" ] && [ -f "$bin64/Lorvane_1.exe" ]; then
    e2e "$bin64" build/win32-x86_64/wine-e2e
  else
    check "x86_64 executables built for the Wine tests" false
  fi
fi
finish

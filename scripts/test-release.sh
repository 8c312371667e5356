#!/usr/bin/env bash
# Builds the release files (scripts/package.sh) and tests them: the Debian package's contents
# and lintian, installing and removing it, the Windows archive, and that another build of the
# commit in another folder gives the same bytes. Installs what it needs. Closes with
# "N passed, N failed"; exits non-zero on any failure.
#   scripts/test-release.sh [--no-reproducible]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

passed=0
failed=0
check() {
  local name=$1
  shift
  local started=$SECONDS
  if "$@"; then
    echo "PASS $name ($((SECONDS - started)) s)"
    passed=$((passed + 1))
  else
    echo "FAIL $name ($((SECONDS - started)) s)"
    failed=$((failed + 1))
    return 1
  fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

env_file=build/package/linux/packaging/release.env
check "packages from scripts/packages/release.txt" scripts/install-deps.sh release || finish
check "scripts/package.sh builds dist/" scripts/package.sh || finish
check "the Debian package: contents, lintian, install and removal" python3 tests/release/deb_test.py dist "$env_file"
check "the Windows archive" python3 tests/release/archive_test.py dist "$env_file"
if [ "${1:-}" != "--no-reproducible" ]; then
  check "another build of the commit, elsewhere and later, gives the same bytes" \
    tests/release/reproducible.sh --against dist
fi
finish

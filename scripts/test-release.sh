#!/usr/bin/env bash
# Builds the release files (scripts/package.sh) and tests them: the Debian package's contents
# and lintian, installing and removing it, the Windows archive, and that another build of the
# commit in another folder gives the same bytes. Installs what it needs. Closes with
# "N passed, N failed"; exits non-zero on any failure.
#   scripts/test-release.sh [--no-reproducible]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

. scripts/lib/checks.sh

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

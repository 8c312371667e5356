# The checks of a test script: `check NAME COMMAND...` runs the command and prints PASS or FAIL
# with the time it took; `finish` prints "N passed, N failed" and exits non-zero on any failure.
# Sourced by scripts/test-windows.sh and scripts/test-release.sh.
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

#!/bin/sh
# Runs a link of the browser build and fails it when Binaryen's Asyncify pass warns about its
# lists of functions (a name in the list that the program no longer has, or a pattern that
# matches nothing): the list then no longer says which functions sleep, and a program that
# links with such a warning may run on past its sleep and close at once. The link's own output
# goes through unchanged; a failed link leaves no output file behind, so the next build links
# again.
#   WebLinkCheck.sh <link command...>
log=$(mktemp) || exit 1
output=
previous=
for argument in "$@"; do
  [ "$previous" = "-o" ] && output=$argument
  previous=$argument
done
"$@" 2>"$log"
status=$?
cat "$log" >&2
if [ "$status" -eq 0 ] && grep -q '^warning: Asyncify .*list contained' "$log"; then
  echo "error: the link above warned about an Asyncify list; correct the list (forms/web/asyncify_only.json)" >&2
  status=1
fi
rm -f "$log"
if [ "$status" -ne 0 ] && [ -n "$output" ]; then
  rm -f "$output" "${output%.js}.wasm"
fi
exit "$status"

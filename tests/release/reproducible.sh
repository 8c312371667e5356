#!/usr/bin/env bash
# Builds the release files of the current commit twice, each in a fresh clone, in two folders of
# different depth, one after the other (so at different times) and under a different time zone,
# language and file mode creation mask, and compares the two dist/ folders byte for byte. When
# they differ, diffoscope writes what differs to WORK_DIR/diffoscope-<file>.txt.
# Uncommitted changes are not part of the check: it builds the commit.
#   tests/release/reproducible.sh [--against DIST] [WORK_DIR]      (default build/reproducible)
# With --against, DIST (a dist/ that scripts/package.sh built from this tree, in its own folder
# and at its own time) stands for the first build, which saves one; only when the tree has no
# uncommitted changes, since DIST then is that of the commit.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
against=
if [ "${1:-}" = "--against" ]; then
  against=$(cd "$2" && pwd) || exit 1
  shift 2
fi
work=${1:-$repo/build/reproducible}
commit=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "reproducible.sh: the tree has uncommitted changes; checking commit ${commit:0:12} without them"
  against=
fi
rm -rf "$work"
mkdir -p "$work"

# build FOLDER ZONE LOCALE UMASK
build() {
  local dir=$work/$1
  local started=$SECONDS
  git clone -q --no-hardlinks "$repo" "$dir" && git -C "$dir" checkout -q --detach "$commit" || return 1
  if ! (cd "$dir" && umask "$4" && env -u SOURCE_DATE_EPOCH TZ="$2" LANG="$3" LC_ALL="$3" \
        scripts/package.sh >"$work/$(basename "$1").log" 2>&1); then
    echo "reproducible.sh: scripts/package.sh failed in $dir; see $work/$(basename "$1").log"
    return 1
  fi
  echo "reproducible.sh: built in $dir in $((SECONDS - started)) s"
}

started=$SECONDS
if [ -n "$against" ]; then
  a=$against
  echo "reproducible.sh: the first build is $a"
else
  build a UTC C.UTF-8 022 || exit 1
  a=$work/a/dist
fi
build b/in/a/deeper/folder Pacific/Kiritimati ru_RU.UTF-8 077 || exit 1
b=$work/b/in/a/deeper/folder/dist

status=0
if [ "$(cd "$a" && ls)" != "$(cd "$b" && ls)" ]; then
  echo "reproducible.sh: the two builds made different files:"
  diff <(cd "$a" && ls) <(cd "$b" && ls)
  status=1
fi
for file in "$a"/*; do
  name=$(basename "$file")
  [ -f "$b/$name" ] || continue
  if cmp -s "$file" "$b/$name"; then
    echo "reproducible.sh: same: $name"
  else
    echo "reproducible.sh: DIFFERENT: $name (diffoscope: $work/diffoscope-$name.txt)"
    diffoscope --no-progress --text "$work/diffoscope-$name.txt" "$file" "$b/$name" >/dev/null 2>&1
    head -n 40 "$work/diffoscope-$name.txt"
    status=1
  fi
done
echo "reproducible.sh: the builds and the comparison took $((SECONDS - started)) s"
exit "$status"

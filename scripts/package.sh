#!/usr/bin/env bash
# Builds the release files of the checked-out commit into dist/, each from a fresh build:
#   deb    <name>_<version>_<arch>.deb     both programs for Debian and its derivatives
#   win32  <name>-<version>-win32.zip      both programs for Windows (i686), a read-me and the licence
#   web    <name>-<version>-web.tar.gz     the web site, when the tree has a `web` preset
#          SHA256SUMS                      the checksums of the files above
# The kinds named on the command line are built, every kind when none is named; only the packages
# those kinds need are installed (the Debian package needs neither MinGW nor Emscripten and the
# browsers). dist/ holds what this run built. The name, version and release date come from the
# top CMakeLists.txt.
#
# The files are reproducible: built from the same commit in another folder at another time, they
# come out byte for byte the same. Every time stamp inside them is SOURCE_DATE_EPOCH (by default
# the time of the last commit), archives list their files sorted, with fixed owners and modes,
# and the builds keep their folders out of the programs.
#   scripts/package.sh [deb] [win32] [web]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build/package
dist=$root/dist

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(deb win32 web)
groups=(build release)
for kind in "${kinds[@]}"; do
  case "$kind" in
    deb) groups+=(fltk) ;;
    win32) groups+=(win32) ;;
    web) groups+=(web) ;;  # Emscripten, and Chromium, which draws each page's first frame
    *) echo "package.sh: no kind of release called \`$kind\`: deb, win32 or web" >&2; exit 2 ;;
  esac
done
wants() {
  local kind
  for kind in "${kinds[@]}"; do [ "$kind" = "$1" ] && return 0; done
  return 1
}
scripts/install-deps.sh "${groups[@]}"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "package.sh: not a git checkout: set SOURCE_DATE_EPOCH to the release's time" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "package.sh: the tree has uncommitted changes: these files are not those of commit $(git rev-parse --short HEAD)" >&2
fi
# Nothing of the builder's zone, language or file mode creation mask shows in the files.
export TZ=UTC LC_ALL=C.UTF-8
umask 022

rm -rf "$work" "$dist"
mkdir -p "$work" "$dist"

# The package's name, version and release date as the build in $1 has them.
read_release() {
  # shellcheck source=/dev/null
  . "$1/packaging/release.env"
  : "${name:?release.env names no package}" "${version:?release.env names no version}"
}

# Every file and folder under $1 gets the release's time stamp; modes are set by the caller.
stamp() {
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# --- The Debian package ---------------------------------------------------------------------
if wants deb; then
  # Built with Debian's hardening flags, installed as Debian places games, then wrapped with the
  # control data that dpkg-shlibdeps and dpkg-gencontrol work out from the binaries and the tree.
  linux=$work/linux
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake --preset release -B "$linux" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
  cmake --build "$linux" --parallel 2
  read_release "$linux"

  stage=$work/deb/root
  DESTDIR=$stage cmake --install "$linux" >/dev/null
  modules=("$stage"/usr/lib/*/"$name"/*.so)
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$stage"/usr/games/* "${modules[@]}"
  find "$stage/usr/share/man" -type f -exec gzip -9n {} +
  doc=$stage/usr/share/doc/$name
  mkdir -p "$doc"
  cp "$linux/packaging/debian/copyright" "$doc/copyright"
  gzip -9n <"$linux/packaging/debian/changelog" >"$doc/changelog.gz"
  find "$stage" -type d -exec chmod 0755 {} +
  find "$stage" -type f -exec chmod 0644 {} +
  chmod 0755 "$stage"/usr/games/*

  src=$work/deb/src
  mkdir -p "$src/debian" "$stage/DEBIAN"
  cp "$linux/packaging/debian/control" "$linux/packaging/debian/changelog" "$src/debian/"
  (
    cd "$src"
    # The accessibility module is loaded only when a screen reader's bus runs: the library it
    # links beside the C library is recommended, not required. The Wayland module is how the
    # programs run on a Wayland desktop: its libraries are required. The C library is required
    # once, at the least version the programs and the modules need.
    dpkg-shlibdeps -Tdebian/substvars -xlibsystemd0 "$stage"/usr/games/* "${modules[@]}"
    dpkg-shlibdeps -Tdebian/module.substvars -xlibc6 -dRecommends "$stage"/usr/lib/*/"$name"/atspi.so
    cat debian/module.substvars >>debian/substvars
    # Packed relocations (GLIBC_ABI_DT_RELR) need glibc 2.36, which dpkg-shlibdeps does not know:
    # the C library's least version is raised to it where a program or module carries them.
    if readelf -V "$stage"/usr/games/* "${modules[@]}" | grep "Name: GLIBC_ABI_DT_RELR" >/dev/null; then
      sed -i -E 's/libc6 \(>= 2\.([0-9]|[12][0-9]|3[0-5])(\.[0-9]+)*\)/libc6 (>= 2.36)/' debian/substvars
    fi
    dpkg-gencontrol -p"$name" -P"$stage" -Tdebian/substvars
  )
  (cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
  chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
  stamp "$stage"
  arch=$(dpkg --print-architecture)
  # dpkg-deb sorts the members, owns them to root and dates the container by SOURCE_DATE_EPOCH.
  dpkg-deb --root-owner-group -Zxz --build "$stage" "$dist/${name}_${version}_${arch}.deb" >/dev/null
fi

# --- The Windows archive --------------------------------------------------------------------
if wants win32; then
  win=$work/win32-i686
  cmake --preset win32-i686 -B "$win" -DFORMS_TESTS=OFF >/dev/null
  cmake --build "$win" --parallel 2
  read_release "$win"
  folder=$name-$version-win32
  mkdir -p "$work/zip/$folder"
  cp "$win/bin/Tumbrik.exe" "$win/bin/Lorvane_1.exe" "$win/packaging/windows/README.txt" \
    "$win/packaging/windows/LICENSE.txt" "$work/zip/$folder/"
  chmod 0755 "$work/zip/$folder"
  chmod 0644 "$work/zip/$folder"/*
  stamp "$work/zip"
  # -X leaves out the owner and the extra time fields; zip writes local time, here UTC.
  (cd "$work/zip" && find "$folder" | sort | zip -X -q -9 -@ "$dist/$folder.zip")
fi

# --- The web site ---------------------------------------------------------------------------
if wants web; then
  if python3 -c 'import json, sys
presets = json.load(open("CMakePresets.json")).get("configurePresets", [])
sys.exit(0 if any(p.get("name") == "web" for p in presets) else 1)'; then
    web=$work/web
    cmake --preset web -B "$web" >/dev/null
    cmake --build "$web" --parallel 2
    read_release "$web"
    folder=$name-$version-web
    cp -r "$web/site" "$work/$folder"
    find "$work/$folder" -type d -exec chmod 0755 {} +
    find "$work/$folder" -type f -exec chmod 0644 {} +
    tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu \
      -C "$work" -cf - "$folder" | gzip -9n >"$dist/$folder.tar.gz"
  else
    echo "package.sh: no web site: CMakePresets.json has no \`web\` configure preset"
  fi
fi

(cd "$dist" && sha256sum -- * >SHA256SUMS)
echo "package.sh: dist/ for $name $version (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH):"
(cd "$dist" && ls -l --time-style=+ -- *)

#!/usr/bin/env bash
# The 32-bit Wine the Windows programs are tested under: an i386 Debian 12 tree (debootstrap,
# minbase) with Debian's wine and wine32 in it, entered with chroot. The host keeps its own
# architecture: adding i386 to the host's dpkg would replace its wine64 with the multiarch wine.
#
#   scripts/wine32.sh native                succeeds if this machine's kernel runs 32-bit code
#   scripts/wine32.sh make                  makes the tree if it is not there
#   scripts/wine32.sh wine ARGS...          runs 32-bit wine in it
#   scripts/wine32.sh wineserver ARGS...
#
# The tree is build/wine32/root (WINE32_ROOT names another place, say one shared by checkouts);
# it is made once and then reused. Each run enters it in a user and mount namespace of its own,
# where the host's /proc, /dev, /sys, X socket folder and this checkout (at the same path) are
# bound into it: nothing stays mounted after the run, and deleting build/ deletes only the tree.
# Where the kernel runs no 32-bit code (`native` fails: a kernel built or booted without IA32
# emulation, or a virtual machine that offers none), the tree's programs run under QEMU's i386
# emulator (qemu-user-static), registered in that namespace's own binfmt_misc, the host's left as
# it is: enough to make the tree (some 7 minutes instead of 1), not to test under it (Wine's
# first start takes 8 minutes there, and a program showed no window in 5).
# The environment passes through (DISPLAY, WINEPREFIX, WINEDEBUG...), and the exit status,
# standard streams and process id are wine's own. Making the tree needs root (sudo otherwise).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${WINE32_ROOT:-$top/build/wine32/root}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
# What a program needs besides Wine: the fonts the programs are drawn with on the host too.
packages=(wine wine32 fonts-wine)
# The i386 ELF executables and shared objects, for binfmt_misc.
i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo --preserve-env "$@"; fi
}

# Runs a command inside the tree, in private namespaces (the mounts go with them), keeping this
# process's id. The new user namespace holds every user and group, one to one with the host's
# (dpkg gives files to system users): a helper left in the host's namespaces writes that map,
# since a process cannot map ids beyond its own from inside.
enter() {
  (
    (
      host=$(readlink /proc/self/ns/user)
      while [ "$(readlink "/proc/$$/ns/user")" = "$host" ]; do sleep 0.005; done
      echo "0 0 4294967295" >"/proc/$$/uid_map"
      echo "0 0 4294967295" >"/proc/$$/gid_map"
    ) &
  )
  exec unshare --user --mount --propagation private -- "$0" __inside "$@"
}

case "${1:-}" in
  native)
    # The least i386 program: exit(7), assembled and linked by binutils.
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
    printf '.globl _start\n_start:\n mov $1, %%eax\n mov $7, %%ebx\n int $0x80\n' >"$dir/exit.s"
    as --32 -o "$dir/exit.o" "$dir/exit.s" && ld -m elf_i386 -o "$dir/exit" "$dir/exit.o" || exit 2
    status=0
    "$dir/exit" 2>/dev/null || status=$?
    [ "$status" = 7 ]
    ;;
  make)
    [ -x "$root/usr/lib/wine/wine" ] && exit 0
    mkdir -p "$(dirname "$root")"
    exec 9>"$(dirname "$root")/.lock"
    flock 9  # another run may be making it
    [ -x "$root/usr/lib/wine/wine" ] && exit 0
    "$top/scripts/install-deps.sh" win32
    "$0" native || "$top/scripts/install-deps.sh" qemu
    new=$root.new
    log=$(dirname "$root")/make.log
    as_root rm -rf "$new"
    started=$SECONDS
    echo "wine32.sh: making the i386 Debian 12 tree in $root"
    # The first stage unpacks on the host; the second runs the packages' scripts in the tree.
    fail() { tail -20 "$log" >&2; exit 1; }
    as_root debootstrap --foreign --arch=i386 --variant=minbase bookworm "$new" "$mirror" >"$log" 2>&1 || fail
    # container=lxc: it makes no device nodes (none may be made in a user namespace) and uses
    # the host's /dev bound in.
    WINE32_ROOT=$new container=lxc "$0" __enter /debootstrap/debootstrap --second-stage >>"$log" 2>&1 || fail
    printf 'deb %s bookworm main\ndeb %s bookworm-updates main\ndeb %s bookworm-security main\n' \
      "$mirror" "$mirror" "$security" | as_root tee "$new/etc/apt/sources.list" >/dev/null
    as_root cp /etc/resolv.conf "$new/etc/resolv.conf"
    # apt fetches as root: in the namespace, root is the only user there is.
    WINE32_ROOT=$new "$0" __enter sh -c "export DEBIAN_FRONTEND=noninteractive
      apt-get -o APT::Sandbox::User=root update -qq &&
      apt-get -o APT::Sandbox::User=root install -y -qq --no-install-recommends ${packages[*]} &&
      apt-get clean" >>"$log" 2>&1 || fail
    as_root mv "$new" "$root"
    echo "wine32.sh: made in $((SECONDS - started)) s"
    ;;
  wine | wineserver)
    [ -x "$root/usr/lib/wine/wine" ] || { echo "wine32.sh: no tree in $root: run 'scripts/wine32.sh make'" >&2; exit 1; }
    # The loader and the server themselves, as the host's wine64 and wineserver64 are run: the
    # wrappers in /usr/bin add shell steps, and the server's would make it persistent.
    tool=/usr/lib/wine/wine
    [ "$1" = wineserver ] && tool=/usr/lib/wine/wineserver32
    shift
    enter "$tool" "$@"
    ;;
  __enter)
    shift
    enter "$@"
    ;;
  __inside)
    shift
    until [ -n "$(cat "/proc/$$/uid_map")" ] && [ -n "$(cat "/proc/$$/gid_map")" ]; do sleep 0.005; done
    if ! "$root/lib/ld-linux.so.2" --version >/dev/null 2>&1; then
      mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
      printf '%s' ":i386:M::$i386_magic:$i386_mask:/usr/bin/qemu-i386-static:FOC" >/proc/sys/fs/binfmt_misc/register
    fi
    for dir in proc dev sys; do mount --rbind "/$dir" "$root/$dir"; done
    mkdir -p "$root/tmp/.X11-unix" "$root$top"
    [ -d /tmp/.X11-unix ] && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    mount --bind "$top" "$root$top"
    # The caller's folder when it is in the checkout, else the root.
    exec chroot "$root" /bin/sh -c 'cd "$1" 2>/dev/null || cd /; shift
      PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin exec "$@"' sh "$PWD" "$@"
    ;;
  *)
    echo "usage: scripts/wine32.sh native | make | wine ARGS... | wineserver ARGS..." >&2
    exit 2
    ;;
esac

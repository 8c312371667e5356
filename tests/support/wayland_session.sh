#!/usr/bin/env bash
# A private Wayland desktop: sway run headless, for the Wayland end-to-end tests and for a person
# who wants to see what they see.
#
#   tests/support/wayland_session.sh [--size 1024x768] [--scale 1] [--borders normal|none]
#                                    [--alt-f4-to-clients] [-- COMMAND ARGS...]
#
# starts sway on a headless output of that size in pixels (the scale divides it into logical
# pixels) with no input devices, no bar, no wallpaper and no XWayland, every window floating at
# its own size, Alt+F4 asking the focused window to close (unless left to the clients), in a
# runtime folder of its own (mode 0700); runs COMMAND in it with WAYLAND_DISPLAY, SWAYSOCK and
# XDG_RUNTIME_DIR set (without COMMAND: prints them and waits for Ctrl+C); then stops sway and
# removes the folder. For example
#   tests/support/wayland_session.sh -- sh -c 'build/dev/bin/Tumbrik & sleep 2; grim /tmp/t.png; kill %1'
# Sway refuses to run as root: run as root (as CI does), the script runs sway and COMMAND as the
# unprivileged user forms-e2e, which it makes when it is missing, and lets that user reach
# COMMAND's file where the folders above it keep others out (an ACL entry for that user alone).
#
# The C++ tests (wayland_session.h) use these steps of it on their own:
#   wayland_session.sh --user                 prints the user sway runs as (making it if needed)
#   wayland_session.sh --grant PATH...        lets that user read and run PATH (a folder: all in it)
#   wayland_session.sh --exec-sway DIR WIDTH HEIGHT SCALE BORDERS [alt-f4-closes|alt-f4-to-clients]
#                                             makes DIR sway's runtime folder and becomes sway
#   wayland_session.sh --exec-weston DIR WIDTH HEIGHT
#                                             the same with weston (no server-side decorations)
#   wayland_session.sh --exec-kwin DIR WIDTH HEIGHT SCALE
#                                             the same with KWin: WIDTH x HEIGHT logical pixels at
#                                             SCALE (1.5, say), the client drawing its title bar
set -euo pipefail

user_name=forms-e2e
here="$(cd "$(dirname "$0")" && pwd)"

# The user sway and the programs run as: forms-e2e when run as root, the caller otherwise.
session_user() {
  if [[ $(id -u) -ne 0 ]]; then
    id -un
    return
  fi
  if ! id -u "$user_name" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user_name"
  fi
  echo "$user_name"
}

# Runs a command as the session's user (as is when that is the caller).
as_user() {
  local user=$1
  shift
  if [[ $(id -u) -ne 0 ]]; then
    "$@"
  else
    setpriv --reuid="$user" --regid="$user" --clear-groups -- "$@"
  fi
}

# Lets the user search every folder above PATH and read (and run) PATH, where it cannot yet;
# only root can, and only root needs to.
grant() {
  local user=$1 path
  path=$(realpath -- "$2")
  [[ $(id -u) -eq 0 ]] || return 0
  local dir=/ part
  IFS=/ read -r -a parts <<<"${path#/}"
  for part in "${parts[@]::${#parts[@]}-1}"; do
    dir="${dir%/}/$part"
    as_user "$user" test -x "$dir" || setfacl -m "u:$user:x" "$dir"
  done
  if [[ -d $path ]]; then
    if [[ -n $(as_user "$user" find "$path" \( ! -readable -o -type d ! -executable \) -print -quit 2>/dev/null) ]]; then
      setfacl -R -m "u:$user:rX" "$path"
    fi
  elif ! as_user "$user" test -r "$path" || { [[ -x $path ]] && ! as_user "$user" test -x "$path"; }; then
    setfacl -m "u:$user:rX" "$path"
  fi
}

# Makes DIR the runtime folder of the user's sway and becomes sway (same process id).
exec_sway() {
  local dir=$1 width=$2 height=$3 scale=$4 borders=$5 alt_f4=${6:-alt-f4-closes} user
  user=$(session_user)
  if [[ $(id -u) -eq 0 ]]; then chown "$user:" "$dir"; fi
  chmod 0700 "$dir"
  cat >"$dir/config" <<EOF
# Written by tests/support/wayland_session.sh: a bare headless desktop.
xwayland disable
output HEADLESS-1 mode ${width}x${height} scale ${scale}
default_border ${borders}
default_floating_border ${borders}
focus_follows_mouse no
for_window [app_id=".*"] floating enable
EOF
  if [[ $alt_f4 == alt-f4-closes ]]; then
    # What most desktops do with Alt+F4: ask the focused window to close.
    echo 'bindsym Mod1+F4 kill' >>"$dir/config"
  fi
  [[ $(id -u) -ne 0 ]] || chown "$user:" "$dir/config"
  cd /
  exec env -u WAYLAND_DISPLAY -u DISPLAY -u SWAYSOCK -u WAYLAND_SOCKET XDG_RUNTIME_DIR="$dir" HOME="$dir" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    $( [[ $(id -u) -ne 0 ]] || echo setpriv --reuid="$user" --regid="$user" --clear-groups -- ) \
    sway -c "$dir/config"
}

# The same as weston, headless, with no panel and a plain background: a desktop that offers no
# server-side decorations, where a client draws its own title bar. weston --debug lets
# weston-screenshooter take the pictures.
exec_weston() {
  local dir=$1 width=$2 height=$3 user
  user=$(session_user)
  if [[ $(id -u) -eq 0 ]]; then chown "$user:" "$dir"; fi
  chmod 0700 "$dir"
  cat >"$dir/weston.ini" <<EOF
# Written by tests/support/wayland_session.sh: a bare headless desktop.
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff204060
locking=false
# No fade-in of the desktop, and no zoom or fade of a window as it opens: a picture taken early
# shows the colours drawn.
startup-animation=none
animation=none
EOF
  [[ $(id -u) -ne 0 ]] || chown "$user:" "$dir/weston.ini"
  cd "$dir"
  exec env -u WAYLAND_DISPLAY -u DISPLAY -u WAYLAND_SOCKET XDG_RUNTIME_DIR="$dir" HOME="$dir" \
    $( [[ $(id -u) -ne 0 ]] || echo setpriv --reuid="$user" --regid="$user" --clear-groups -- ) \
    weston --backend=headless-backend.so --use-pixman --width="$width" --height="$height" --socket=wayland-1 \
    --config="$dir/weston.ini" --idle-time=0 --debug
}

# The same as KWin's virtual (headless) backend, drawn with QPainter (no GPU here), without the
# session's services (no session bus, lock screen or global shortcuts): a desktop with fractional
# scales (wp_fractional_scale_v1) and size bounds (xdg-shell 4). With no decoration plugin it
# answers a window's decoration request with client-side, so the client draws its own title bar;
# windows open centred. The input driver's fake input (org_kde_kwin_fake_input) is offered only
# to clients KWin trusts: the permission checks are off on this private desktop.
# kwin_wayland carries a file capability (cap_sys_resource) that a container's bounding set may
# lack, and then exec refuses it: it is run through the dynamic loader, which takes no file
# capabilities, and told that it is KWin all the same (its Qt platform plugin checks the
# program's name).
exec_kwin() {
  local dir=$1 width=$2 height=$3 scale=$4 user loader
  user=$(session_user)
  if [[ $(id -u) -eq 0 ]]; then chown "$user:" "$dir"; fi
  chmod 0700 "$dir"
  mkdir -p "$dir/.config"
  cat >"$dir/.config/kwinrc" <<EOF
# Written by tests/support/wayland_session.sh: a bare headless desktop.
[org.kde.kdecoration2]
NoPlugin=true
[Windows]
Placement=Centered
EOF
  [[ $(id -u) -ne 0 ]] || chown -R "$user:" "$dir/.config"
  loader=$(readlink -f /lib64/ld-linux-x86-64.so.2 2>/dev/null || true)
  cd /
  exec env -u WAYLAND_DISPLAY -u DISPLAY -u WAYLAND_SOCKET -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$dir" \
    HOME="$dir" XDG_CONFIG_HOME="$dir/.config" KWIN_FORCE_OWN_QPA=1 KWIN_COMPOSE=Q KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
    $( [[ $(id -u) -ne 0 ]] || echo setpriv --reuid="$user" --regid="$user" --clear-groups -- ) \
    ${loader:+"$loader"} "$(command -v kwin_wayland)" --virtual --width "$width" --height "$height" --scale "$scale" \
    --socket wayland-1 --no-lockscreen --no-global-shortcuts
}

case "${1:-}" in
  --user) session_user; exit 0 ;;
  --exec-weston) shift; exec_weston "$@" ;;
  --exec-kwin) shift; exec_kwin "$@" ;;
  --grant)
    shift
    user=$(session_user)
    for p in "$@"; do grant "$user" "$p"; done
    exit 0
    ;;
  --exec-sway) shift; exec_sway "$@" ;;
esac

width=1024 height=768 scale=1 borders=normal alt_f4=alt-f4-closes
while [[ $# -gt 0 ]]; do
  case "$1" in
    --size) width=${2%x*} height=${2#*x}; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --borders) borders=$2; shift 2 ;;
    --alt-f4-to-clients) alt_f4=alt-f4-to-clients; shift ;;
    --) shift; break ;;
    *) echo "usage: $0 [--size WxH] [--scale S] [--borders normal|none] [--alt-f4-to-clients] [-- COMMAND...]" >&2; exit 2 ;;
  esac
done

command -v sway >/dev/null || { echo "$0: sway is not installed (scripts/packages/wayland-e2e.txt)" >&2; exit 1; }
user=$(session_user)
dir=$(mktemp -d /tmp/forms-wayland-XXXXXX)
sway_pid=
finish() {
  [[ -z $sway_pid ]] || { kill "$sway_pid" 2>/dev/null || true; wait "$sway_pid" 2>/dev/null || true; }
  rm -rf -- "$dir"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
"$here/wayland_session.sh" --exec-sway "$dir" "$width" "$height" "$scale" "$borders" "$alt_f4" >"$dir.log" 2>&1 &
sway_pid=$!
for _ in $(seq 100); do
  sock=$(find "$dir" -maxdepth 1 -name 'sway-ipc.*.sock' -print -quit 2>/dev/null || true)
  if [[ -n $sock ]] && SWAYSOCK=$sock swaymsg -t get_version >/dev/null 2>&1; then break; fi
  kill -0 "$sway_pid" 2>/dev/null || { cat "$dir.log" >&2; rm -f "$dir.log"; exit 1; }
  sleep 0.1
done
rm -f "$dir.log"
display=$(cd "$dir" && ls wayland-* | grep -v '\.lock$' | head -1)
export XDG_RUNTIME_DIR=$dir WAYLAND_DISPLAY=$display SWAYSOCK=$sock
unset DISPLAY
if [[ $# -eq 0 ]]; then
  echo "XDG_RUNTIME_DIR=$dir WAYLAND_DISPLAY=$display SWAYSOCK=$sock  (user $user; Ctrl+C ends it)"
  while kill -0 "$sway_pid" 2>/dev/null; do sleep 1; done
  exit 0
fi
if [[ -e $1 ]]; then grant "$user" "$1"; fi
status=0
HOME=$dir as_user "$user" "$@" || status=$?
exit "$status"

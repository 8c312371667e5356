#!/usr/bin/env bash
# Runs every benchmark on the Linux desktop build (release preset) and prints a table: each
# figure beside the floor measured in the same run (a bare Xlib program painting the same two
# buttons), the target, and pass or miss. Runs under its own Xvfb and openbox.
#   bench/run.sh            the full run (about 4 minutes; exits 1 if a target is missed)
#   bench/run.sh --short    every benchmark once, briefly; fails only if a benchmark is broken
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

short=0
case "${1:-}" in
  --short) short=1 ;;
  "") ;;
  *) echo "usage: bench/run.sh [--short]" >&2; exit 2 ;;
esac

if [ "$short" = 1 ]; then
  startup_runs=3 startup_warmup=1 motion_moves=1000 motion_bursts=4 timer_ticks=6 idle_seconds=3
  gbench_args=(--benchmark_min_time=0.01)
else
  startup_runs=25 startup_warmup=3 motion_moves=1000 motion_bursts=10 timer_ticks=120 idle_seconds=60
  gbench_args=()
fi

log=$(mktemp -d /tmp/forms-bench.XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null; done
  rm -rf "$log"
}
trap cleanup EXIT

broken() {
  echo "bench: $*" >&2
  exit 2
}

# ---- Build: the programs as released, and the benchmarks' own programs. ----
scripts/install-deps.sh build fltk bench wayland-e2e >/dev/null || broken "cannot install the packages"
echo "Building the release preset and the benchmarks..."
{ cmake --preset release && cmake --build --preset release -- -j2; } >"$log/build-release.txt" 2>&1 ||
  { tail -30 "$log/build-release.txt"; broken "the release build failed"; }
{ cmake -S bench -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/bench -- -j2; } \
  >"$log/build-bench.txt" 2>&1 || { tail -30 "$log/build-bench.txt"; broken "the benchmarks' build failed"; }
bin=build/release/bin
tools=build/bench/bin

# ---- A private display: large enough for the runaway button's whole walk. ----
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$log/display" 2>"$log/xvfb.txt" &
pids+=($!)
for _ in $(seq 200); do [ -s "$log/display" ] && break; sleep 0.05; done
[ -s "$log/display" ] || broken "Xvfb did not start"
export DISPLAY=":$(head -n1 "$log/display")"
mkdir -p "$log/home"
HOME="$log/home" XDG_CONFIG_HOME="$log/home" XDG_CACHE_HOME="$log/home" openbox --sm-disable \
  >"$log/openbox.txt" 2>&1 &
pids+=($!)
for _ in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || broken "openbox did not start"

declare -A R
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
collect() {  # runs a probe and keeps its RESULT lines; a probe that fails is a broken benchmark
  local name=$1
  shift
  echo "Running: $name"
  if ! "$@" >"$log/$name.txt" 2>&1; then
    cat "$log/$name.txt" >&2
    broken "$name failed"
  fi
  while read -r tag key value; do
    [ "$tag" = RESULT ] && R[$key]=$value
  done <"$log/$name.txt"
  grep -v '^RESULT' "$log/$name.txt" | sed 's/^/  /'
}

collect startup "$tools/xprobe" startup "$startup_runs" "$startup_warmup" "floor:Form1:$tools/floor" \
  "tumbrik:Form1:$bin/Tumbrik" "lorvane:MainForm:$bin/Lorvane_1"
# Start-up as the outside watcher sees it: exec to the window's map and to the last paint before
# 250 ms of quiet, frame included, against the plainest floor; the three take turns.
echo "Running: outside (start-up seen from outside, $startup_runs runs after $startup_warmup)"
for ((i = 0; i < startup_runs + startup_warmup; i++)); do
  for p in "floor:$tools/floor_plain" "tumbrik:$bin/Tumbrik" "lorvane:$bin/Lorvane_1"; do
    line=$("$tools/startwatch" "${p#*:}") || broken "the outside watcher saw no window of ${p%%:*}"
    [ "$i" -ge "$startup_warmup" ] && echo "${p%%:*} $line" >>"$log/outside.txt"
  done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for p in floor tumbrik lorvane; do
  for field in 2:map_ms 3:paint_ms 4:rss_kib; do
    R[outside_${field#*:}.$p]=$(awk -v p="$p" -v f="${field%%:*}" '$1 == p { print $f }' "$log/outside.txt" | median)
  done
done
collect motion "$tools/xprobe" motion "$bin/Lorvane_1" "$motion_moves" "$motion_bursts"
collect timer "$tools/xprobe" timer "$bin/Tumbrik" "$tools/floor" "$timer_ticks" "$idle_seconds"
# ---- Wayland: the programs as native clients of a private headless sway. ----
# Exec to the first frame sway presents with the window's buttons drawn (taken from the output
# with wlr-screencopy), exec to the window's map (its first buffer committed) and peak memory,
# against the bare libwayland-client floors (one for each program's window), the four taking
# turns; then the press-me program's wake-ups.
wayland_status="not measured: sway is not installed"
if command -v sway >/dev/null; then
  collect wayland_startup "$tools/wlprobe" startup "$startup_runs" "$startup_warmup" "floor:$tools/bare_wayland" \
    "tumbrik:$bin/Tumbrik" "floor_runaway:$tools/bare_wayland_runaway" "lorvane:$bin/Lorvane_1"
  collect wayland_idle "$tools/wlprobe" idle "$bin/Tumbrik" "$idle_seconds"
  wayland_status=measured
fi
echo "Running: layer (Google Benchmark, headless backend)"
"$tools/layer_bench" "${gbench_args[@]}" --benchmark_format=json >"$log/layer.json" 2>"$log/layer.err" ||
  { cat "$log/layer.err" >&2; broken "layer_bench failed"; }

# ---- Windows executables: the programs as delivered against a bare C++ Win32 program. ----
win_status="not built"
if command -v i686-w64-mingw32-gcc >/dev/null && cmake --list-presets 2>/dev/null | grep -q '"win32-i686"'; then
  echo "Building the win32-i686 preset and the bare Win32 program..."
  if { cmake --preset win32-i686 && cmake --build --preset win32-i686 -- -j2; } >"$log/build-win32.txt" 2>&1 &&
    i686-w64-mingw32-g++ -std=c++20 -Os -static -static-libgcc -static-libstdc++ -s -mwindows -Wl,--gc-sections \
      -o build/bench/bare_win32.exe bench/bare_win32.cpp \
      >>"$log/build-win32.txt" 2>&1; then
    win_status=built
    R[exe_bytes.bare]=$(stat -c %s build/bench/bare_win32.exe)
    for p in Tumbrik Lorvane_1; do
      # Stripped as delivered; strip a copy in case a build kept its symbols.
      cp "build/win32-i686/bin/$p.exe" "$log/$p.exe" && i686-w64-mingw32-strip "$log/$p.exe"
      R[exe_bytes.$p]=$(stat -c %s "$log/$p.exe")
    done
  else
    tail -20 "$log/build-win32.txt"
    win_status="build failed"
  fi
fi

# ---- Start-up of the i686 programs under 32-bit Wine, against the bare C++ program. ----
# As the outside watcher sees it (exec to the last paint before 250 ms of quiet), the three
# taking turns, with one Wine server kept up for them all so that no run pays for its start.
wine_status="not measured: this machine's kernel runs no 32-bit code (scripts/wine32.sh native)"
if [ "$win_status" != built ]; then
  wine_status="not measured: $win_status"
elif scripts/wine32.sh native; then
  echo "Running: start-up under 32-bit Wine ($startup_runs runs after $startup_warmup)"
  scripts/wine32.sh make >"$log/wine32-make.txt" 2>&1 || { cat "$log/wine32-make.txt" >&2; broken "no 32-bit Wine"; }
  export WINEPREFIX=$root/build/bench/wine32-prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  rm -rf "$WINEPREFIX"
  scripts/wine32.sh wine wineboot -i >/dev/null 2>&1
  scripts/wine32.sh wineserver -w
  scripts/wine32.sh wineserver -p -f >/dev/null 2>&1 &
  pids+=($!)
  for ((i = 0; i < startup_runs + startup_warmup; i++)); do
    for p in bare:build/bench/bare_win32.exe tumbrik:build/win32-i686/bin/Tumbrik.exe \
      lorvane:build/win32-i686/bin/Lorvane_1.exe; do
      line=$("$tools/startwatch" scripts/wine32.sh wine "$root/${p#*:}") ||
        broken "the outside watcher saw no window of ${p%%:*} under 32-bit Wine"
      [ "$i" -ge "$startup_warmup" ] && echo "${p%%:*} $line" >>"$log/wine.txt"
    done
  done
  for p in bare tumbrik lorvane; do
    R[wine_paint_ms.$p]=$(awk -v p="$p" '$1 == p { print $3 }' "$log/wine.txt" | median)
  done
  scripts/wine32.sh wineserver -k
  wine_status=measured
fi

# ---- The table. ----
missed=0
row() {  # figure, value, floor, ratio-or-blank, target text, pass (1/0)
  local verdict=pass
  if [ "$6" != 1 ]; then
    verdict=MISS
    missed=$((missed + 1))
  fi
  printf '%-44s %14s %12s %8s %-22s %s\n' "$1" "$2" "$3" "$4" "$5" "$verdict"
}
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
ok() { awk "BEGIN { exit !($1) }" && echo 1 || echo 0; }
# A ratio of two figures, or nothing when the second one is 0.
times() { awk "BEGIN { if ($2 > 0) printf \"%.2fx\", $1 / $2 }"; }

echo
mode=full
[ "$short" = 1 ] && mode="short (too few runs to judge; never fails on a figure)"
echo "Benchmarks, $mode run, $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "Load average at the start $load_before, at the end $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %14s %12s %8s %-22s %s\n' figure value floor ratio target verdict
for p in tumbrik lorvane; do
  ms=${R[startup_ms.$p]} floor_ms=${R[startup_ms.floor]}
  ratio=$(calc %.2f "$ms / $floor_ms")
  row "1. start-up to first paint, $p (median)" "$(calc %.1f "$ms") ms" "$(calc %.1f "$floor_ms") ms" \
    "${ratio}x" "<= 1.20x" "$(ok "$ratio <= 1.20")"
done
for p in tumbrik lorvane; do
  ms=${R[outside_paint_ms.$p]} floor_ms=${R[outside_paint_ms.floor]}
  ratio=$(calc %.2f "$ms / $floor_ms")
  row "1. last paint seen from outside, $p" "$(calc %.1f "$ms") ms" "$(calc %.1f "$floor_ms") ms" \
    "${ratio}x" "<= 1.15x" "$(ok "$ratio <= 1.15")"
done
if [ "$wine_status" = measured ]; then
  for p in tumbrik lorvane; do
    ms=${R[wine_paint_ms.$p]} floor_ms=${R[wine_paint_ms.bare]}
    ratio=$(calc %.2f "$ms / $floor_ms")
    row "1. start-up under 32-bit Wine, $p" "$(calc %.1f "$ms") ms" "$(calc %.1f "$floor_ms") ms" "${ratio}x" \
      "<= 1.15x" "$(ok "$ratio <= 1.15")"
  done
else
  printf '%-44s %s\n' "1. start-up under 32-bit Wine" "$wine_status"
fi
for p in tumbrik lorvane; do
  kib=${R[rss_kib.$p]} floor_kib=${R[rss_kib.floor]}
  ratio=$(calc %.2f "$kib / $floor_kib")
  row "2. peak resident memory, $p" "$(calc %.0f "$kib") KiB" "$(calc %.0f "$floor_kib") KiB" "${ratio}x" \
    "<= 1.15x" "$(ok "$ratio <= 1.15")"
done
sent=${R[motion_moves_sent]} handled=${R[motion_moves_handled]}
row "3. motion events handled as moves (1 kHz)" "$(calc %.0f "$handled")/$(calc %.0f "$sent")" "" "" \
  "all $motion_moves" "$(ok "$handled == $motion_moves")"
row "3. last move painted after a burst (max)" "$(calc %.2f "${R[motion_latency_ms_max]}") ms" "" "" \
  "<= 3 ms" "$(ok "${R[motion_latency_ms_max]} <= 3")"
row "4. caught: wake-ups in ${idle_seconds} s" "$(calc %.0f "${R[caught_wakeups]}")" \
  "$(calc %.0f "${R[floor_caught_wakeups]}")" "" "0" "$(ok "${R[caught_wakeups]} == 0")"
row "4. caught: CPU" "$(calc %.4f "${R[caught_cpu_percent]}") %" "" "" "< 0.05 %" \
  "$(ok "${R[caught_cpu_percent]} < 0.05")"
# While jumping, the floor is the bare program moving its button by hand every 500 ms.
row "4. jumping: wake-ups per second" "$(calc %.2f "${R[jumping_wakeups_per_s]}")" \
  "$(calc %.2f "${R[floor_jumping_wakeups_per_s]}")" "" "<= 2 (the ticks)" \
  "$(ok "${R[jumping_wakeups_per_s]} <= 2.05")"
row "4. jumping: CPU" "$(calc %.4f "${R[jumping_cpu_percent]}") %" \
  "$(calc %.4f "${R[floor_jumping_cpu_percent]}") %" \
  "$(times "${R[jumping_cpu_percent]}" "${R[floor_jumping_cpu_percent]}")" "< 0.05 %" \
  "$(ok "${R[jumping_cpu_percent]} < 0.05")"
row "5. timer: mean tick interval over $(calc %.0f "${R[timer_ticks]}")" \
  "$(calc %.3f "${R[timer_interval_ms_mean]}") ms" "" "" "500 +/- 1 ms" \
  "$(ok "${R[timer_interval_ms_mean]} >= 499 && ${R[timer_interval_ms_mean]} <= 501")"
row "5. timer: drift over the run" "$(calc %.2f "${R[timer_drift_ms]}") ms" "" "" "within +/- 2 ms" \
  "$(ok "${R[timer_drift_ms]} >= -2 && ${R[timer_drift_ms]} <= 2")"
if [ "$win_status" = built ]; then
  for p in Tumbrik Lorvane_1; do
    ratio=$(calc %.1f "${R[exe_bytes.$p]} / ${R[exe_bytes.bare]}")
    row "6. stripped i686 $p.exe" "${R[exe_bytes.$p]} B" "${R[exe_bytes.bare]} B" "${ratio}x" "<= 2x" \
      "$(ok "$ratio <= 2")"
  done
else
  printf '%-44s %14s\n' "6. stripped i686 executables" "$win_status"
fi
if [ "$wayland_status" = measured ]; then
  # Each program against the bare client that draws its window (a client holds its pixels).
  declare -A wl_floor=([tumbrik]=floor [lorvane]=floor_runaway)
  for p in tumbrik lorvane; do
    ms=${R[wl_presented_ms.$p]} floor_ms=${R[wl_presented_ms.${wl_floor[$p]}]}
    ratio=$(calc %.2f "$ms / $floor_ms")
    row "7. Wayland: first frame presented, $p" "$(calc %.1f "$ms") ms" "$(calc %.1f "$floor_ms") ms" \
      "${ratio}x" "<= 1.15x" "$(ok "$ratio <= 1.15")"
  done
  # The commit sway maps the window on, which the frame presented follows (no target of its own).
  for p in tumbrik lorvane; do
    ms=${R[wl_map_ms.$p]} floor_ms=${R[wl_map_ms.${wl_floor[$p]}]}
    printf '%-44s %14s %12s %8s\n' "7. Wayland: exec to the map, $p" "$(calc %.1f "$ms") ms" \
      "$(calc %.1f "$floor_ms") ms" "$(calc %.2f "$ms / $floor_ms")x"
  done
  for p in tumbrik lorvane; do
    kib=${R[wl_rss_kib.$p]} floor_kib=${R[wl_rss_kib.${wl_floor[$p]}]}
    ratio=$(calc %.2f "$kib / $floor_kib")
    row "7. Wayland: peak resident memory, $p" "$(calc %.0f "$kib") KiB" "$(calc %.0f "$floor_kib") KiB" \
      "${ratio}x" "<= 1.15x" "$(ok "$ratio <= 1.15")"
  done
  row "7. Wayland: caught, wake-ups in ${idle_seconds} s" "$(calc %.0f "${R[wl_caught_wakeups]}")" "" "" "0" \
    "$(ok "${R[wl_caught_wakeups]} == 0")"
  row "7. Wayland: jumping, wake-ups per second" "$(calc %.2f "${R[wl_jumping_wakeups_per_s]}")" "" "" \
    "<= 2 (the ticks)" "$(ok "${R[wl_jumping_wakeups_per_s]} <= 2.05")"
else
  printf '%-44s %s\n' "7. Wayland" "$wayland_status"
fi
echo
echo "In-process, headless backend (Google Benchmark; no target, for comparison between versions):"
python3 - "$log/layer.json" <<'EOF'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    extra = "".join(f", {k} {v:.2f}" for k, v in b.items() if k == "moved")
    print(f"  {b['name']:<28} {b['cpu_time']:12.0f} {b['time_unit']} per operation (CPU){extra}")
EOF
echo "Seen from outside (median exec to the map, to the last paint, peak resident memory):"
for p in floor tumbrik lorvane; do
  printf '  %-8s map %6.1f ms   paint %6.1f ms   %6.0f KiB\n' "$p" "${R[outside_map_ms.$p]}" \
    "${R[outside_paint_ms.$p]}" "${R[outside_rss_kib.$p]}"
done
echo "  (jitter of the timer ticks: $(calc %.2f "${R[timer_jitter_ms_max]}") ms at most)"

if [ "$short" = 1 ]; then
  echo "short run: every benchmark ran"
  exit 0
fi
[ "$missed" -eq 0 ] || { echo "$missed figure(s) missed the target"; exit 1; }

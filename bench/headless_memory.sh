#!/usr/bin/env bash
# Memory of the headless bot beside the window's, in one run: one quorvane-sim on 127.0.0.1, and
# against it the headless quorvane and the window program Quorvane (offscreen platform), each with
# its own settings folder (--config) and the same settings, for --seconds (default 60) of traffic.
# Reported for each: resident memory (VmRSS), its peak (VmHWM) and the proportional share (Pss,
# shared libraries split among the processes that map them), then the headless one's share of the
# window's. Target: the headless bot at most half the window's resident memory; the script ends
# with status 1 when it is more, or when a bot did not start its core.
#
#   bench/headless_memory.sh [--seconds 60] [--speed 120]
#
# The build folder is QUORVANE_BUILD_DIR (default build/). Every process started is stopped by
# its PID.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m -- "${QUORVANE_BUILD_DIR:-$top/build}")"
seconds=60
speed=120
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --speed) speed="$2"; shift 2 ;;
    *) echo "headless_memory.sh: unknown argument $1 (see the comment at the top)" >&2; exit 2 ;;
  esac
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target quorvane-headless Quorvane quorvane-sim Varnholt32 > /dev/null

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

: > "$work/games_mp.log"
printf 'darn\r\nheck\r\n' > "$work/badwords.txt"
"$build/bin/quorvane-sim" --port 0 --password bench --log "$work/games_mp.log" --speed "$speed" \
  --seed 11 --badwords "$work/badwords.txt" > /dev/null 2> "$work/sim.err" &
pids+=($!)
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*server on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/sim.err" | head -n 1)"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/sim.err" >&2; exit 1; }

for front in headless window; do
  mkdir "$work/$front"
  cp "$work/badwords.txt" "$work/$front/"
  printf '"%s","%s"\r\n' log_interval 2000 cod_logfile "$work/games_mp.log" \
    cod_serverip 127.0.0.1 cod_serverport "$port" cod_rconpassword bench \
    chat_welcomeplayers 1 chat_swearbot_enabled 1 chat_swearbot_method 1 game_pb 0 \
    > "$work/$front/settings.txt"
done
"$build/bin/quorvane" --config "$work/headless" > "$work/headless.out" 2>&1 &
headless=$!
pids+=("$headless")
QT_QPA_PLATFORM=offscreen "$build/bin/Quorvane" --config "$work/window" > "$work/window.out" 2>&1 &
window=$!
pids+=("$window")

echo "Both bots against quorvane-sim on port $port for $seconds s of traffic..."
sleep "$seconds"
status=0
for front in headless window; do
  if ! grep -q 'Quorvane core v.* loaded on' "$work/$front.out"; then
    echo "The $front bot did not start its core:" >&2
    tail -n 20 "$work/$front.out" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] || exit 1

kib() { sed -n "s/^$2:[[:space:]]*\([0-9]*\) kB/\1/p" "$1"; }
report() {
  local name="$1" pid="$2"
  rss=$(kib "/proc/$pid/status" VmRSS)
  hwm=$(kib "/proc/$pid/status" VmHWM)
  pss=$(kib "/proc/$pid/smaps_rollup" Pss)
  printf '%-22s resident %6d KiB  peak %6d KiB  proportional %6d KiB\n' "$name" "$rss" "$hwm" "$pss"
}
report "quorvane (headless)" "$headless"
headless_rss=$rss
headless_pss=$pss
report "Quorvane (window)" "$window"
window_rss=$rss
window_pss=$pss
actions=$(grep -c 'Action: ' "$work/headless.out" || true)
echo "Actions of the headless bot in the run: $actions"
awk -v h="$headless_rss" -v w="$window_rss" -v hp="$headless_pss" -v wp="$window_pss" 'BEGIN {
  printf "headless / window: resident %.2f, proportional %.2f (target: resident at most 0.50)\n",
         h / w, hp / wp
  exit !(h <= 0.5 * w)
}'

#!/usr/bin/env bash
# Soak: a simulated day of traffic against the whole bot, accelerated (bench/soak.cpp). Builds the
# soak program in the build folder (QUORVANE_BUILD_DIR, default build/), runs it and prints its
# figures; the exit status is 0 only when no line was lost, no command reached the wrong player,
# the bot never stopped and the heap did not grow beside the status log by more than its bound.
# Arguments go to the program: --hours 168 plays a week, --help lists the rest. It ends by itself:
# a day takes about an hour, and --max-minutes (default 14) cuts any run short.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m -- "${QUORVANE_BUILD_DIR:-$top/build}")"

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target soak_bench Varnholt32

export QT_QPA_PLATFORM=offscreen
echo "\$ $build/bin/soak_bench $*"
exec "$build/bin/soak_bench" "$@"

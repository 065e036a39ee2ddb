#!/usr/bin/env bash
# Scale: many bots on one machine, as a hosting company runs them. N copies of the real Quorvane
# program, each in its own folder with its own settings.txt and the control library beside it, on
# the offscreen platform, against N quorvane-sim processes on 127.0.0.1 (one per bot, each on a free
# port read from its banner).
#
#   busy: steady traffic for --busy seconds (default 180). Reported: each bot's resident memory
#         (min, median, max), the CPU of all bots together per minute (from /proc/PID/stat, utime and
#         stime before and after), and the reaction from a chat line written to the bot's answer:
#         each !nextmap line tied to its answer, each swear to its warning, each join to its
#         greeting, from the simulator's transcript and its log echo, both stamped with the time
#         of day. The bot polls every 2 s and pauses 1 s before every command, so a line waits up
#         to a poll interval and then 1 s for each command before its answer; the script shows
#         that bound for the slowest reaction.
#   idle: no traffic (--speed 0, no map changes, no broadcasts) for --idle seconds (default 60):
#         the CPU of the N idle bots per minute and per poll, their wake-ups, and the system calls
#         of one idle bot per poll (with strace, when there is one); then, as the yardstick, the
#         same number of programs that do nothing but read their log's size once per poll
#         (idle_reference_bench: a Qt program with a 2 s timer, and a plain sleep loop).
#
# Everything stops by itself: the simulators end after their --duration, each bot runs under
# timeout, and the trap stops every process the script started, by its PID.
#
#   bench/scale.sh [--bots 50] [--busy 180] [--idle 60] [--speed 60] [--work DIR]
#
# The build folder is QUORVANE_BUILD_DIR (default build/); the bots' folders go to DIR (default
# <build>/scale), emptied first.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Absolute, so that the links in the bots' folders point where they should.
build="$(realpath -m -- "${QUORVANE_BUILD_DIR:-$top/build}")"

bots=50
busy=180
idle=60
speed=60
work=""
while [ $# -gt 0 ]; do
  case "$1" in
    --bots) bots="$2"; shift 2 ;;
    --busy) busy="$2"; shift 2 ;;
    --idle) idle="$2"; shift 2 ;;
    --speed) speed="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    *) echo "scale.sh: unknown argument $1 (see the comment at the top)" >&2; exit 2 ;;
  esac
done
for n in "$bots" "$busy" "$idle" "$speed"; do
  if ! [[ "$n" =~ ^[0-9]+$ ]] || [ "$n" -gt 100000 ]; then
    echo "scale.sh: numbers are whole and at most 100000" >&2
    exit 2
  fi
done
work="${work:-$build/scale}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target Quorvane quorvane-sim Varnholt32 idle_reference_bench
program="$(readlink -f "$build/bin/Quorvane")"
library="$(readlink -f "$build/bin/libVarnholt32.so")"
export QT_QPA_PLATFORM=offscreen
clk_tck="$(getconf CLK_TCK)"

# Every process this script starts, by PID; the trap stops them all.
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do
    kill "$pid" 2> /dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2> /dev/null || true
  done
  started=()
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Sleeps in the background and waits for it, so that a signal runs the trap at once.
pause_for() {
  sleep "$1" &
  local pause=$!
  started+=("$pause")
  wait "$pause"
}

# The bot's process under its timeout (the timeout's only child).
child_of() {
  local parent="$1" child=""
  for _ in $(seq 100); do
    child="$(ps -o pid= --ppid "$parent" | tr -d ' ' | head -n 1)"
    [ -n "$child" ] && break
    sleep 0.05
  done
  echo "$child"
}

# utime + stime of a process in clock ticks (0 once it has gone). The name in brackets may hold
# spaces; the fields are counted after it.
cpu_ticks() {
  if [ -r "/proc/$1/stat" ]; then
    sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
  else
    echo 0
  fi
}

# Nanoseconds the main thread has run, where the bot polls and answers (/proc/PID/schedstat, the
# scheduler's own count, exact to the nanosecond where utime and stime come in 10 ms steps). The
# other threads are left out: Qt's pooled threads end after 30 s unused and take their count along.
cpu_ns() {
  awk '{ print $1 }' "/proc/$1/schedstat" 2> /dev/null || echo 0
}

status_field() {  # status_field PID Field: the number of a /proc/PID/status line
  awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status" 2> /dev/null || echo 0
}

pss_kib() {
  awk '$1 == "Pss:" { print $2 }' "/proc/$1/smaps_rollup" 2> /dev/null || echo 0
}

median_min_max() {  # numbers on standard input -> "min median max" (the lower median)
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "- - -"; exit }
    print v[1], v[int((NR + 1) / 2)], v[NR] }'
}

# start_phase NAME SPEED MAP_MINUTES ADS CALM LIFETIME: N simulators, then N bots.
# Sets sims[], timeouts[], botpids[], dirs[].
start_phase() {
  local name="$1" sim_speed="$2" map_minutes="$3" ads="$4" calm="$5" lifetime="$6"
  sims=() timeouts=() botpids=() dirs=()
  local i dir port
  for i in $(seq "$bots"); do
    dir="$work/$name/bot$i"
    mkdir -p "$dir"
    ln -f "$program" "$dir/Quorvane" 2> /dev/null || cp -f "$program" "$dir/Quorvane"
    ln -sf "$library" "$dir/libVarnholt32.so"
    printf 'darn\r\nheck\r\nnoob\r\nstupid\r\n' > "$dir/badwords.txt"
    printf '"!nextmap","Next map: %%m (%%g)"\r\n' > "$dir/customcmd.txt"
    printf 'Visit example.org\r\nPlay fair\r\nNo camping' > "$dir/adverts.txt"
    : > "$dir/games_mp.log"
    "$build/bin/quorvane-sim" --port 0 --password "pw$i" --log "$dir/games_mp.log" \
      --speed "$sim_speed" --map-minutes "$map_minutes" --seed "$i" --badwords "$dir/badwords.txt" \
      --calm "$calm" --duration "$lifetime" --echo-log --log-times --questions --logsync 1 \
      > "$dir/sim.out" 2> "$dir/sim.err" &
    sims+=("$!")
    started+=("$!")
    dirs+=("$dir")
  done
  for i in $(seq 0 $((bots - 1))); do
    dir="${dirs[$i]}"
    port=""
    for _ in $(seq 100); do
      port="$(sed -n 's/.*server on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$dir/sim.err" | head -n 1)"
      [ -n "$port" ] && break
      sleep 0.1
    done
    if [ -z "$port" ]; then
      echo "scale.sh: simulator $((i + 1)) gave no port:" >&2
      cat "$dir/sim.err" >&2
      exit 1
    fi
    printf '"%s","%s"\r\n' \
      log_interval 2000 \
      cod_logfile "$dir/games_mp.log" \
      cod_serverip 127.0.0.1 \
      cod_serverport "$port" \
      cod_rconpassword "pw$((i + 1))" \
      chat_global_prefix '^3Quorvane^7: ' \
      chat_usetell 0 \
      chat_welcomeplayers 1 \
      chat_swearbot_enabled 1 \
      chat_swearbot_method 0 \
      chat_swearbot_kickforbadnames 1 \
      chat_swearbot_message 'Mind your language, %n!' \
      chat_customcommands_enabled 1 \
      chat_command_min_delay -1 \
      chat_ads_enabled "$ads" \
      chat_ads_interval 120 \
      chat_ads_randomorder 0 \
      chat_startup_msg 0 \
      game_pb 1 \
      game_pb_kicklength 2 > "$dir/settings.txt"
    chmod 600 "$dir/settings.txt"
    timeout -k 5 "$((lifetime + 10))" "$dir/Quorvane" > "$dir/bot.out" 2>&1 &
    timeouts+=("$!")
    started+=("$!")
  done
  for i in $(seq 0 $((bots - 1))); do
    botpids+=("$(child_of "${timeouts[$i]}")")
    if [ -z "${botpids[$i]}" ]; then
      echo "scale.sh: bot $((i + 1)) did not start" >&2
      exit 1
    fi
    started+=("${botpids[$i]}")
  done
}

# Figures of bots that never ran would describe something else: a bench whose bots did not all
# start its core says which failed, and how, and ends without figures.
require_all_started() {
  local phase="$1" i failed=0
  for i in $(seq "$bots"); do
    if ! grep -q 'Initialisation complete' "$work/$phase/bot$i/bot.out" 2> /dev/null; then
      failed=$((failed + 1))
      if [ "$failed" -le 3 ]; then
        echo "scale.sh: bot$i did not start:" >&2
        grep '^\[[^]]*\] -\?>' "$work/$phase/bot$i/bot.out" 2> /dev/null | head -n 3 >&2 || true
      fi
    fi
  done
  if [ "$failed" -gt 0 ]; then
    echo "scale.sh: $failed of $bots bots did not start in the $phase phase; no figures" >&2
    exit 1
  fi
}

# Snapshots of CPU use, "TICKS NANOSECONDS" per process: snapshot ARRAYNAME PIDS...
snapshot() {
  local -n into="$1"
  shift
  into=()
  local pid
  for pid in "$@"; do
    into+=("$(cpu_ticks "$pid") $(cpu_ns "$pid")")
  done
}

alive_count() {
  local pid n=0
  for pid in "$@"; do
    if kill -0 "$pid" 2> /dev/null; then n=$((n + 1)); fi
  done
  echo "$n"
}

# Reports the CPU between two snapshots: report_cpu LABEL SECONDS BEFORE[] AFTER[]
report_cpu() {
  local label="$1" seconds="$2"
  local -n a="$3" b="$4"
  local i
  for i in "${!a[@]}"; do
    echo "${a[$i]} ${b[$i]}"
  done | awk -v s="$seconds" -v hz="$clk_tck" -v l="$label" '
    { ticks += $3 - $1; ns += $4 - $2; per[NR] = ($4 - $2) / 1e9 * 60 / s }
    END {
      n = asort_numbers(per, NR)
      printf "  %s, CPU per minute, all together: %.2f s from utime+stime (%.1f %% of one core); main threads'"'"' run time %.2f s (%.1f %%)\n",
        l, ticks / hz * 60 / s, ticks / hz / s * 100, ns / 1e9 * 60 / s, ns / 1e9 / s * 100
      printf "    per process per minute (main thread'"'"'s run time): min %.4f s, median %.4f s, max %.4f s\n",
        per[1], per[int((NR + 1) / 2)], per[NR]
    }
    function asort_numbers(v, n,    i, j, t) {
      for (i = 2; i <= n; i++) {
        t = v[i]
        for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]
        v[j + 1] = t
      }
      return n
    }'
}

rm -rf "$work"
mkdir -p "$work"
echo "Scale: $bots bots against $bots simulators on 127.0.0.1; busy ${busy} s at --speed $speed, idle ${idle} s"
echo "Program: $program ($(nproc) cores); work folder: $work"

# ---- Busy: the players start after 45 s (all bots are up by then), measured from 60 s on. ----
calm=45
warm=60
start_phase busy "$speed" 5 1 "$calm" "$((warm + busy + 20))"
pause_for "$warm"
require_all_started busy
snapshot bot_before "${botpids[@]}"
snapshot sim_before "${sims[@]}"
pause_for "$busy"
snapshot bot_after "${botpids[@]}"
snapshot sim_after "${sims[@]}"
rss=() anon=() pss=()
for pid in "${botpids[@]}"; do
  rss+=("$(status_field "$pid" VmRSS)")
  anon+=("$(status_field "$pid" RssAnon)")
  pss+=("$(pss_kib "$pid")")
done
busy_alive="$(alive_count "${botpids[@]}")"
cleanup
if [ "$busy_alive" -ne "$bots" ]; then
  echo "scale.sh: only $busy_alive of $bots bots were still running at the end of the busy phase; no figures" >&2
  exit 1
fi
traffic=0
python3 - "$work/busy" "$bots" > "$work/busy-reactions.txt" <<'PY' || traffic=$?
# Ties each chat line of the simulators' log echo to the bot's answer in their transcripts.
import os, re, statistics, sys

folder, bots = sys.argv[1], int(sys.argv[2])
bad = ["darn", "heck", "noob", "stupid"]
stamp = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d\d\d) ")
log_line = re.compile(r"^log (\d\d):(\d\d):(\d\d)\.(\d\d\d): +\d+:\d\d (.*)$")


def ms(h, m, s, f):
    return ((int(h) * 60 + int(m)) * 60 + int(s)) * 1000 + int(f)


kinds = ("!nextmap", "swear", "join")
pairs = {k: [] for k in kinds}  # (reaction ms, commands between, bot, line, answer)
unanswered = {k: [] for k in kinds}  # (ms before the bot's last command, bot, line)
lines_total = chats_total = commands_total = 0
late_start = []
for b in range(1, bots + 1):
    path = os.path.join(folder, f"bot{b}", "sim.out")
    asked = {k: [] for k in kinds}
    answers = {k: [] for k in kinds}
    commands = []  # times of every request the simulator printed
    first_line = first_request = None
    day = 0
    last = None
    with open(path, encoding="latin-1") as f:
        for raw in f:
            raw = raw.rstrip("\n")
            m = log_line.match(raw)
            if m:
                t = ms(*m.groups()[:4])
            else:
                m2 = stamp.match(raw)
                if not m2:
                    continue
                t = ms(*m2.groups())
            # Past midnight the time of day starts again.
            if last is not None and t + day < last - 43200000:
                day += 86400000
            t += day
            last = t
            if m:
                lines_total += 1
                event = m.group(5)
                fields = event.split(";")
                if first_line is None and fields[0] in ("J", "say", "sayteam"):
                    first_line = t
                if fields[0] == "J" and len(fields) >= 4:
                    asked["join"].append((t, event))
                elif fields[0] in ("say", "sayteam") and len(fields) >= 5:
                    chats_total += 1
                    text = ";".join(fields[4:])[2:]  # after the mark, shown as ^U or ^T
                    if any(w in text.lower() for w in bad):
                        asked["swear"].append((t, event))
                    elif text.lower() == "!nextmap":
                        asked["!nextmap"].append((t, event))
                continue
            commands.append(t)
            commands_total += 1
            if first_request is None:
                first_request = t
            body = raw[raw.index("] ") + 2:]
            if "Next map: " in body:
                answers["!nextmap"].append((t, body))
            elif "Mind your language" in body:
                answers["swear"].append((t, body))
            elif "Welcome to the server, " in body:
                answers["join"].append((t, body))
    if first_line is not None and (first_request is None or first_request > first_line):
        late_start.append(b)
    end = commands[-1] if commands else 0
    for k in kinds:
        # The bot answers in the order of the lines, and every line after its start: the n-th
        # line's answer is the n-th answer.
        for n, (t, event) in enumerate(asked[k]):
            if n < len(answers[k]):
                a, body = answers[k][n]
                between = sum(1 for c in commands if t < c < a)
                pairs[k].append((a - t, between, b, event, body))
            else:
                unanswered[k].append((end - t, b, event))

if lines_total == 0 or commands_total == 0 or any(not pairs[k] for k in kinds):
    print(f"  traffic: {lines_total} log lines, {commands_total} requests; answered: "
          + ", ".join(f"{k} {len(pairs[k])}" for k in kinds))
    sys.exit(3)
print(f"  traffic: {lines_total} log lines, {chats_total} chat lines, {commands_total} requests "
      f"from the bots (queries included)")
if late_start:
    print(f"  WARNING: bots that started after the players: {late_start}")
print("  reaction from a line written to its answer received by the server:")
worst = None
for k in kinds:
    r = sorted(p[0] for p in pairs[k])
    if not r:
        print(f"    {k:9}: none")
        continue
    p99 = r[min(len(r) - 1, int(len(r) * 0.99))]
    print(f"    {k:9}: {len(r)} answered, median {statistics.median(r) / 1000:.2f} s, "
          f"99th percentile {p99 / 1000:.2f} s, max {r[-1] / 1000:.2f} s; "
          f"{len(unanswered[k])} not answered before the bots stopped")
    top = max(pairs[k])
    if worst is None or top[0] > worst[0]:
        worst = top
    if unanswered[k]:
        oldest = max(u[0] for u in unanswered[k])
        print(f"               the unanswered were written at most {oldest / 1000:.1f} s before "
              f"the bot's last command")
if worst:
    reaction, between, b, event, body = worst
    print(f"  slowest: bot{b}, {reaction / 1000:.2f} s for \"{event}\" -> \"{body}\"")
    print(f"    {between} other commands went between (1 s pause each): the bound is a poll "
          f"interval (2 s) + {between + 1} s = {2 + between + 1} s")
# The bound for every answer: the wait for the poll, then one pause per command sent before it.
excess = max((p[0] - 1000 * (p[1] + 1) for k in kinds for p in pairs[k]), default=0)
print(f"  largest reaction less 1 s per command sent meanwhile: {excess / 1000:.2f} s "
      f"(the wait for the next poll: at most the 2 s interval)")
PY
if [ "$traffic" -ne 0 ]; then
  cat "$work/busy-reactions.txt" >&2
  echo "scale.sh: the busy phase saw no traffic between simulators and bots; no figures" >&2
  exit 1
fi
echo
echo "Busy (${busy} s measured, after ${warm} s; traffic from ${calm} s on):"
echo "  bots still running at the end: $busy_alive of $bots"
read -r lo med hi < <(printf '%s\n' "${rss[@]}" | median_min_max)
echo "  resident memory per bot (VmRSS): min $((lo / 1024)) MiB, median $((med / 1024)) MiB, max $((hi / 1024)) MiB (KiB: $lo $med $hi)"
read -r lo med hi < <(printf '%s\n' "${anon[@]}" | median_min_max)
echo "  of which private (RssAnon): min $((lo / 1024)) MiB, median $((med / 1024)) MiB, max $((hi / 1024)) MiB"
total_pss=0
for k in "${pss[@]}"; do total_pss=$((total_pss + k)); done
echo "  all bots together, shared pages split among them (sum of Pss): $((total_pss / 1024)) MiB"
report_cpu "bots" "$busy" bot_before bot_after
report_cpu "simulators" "$busy" sim_before sim_after

cat "$work/busy-reactions.txt"

echo
echo "Bots' status logs, entries that report a problem (busy):"
grep -h '^\[[^]]*\] -\?>' "$work"/busy/bot*/bot.out | sed 's/^\[[^]]*\] //' | sort | uniq -c | sort -rn | head -n 10 || true

# ---- Idle: no players, no map changes, no broadcasts. ----
settle=30
start_phase idle 0 0 0 0 "$((settle + idle + 40))"
pause_for "$settle"
require_all_started idle
snapshot bot_before "${botpids[@]}"
switches_before=()
for pid in "${botpids[@]}"; do
  switches_before+=("$(( $(status_field "$pid" voluntary_ctxt_switches) + $(status_field "$pid" nonvoluntary_ctxt_switches) ))")
done
pause_for "$idle"
snapshot bot_after "${botpids[@]}"
switches=0
for i in "${!botpids[@]}"; do
  pid="${botpids[$i]}"
  now=$(( $(status_field "$pid" voluntary_ctxt_switches) + $(status_field "$pid" nonvoluntary_ctxt_switches) ))
  switches=$((switches + now - switches_before[i]))
done
idle_alive="$(alive_count "${botpids[@]}")"
if [ "$idle_alive" -ne "$bots" ]; then
  echo "scale.sh: only $idle_alive of $bots bots were still running at the end of the idle phase; no figures" >&2
  exit 1
fi
echo
echo "Idle (${idle} s measured after ${settle} s; the bots poll every 2 s):"
echo "  bots still running at the end: $idle_alive of $bots"
report_cpu "idle bots" "$idle" bot_before bot_after
for i in "${!bot_before[@]}"; do echo "${bot_before[$i]} ${bot_after[$i]}"; done |
  awk -v hz="$clk_tck" -v s="$idle" -v n="$bots" -v w="$switches" '
    { ticks += $3 - $1; ns += $4 - $2 }
    END {
      polls = n * s / 2
      printf "  per bot and poll: %.3f ms from utime+stime, %.1f us of the main thread'"'"'s run time; %.2f context switches (wake-ups) per poll\n",
        ticks / hz * 1000 / polls, ns / 1e3 / polls, w / polls }'
if command -v strace > /dev/null; then
  sample=20
  echo "  system calls of one idle bot over ${sample} s ($((sample / 2)) ticks), strace -c -f:"
  timeout -s INT "$sample" strace -c -f -p "${botpids[0]}" -o "$work/idle-strace.txt" 2> /dev/null || true
  sed -n '1,30p' "$work/idle-strace.txt" | sed 's/^/    /'
fi
cleanup

# ---- The yardstick: as many programs that only read their log's size once per poll. ----
for mode in qt plain; do
  refs=()
  for dir in "${dirs[@]}"; do
    flags=(--file "$dir/games_mp.log" --interval-ms 2000 --seconds "$((idle + 15))")
    if [ "$mode" = plain ]; then flags+=(--plain); fi
    "$build/bin/idle_reference_bench" "${flags[@]}" > /dev/null 2>&1 &
    refs+=("$!")
    started+=("$!")
  done
  pause_for 5
  snapshot ref_before "${refs[@]}"
  pause_for "$idle"
  snapshot ref_after "${refs[@]}"
  label="a Qt widgets program whose precise 2 s timer reads the log's size"
  if [ "$mode" = plain ]; then label="a plain loop of a 2 s sleep and the log's size, no Qt"; fi
  echo "  yardstick, $bots processes of $label:"
  for i in "${!ref_before[@]}"; do echo "${ref_before[$i]} ${ref_after[$i]}"; done |
    awk -v s="$idle" -v n="$bots" -v hz="$clk_tck" '
      { ticks += $3 - $1; ns += $4 - $2 }
      END { printf "    %.2f s per minute together from utime+stime (%.3f ms per process and poll); %.1f us of the main thread'"'"'s run time per process and poll\n",
        ticks / hz * 60 / s, ticks / hz * 1000 / (n * s / 2), ns / 1e3 / (n * s / 2) }'
  cleanup
done
echo
echo "All processes stopped."

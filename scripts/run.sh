#!/usr/bin/env bash
# Builds Quorvane (installing what is missing) and starts it. Without a display the window runs on
# Qt's offscreen platform and the status log still goes to standard output.
#
# With settings of your own (build/bin/settings.txt) it starts the bot against your server. Without
# them it starts a demo: the game-server simulator quorvane-sim and a Quorvane in build/demo/ whose
# settings and lists show every feature within a minute. Both stop together.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A warning never stops an admin's build, also in a build folder the tests configured.
cmake_options=(-DQUORVANE_WERROR=OFF)
source "$top/scripts/setup.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi

if [ -f "$build/bin/settings.txt" ]; then
  exec "$build/bin/Quorvane"
fi

# The demo. The bot keeps its settings in its own folder, so the demo gets a folder of its own.
demo="$build/demo"
mkdir -p "$demo"
cp -f "$build/bin/Quorvane" "$demo/Quorvane"
cp -f "$build/bin/libVarnholt32.so" "$demo/"
rm -f "$demo/games_mp.log" "$demo"/games_mp.log.*
: > "$demo/games_mp.log"
printf 'darn\r\nheck\r\nnoob\r\nstupid\r\n' > "$demo/badwords.txt"
printf '"!nextmap","Next map: %%m (%%g)"\r\n"!time","It is %%t on %%d"\r\n"!help*","Commands: !nextmap !time"\r\n' \
  > "$demo/customcmd.txt"
printf 'Welcome to the Quorvane demo server - type !nextmap\r\nComing up after this map: %%m (%%g)\r\nNo bad language, please\r\n' \
  > "$demo/adverts.txt"

echo "No build/bin/settings.txt of your own: starting the demo in $demo (Ctrl+C or Quit ends it)."
sim_err="$demo/quorvane-sim.err"
"$build/bin/quorvane-sim" --port 0 --password demo --log "$demo/games_mp.log" --speed 40 --logsync 1 \
  --admin-guid 2310346 --seed "$RANDOM" --badwords "$demo/badwords.txt" 2> "$sim_err" \
  > >(sed -u 's/^/[simulated server] /') &
sim=$!
trap 'kill "$sim" "${bot:-}" 2> /dev/null || true' EXIT INT TERM

# The simulator takes any free port and says which.
port=""
for _ in $(seq 50); do
  port="$(sed -n 's/.*server on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$sim_err" | head -n 1)"
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  cat "$sim_err" >&2
  exit 1
fi

printf '"%s","%s"\r\n' \
  log_interval 2000 \
  cod_logfile "$demo/games_mp.log" \
  cod_serverip 127.0.0.1 \
  cod_serverport "$port" \
  cod_rconpassword demo \
  chat_welcomeplayers 1 \
  chat_swearbot_enabled 1 \
  chat_swearbot_method 0 \
  chat_swearbot_kickforbadnames 1 \
  chat_customcommands_enabled 1 \
  chat_command_min_delay 5 \
  chat_ads_enabled 1 \
  chat_ads_interval 15 \
  chat_ads_randomorder 0 \
  game_pb 0 \
  admin_enabled 1 > "$demo/settings.txt"
# The simulator's admin (--admin-guid): kicks a player by part of the name within the first minute.
printf '"2310346","2"\r\n' > "$demo/admins.txt"
# Private, as the bot keeps it: it holds the rcon password.
chmod 600 "$demo/settings.txt"

"$demo/Quorvane" &
bot=$!
# Whichever ends first ends the other.
wait -n "$sim" "$bot" || true

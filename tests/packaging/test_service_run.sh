#!/bin/sh
# The bot run as its service runs it, as far as this machine allows without systemd as its init:
# as an unprivileged user, without new privileges or capabilities, with a /tmp of its own, the
# folder writable and the programs in it bind-mounted read-only (the unit's ReadOnlyPaths).
# Against the game-server simulator it starts, greets a joining player and kicks one who swears;
# meanwhile it can write its settings but can neither change nor replace its program or library.
# Usage: test_service_run.sh <folder holding Quorvane, its library and quorvane-sim>
set -eu
programs="$1"
for tool in unshare setpriv mount; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: no $tool (util-linux, mount)"
    exit 77
  fi
done
if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2> /dev/null; then
  echo "SKIP: a mount namespace and another user need root"
  exit 77
fi

# Not under /tmp, which the service sees a private one of, nor under a home folder the service
# user cannot pass through.
work="$(mktemp -d /var/tmp/quorvane-service-run.XXXXXX)"
sim=""
bot=""
cleanup() {
  for process in $bot $sim; do kill "$process" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 711 "$work"
folder="$work/instance"
mkdir "$folder"
cp "$programs/Quorvane" "$programs"/libVarnholt32.so "$folder/"
: > "$folder/games_mp.log"
printf 'darn\r\n' > "$folder/badwords.txt"
chown -R 65534:65534 "$folder"
chown root:root "$folder/Quorvane" "$folder/libVarnholt32.so"

"$programs/quorvane-sim" --port 0 --password demo --log "$folder/games_mp.log" --speed 120 \
  --seed 7 --badwords "$folder/badwords.txt" > "$work/transcript" 2> "$work/sim.err" &
sim=$!
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*server on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/sim.err" | head -n 1)"
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  cat "$work/sim.err"
  exit 1
fi
printf '"%s","%s"\r\n' log_interval 2000 cod_logfile "$folder/games_mp.log" \
  cod_serverip 127.0.0.1 cod_serverport "$port" cod_rconpassword demo chat_welcomeplayers 1 \
  chat_swearbot_enabled 1 chat_swearbot_method 0 game_pb 0 > "$folder/settings.txt"
chown 65534:65534 "$folder/settings.txt"

# shellcheck disable=SC2016
unshare --mount --propagation private sh -c '
  set -eu
  folder="$1"
  mount -t tmpfs -o mode=1777 tmpfs /tmp
  for program in Quorvane libVarnholt32.so; do
    mount --bind "$folder/$program" "$folder/$program"
    mount -o remount,bind,ro "$folder/$program"
  done
  as_service() {
    setpriv --reuid=65534 --regid=65534 --clear-groups --no-new-privs --inh-caps=-all \
      --bounding-set=-all "$@"
  }
  as_service sh -c "
    cd \"$folder\"
    if cp settings.txt Quorvane 2> /dev/null || mv Quorvane Quorvane.old 2> /dev/null ||
       cp settings.txt libVarnholt32.so 2> /dev/null || rm -f libVarnholt32.so 2> /dev/null; then
      echo \"FAIL: the service changed or replaced its program or library\"
      exit 1
    fi
    cp settings.txt settings.check && rm settings.check
  "
  cd "$folder"
  exec env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen HOME=/nonexistent \
    setpriv --reuid=65534 --regid=65534 --clear-groups --no-new-privs --inh-caps=-all \
      --bounding-set=-all "$folder/Quorvane"
' sh "$folder" > "$work/bot.out" 2>&1 &
bot=$!

greeted=""
kicked=""
for _ in $(seq 900); do
  grep -q "Welcome to the server" "$work/transcript" && greeted=1
  grep -q "] kick " "$work/transcript" && kicked=1
  [ -n "$greeted" ] && [ -n "$kicked" ] && break
  if ! kill -0 "$bot" 2> /dev/null; then break; fi
  sleep 0.1
done
if [ -z "$greeted" ] || [ -z "$kicked" ]; then
  echo "FAIL: greeted=${greeted:-no} kicked=${kicked:-no}"
  tail -n 30 "$work/bot.out"
  tail -n 30 "$work/transcript"
  exit 1
fi
if grep -q "FAIL" "$work/bot.out"; then
  grep "FAIL" "$work/bot.out"
  exit 1
fi
echo "PASS"

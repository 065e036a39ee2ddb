#!/bin/sh
# The Debian package as an admin meets it: built by scripts/package.sh, clean of lintian errors,
# installed with apt, set up with quorvane --setup against the game-server simulator, checked with
# quorvane --check and run for a short while as the instance's own user, its unit verified and
# rated by systemd, and purged without a trace.
# Usage: test_deb_package.sh <source folder> <build folder holding quorvane-sim>
set -eu
top="$1"
build="$2"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a package needs root"
  exit 77
fi
for tool in apt-get dpkg-deb dpkg-shlibdeps lintian systemd-analyze setpriv readelf; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: no $tool"
    exit 77
  fi
done
if dpkg-query -W -f='${Status}' quorvane 2> /dev/null | grep -q "install ok installed"; then
  echo "SKIP: the package quorvane is installed on this machine already; it is left alone"
  exit 77
fi

work="$(mktemp -d /var/tmp/quorvane-deb.XXXXXX)"
instance="t$$"
sim=""
bot=""
cleanup() {
  for process in $bot $sim; do kill "$process" 2> /dev/null || true; done
  wait 2> /dev/null || true
  if dpkg-query -W -f='${Status}' quorvane 2> /dev/null | grep -q "installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvane > /dev/null 2>&1 || true
  fi
  userdel "quorvane-$instance" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

deb="$(QUORVANE_BUILD_DIR="$build" "$top/scripts/package.sh" | tail -n 1)"
case "$deb" in
  "$build"/quorvane_*_*.deb) ;;
  *) fail "package.sh did not end with the package's path: $deb" ;;
esac
[ -f "$deb" ] || fail "no file $deb"
echo "package: $deb"

lintian_report="$(lintian "$deb" 2>&1 || true)"
printf '%s\n' "$lintian_report"
if printf '%s\n' "$lintian_report" | grep -q '^E: '; then
  fail "lintian reports errors"
fi
if dpkg-deb -c "$deb" | grep -Eq 'quorvane-sim|/Quorvane$|test_'; then
  fail "the package holds the simulator, the window or a test tool"
fi

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt could not install the package"; }

for file in /usr/bin/quorvane /usr/lib/quorvane/quorvane-rcon /usr/lib/quorvane/libVarnholt32.so; do
  [ "$(stat -c '%U %a' "$file")" = "root 755" ] || [ "$(stat -c '%U %a' "$file")" = "root 644" ] ||
    fail "$file is $(stat -c '%U %a' "$file"), not root's and read-only to others"
  if readelf -S "$file" | grep -q '\.debug_info'; then fail "$file is not stripped"; fi
done
if ldd /usr/bin/quorvane | grep -Eiq 'Widgets|libX|xcb|Qt6Gui'; then
  ldd /usr/bin/quorvane
  fail "quorvane loads widgets or an X library"
fi
quorvane --version | grep -q '^quorvane ' || fail "quorvane --version"
quorvane-rcon --help > /dev/null || fail "quorvane-rcon --help"

# The simulator's log where the instance's user may read it.
chmod 711 "$work"
: > "$work/games_mp.log"
chmod 644 "$work/games_mp.log"
"$build/bin/quorvane-sim" --port 0 --password demo --log "$work/games_mp.log" --speed 120 \
  --seed 3 > "$work/transcript" 2> "$work/sim.err" &
sim=$!
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*server on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/sim.err" | head -n 1)"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/sim.err"; fail "the simulator did not start"; }

# The wizard as the README runs it, its answers from a pipe: a wrong password first.
printf '%s\n' "$work/games_mp.log" 127.0.0.1 "$port" wrong demo |
  quorvane --setup --config "/etc/quorvane/$instance" > "$work/setup.out" 2>&1 ||
  { cat "$work/setup.out"; fail "quorvane --setup"; }
cat "$work/setup.out"
grep -q 'rejected the rcon password' "$work/setup.out" || fail "the wrong password was not refused"
[ "$(stat -c '%U %G %a' "/etc/quorvane/$instance/settings.txt")" = "root quorvane-$instance 640" ] ||
  fail "settings.txt is $(stat -c '%U %G %a' "/etc/quorvane/$instance/settings.txt")"

as_instance() {
  setpriv --reuid "quorvane-$instance" --regid "quorvane-$instance" --init-groups "$@"
}
as_instance quorvane --check --config "/etc/quorvane/$instance" || fail "quorvane --check"

state="$work/state"
install -d -o "quorvane-$instance" -m 700 "$state"
# setpriv itself, not a shell function, so that $! is the bot and SIGTERM reaches it.
setpriv --reuid "quorvane-$instance" --regid "quorvane-$instance" --init-groups \
  quorvane --config "/etc/quorvane/$instance" --state "$state" > "$work/bot.out" 2>&1 &
bot=$!
loaded=""
for _ in $(seq 300); do
  if grep -q 'Quorvane core v.* loaded on' "$work/bot.out"; then loaded=1; break; fi
  sleep 0.1
done
[ -n "$loaded" ] || { cat "$work/bot.out"; fail "the installed bot did not start its core"; }
kill -TERM "$bot"
wait "$bot" || fail "quorvane ended with status $? on SIGTERM"
bot=""
grep -q 'Quorvane stopped' "$work/bot.out" || { cat "$work/bot.out"; fail "no word of the stop"; }
[ -f "$state/actions.log" ] || fail "the journal was not written in the state folder"

systemd-analyze verify "quorvane@$instance.service" || fail "systemd-analyze verify"
report="$(cd / && systemd-analyze security --offline=true "quorvane@$instance.service" 2>&1)" || true
rating="$(printf '%s\n' "$report" | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')"
echo "exposure: $rating"
[ -n "$rating" ] || { printf '%s\n' "$report"; fail "no rating"; }
awk -v r="$rating" 'BEGIN { exit !(r <= 2.5) }' || fail "exposure $rating is above 2.5"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvane > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt purge"; }
for left in /usr/bin/quorvane /usr/bin/quorvane-rcon /usr/lib/quorvane /etc/quorvane \
  /var/lib/quorvane /lib/systemd/system/quorvane@.service /usr/share/doc/quorvane; do
  if [ -e "$left" ] || [ -L "$left" ]; then fail "$left is left after purge"; fi
done
if getent passwd "quorvane-$instance" > /dev/null; then fail "the user quorvane-$instance is left"; fi
echo "PASS"

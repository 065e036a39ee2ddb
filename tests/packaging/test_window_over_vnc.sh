#!/bin/sh
# The window over VNC as the installed script starts it, with the real program: its owner's X
# clients reach the window, another user of the machine is refused by the X display, with or
# without the owner's cookie file in reach.
# Usage: test_window_over_vnc.sh <window-over-vnc.sh> <folder holding Quorvane and its library>
set -eu
script="$1"
programs="$2"
for tool in Xvnc vncpasswd xauth mcookie xdpyinfo xwininfo setpriv; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: no $tool (tigervnc-standalone-server, tigervnc-tools, xauth, x11-utils)"
    exit 77
  fi
done
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: acting as another user needs root"
  exit 77
fi

work="$(mktemp -d)"
runner=""
cleanup() {
  if [ -n "$runner" ]; then
    # The window first: the script then ends and takes its X server with it.
    for child in $(pgrep -P "$runner"); do kill "$child" 2> /dev/null || true; done
    wait "$runner" 2> /dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

folder="$work/bot"
home="$work/home"
mkdir -p "$folder" "$home/.vnc"
cp "$script" "$folder/window-over-vnc.sh"
cp "$programs/Quorvane" "$programs"/libVarnholt32.* "$folder/"
printf 'secret\n' | vncpasswd -f > "$home/.vnc/passwd"
chmod 600 "$home/.vnc/passwd"
# Every folder on the way may be passed through by anyone: only the cookie file's own mode keeps
# the other user out.
chmod 711 "$work" "$home" "$home/.vnc"

number=60
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
display=":$number"
cookie="$home/.vnc/xauthority-$number"

HOME="$home" QUORVANE_VNC_DISPLAY="$display" sh "$folder/window-over-vnc.sh" > "$work/out" 2>&1 &
runner=$!

shown=""
for _ in $(seq 300); do
  if XAUTHORITY="$cookie" xwininfo -display "$display" -root -tree 2> /dev/null | grep -q Quorvane; then
    shown=1
    break
  fi
  sleep 0.1
done
if [ -z "$shown" ]; then
  echo "FAIL: the window did not appear on $display for its owner"
  cat "$work/out"
  exit 1
fi

other() {
  setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent "$@" > /dev/null 2>&1
}
if other env -u XAUTHORITY xdpyinfo -display "$display"; then
  echo "FAIL: another user's X client, without a cookie, reached the window's display"
  exit 1
fi
if other env XAUTHORITY="$cookie" xdpyinfo -display "$display"; then
  echo "FAIL: another user's X client reached the display with the owner's cookie file"
  exit 1
fi
if [ "$(stat -c %a "$cookie")" != 600 ]; then
  echo "FAIL: the cookie file is not the owner's alone: $(stat -c %a "$cookie")"
  exit 1
fi
XAUTHORITY="$cookie" xdpyinfo -display "$display" > /dev/null
echo "PASS"

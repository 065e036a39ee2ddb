#!/bin/sh
# Shows the window of the Quorvane in this folder over VNC, for configuring a bot on a machine
# without a desktop. The VNC server listens on 127.0.0.1 only and asks for a password, since the
# window shows the rcon password: reach it through an SSH tunnel, for example
#   ssh -L 5951:127.0.0.1:5951 admin@gameserver      then point a VNC viewer at localhost:5951
# Stop the bot's service first (systemctl stop quorvane@NAME): one bot per folder.
# Only the user who runs this script can connect to the X display: the server asks for the X
# authority cookie kept in ~/.vnc/xauthority-<display number> (readable by that user alone), which
# is handed to the window; other users of the machine are refused.
# Needs Debian's tigervnc-standalone-server, tigervnc-tools and xauth.
set -eu
folder="$(cd "$(dirname "$(readlink -f "$0")")" && pwd)"
display="${QUORVANE_VNC_DISPLAY:-:51}"
port=$((5900 + ${display#:}))
passwords="${HOME}/.vnc/passwd"
authority="${HOME}/.vnc/xauthority-${display#:}"

if [ ! -f "$passwords" ]; then
  echo "Choose a VNC password for this window:"
  mkdir -p "$(dirname "$passwords")"
  vncpasswd "$passwords"
  chmod 600 "$passwords"
fi

# A fresh cookie for every start, in a file no other user can read.
(umask 077 && mkdir -p "$(dirname "$authority")" && rm -f "$authority" && : > "$authority")
xauth -q -f "$authority" add "$display" MIT-MAGIC-COOKIE-1 "$(mcookie)"
export XAUTHORITY="$authority"

Xvnc "$display" -auth "$authority" -localhost yes -rfbport "$port" -SecurityTypes VncAuth \
  -PasswordFile "$passwords" -geometry 800x480 -depth 24 -nolisten tcp > /dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT INT TERM
sleep 1
echo "The window is on 127.0.0.1:$port (VNC). Quit it with its Quit button."
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$folder/Quorvane"

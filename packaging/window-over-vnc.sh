#!/bin/sh
# Shows the window of the Quorvane in this folder over VNC, for configuring a bot on a machine
# without a desktop. The VNC server listens on 127.0.0.1 only and asks for a password, since the
# window shows the rcon password: reach it through an SSH tunnel, for example
#   ssh -L 5951:127.0.0.1:5951 admin@gameserver      then point a VNC viewer at localhost:5951
# Stop the bot's service first (systemctl stop quorvane@NAME): one bot per folder.
# Needs Debian's tigervnc-standalone-server and tigervnc-tools.
set -eu
folder="$(cd "$(dirname "$(readlink -f "$0")")" && pwd)"
display="${QUORVANE_VNC_DISPLAY:-:51}"
port=$((5900 + ${display#:}))
passwords="${HOME}/.vnc/passwd"

if [ ! -f "$passwords" ]; then
  echo "Choose a VNC password for this window:"
  mkdir -p "$(dirname "$passwords")"
  vncpasswd "$passwords"
  chmod 600 "$passwords"
fi

Xvnc "$display" -localhost yes -rfbport "$port" -SecurityTypes VncAuth -PasswordFile "$passwords" \
  -geometry 800x480 -depth 24 -nolisten tcp > /dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT INT TERM
sleep 1
echo "The window is on 127.0.0.1:$port (VNC). Quit it with its Quit button."
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$folder/Quorvane"

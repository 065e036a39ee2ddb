#!/usr/bin/env bash
# Takes the README's pictures of the window, one per page, on a filled configuration, under Xvfb,
# into docs/. Run it again whenever the window changes.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$top/scripts/setup.sh"

missing=()
for p in xvfb xauth; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

mkdir -p "$top/docs"
xvfb-run -a -s "-screen 0 1024x768x24" "$build/bin/window_screenshots" "$top/docs" > /dev/null
ls "$top"/docs/window-*.png

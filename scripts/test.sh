#!/usr/bin/env bash
# Builds the project (installing what is missing) and runs the whole test suite with CTest on Qt's
# offscreen platform.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The test servers on 127.0.0.1 (FTP, FTPS, SFTP), the certificates they use, another user's X
# client for the window over VNC, systemd's tools for the service's confinement, a real Quake 3
# engine game server for the rcon control, the sqlite3 command that checks the player records,
# lintian for the Debian package, and a headless browser for the web page.
extra_packages=(python3-pyftpdlib python3-openssl openssh-server openssl
  tigervnc-standalone-server tigervnc-tools xauth x11-utils systemd openarena-server sqlite3 lintian
  chromium chromium-driver python3-selenium)
# The suite's build fails on a compiler warning; run.sh builds without this.
cmake_options=(-DQUORVANE_WERROR=ON)
source "$top/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"

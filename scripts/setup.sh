#!/usr/bin/env bash
# Installs what the build needs from Debian packages (only what is missing), then configures and
# builds the project in build/. Sourced by run.sh and test.sh; safe to run again: it skips what is
# already installed or built. test.sh adds the servers the tests run (extra_packages); run.sh, on an
# admin's machine, installs only what building and running the bot need.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$top/build}"
extra_packages=("${extra_packages[@]}")
# Options for the configure step, e.g. warnings as errors from test.sh.
cmake_options=("${cmake_options[@]}")

packages=(
  cmake ninja-build pkg-config g++ clang libclang-rt-14-dev
  qt6-base-dev libgl-dev libpcre2-dev libbenchmark-dev libcurl4-openssl-dev libsqlite3-dev
  qt6-httpserver-dev qt6-websockets-dev libsodium-dev
  fonts-dejavu-core fonts-wine fonts-liberation
  dpkg-dev  # dpkg-shlibdeps, for the Debian package of scripts/package.sh
  "${extra_packages[@]}"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  # No service starts while installing: the tests run SSH and FTP servers of their own on high
  # ports of 127.0.0.1, and an SSH server for the whole machine is not ours to start.
  guard=""
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee /usr/sbin/policy-rc.d > /dev/null
    "${sudo_cmd[@]}" chmod 755 /usr/sbin/policy-rc.d
    guard=1
  fi
  installed=0
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" || installed=$?
  # Removed also when the install failed, so no later install is held back.
  if [ -n "$guard" ]; then "${sudo_cmd[@]}" rm -f /usr/sbin/policy-rc.d; fi
  if [ "$installed" -ne 0 ]; then exit "$installed"; fi
  # Nor does it start at the next boot, where it was not there before.
  if [[ " ${missing[*]} " == *" openssh-server "* ]] && [ -d /run/systemd/system ]; then
    "${sudo_cmd[@]}" systemctl disable --now ssh.service > /dev/null 2>&1 || true
  fi
  if [[ " ${missing[*]} " == *" openarena-server "* ]] && [ -d /run/systemd/system ]; then
    "${sudo_cmd[@]}" systemctl disable --now openarena-server.service > /dev/null 2>&1 || true
  fi
fi

# clang builds everything, so the libFuzzer targets are part of the normal build.
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${cmake_options[@]}"
elif [ ${#cmake_options[@]} -gt 0 ]; then
  cmake -S "$top" -B "$build" "${cmake_options[@]}"
fi
cmake --build "$build" --parallel "$(nproc)"

#!/bin/sh
# What scripts/run.sh and scripts/test.sh would install on a machine that has nothing yet: the run
# command only what building and running the bot need, the test command also the test servers.
# Package tools, sudo, cmake, ctest and the bot are stand-ins that write down how they were called,
# so nothing on this machine is installed, started or changed.
# Usage: test_script_packages.sh <repository folder>
set -eu
top="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/stubs" "$work/build/bin"
: > "$work/build/CMakeCache.txt"
: > "$work/build/bin/settings.txt"
printf '#!/bin/sh\nexit 0\n' > "$work/build/bin/Quorvane"
# Nothing is installed; the caller is no root, so every change goes through sudo, which only logs.
printf '#!/bin/sh\nexit 1\n' > "$work/stubs/dpkg-query"
printf '#!/bin/sh\necho 1000\n' > "$work/stubs/id"
printf '#!/bin/sh\necho "$*" >> "%s/sudo.log"\n' "$work" > "$work/stubs/sudo"
for tool in cmake ctest nproc; do printf '#!/bin/sh\necho 1\n' > "$work/stubs/$tool"; done
chmod +x "$work"/stubs/* "$work/build/bin/Quorvane"

installed() {
  : > "$work/sudo.log"
  PATH="$work/stubs:$PATH" QUORVANE_BUILD_DIR="$work/build" bash "$top/scripts/$1.sh" > /dev/null
  grep 'apt-get install' "$work/sudo.log" | tr ' ' '\n'
}
run="$(installed run)"
test="$(installed test)"
status=0
for package in qt6-base-dev libpcre2-dev libcurl4-openssl-dev libsqlite3-dev cmake; do
  printf '%s\n' "$run" | grep -qx "$package" || { echo "FAIL: run.sh does not install $package"; status=1; }
done
for package in openssh-server python3-pyftpdlib python3-openssl tigervnc-standalone-server sqlite3; do
  if printf '%s\n' "$run" | grep -qx "$package"; then
    echo "FAIL: run.sh installs $package, which only the tests use"
    status=1
  fi
  printf '%s\n' "$test" | grep -qx "$package" || { echo "FAIL: test.sh does not install $package"; status=1; }
done
[ "$status" -eq 0 ] && echo "PASS"
exit "$status"

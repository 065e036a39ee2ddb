#!/bin/sh
# The service unit as systemd rates it, offline: confined as a network daemon that reads one log
# and writes one folder, the programs in that folder kept out of the service's reach.
# Usage: test_service_confinement.sh <quorvane@.service>
set -eu
unit="$1"
if ! command -v systemd-analyze > /dev/null; then
  echo "SKIP: no systemd-analyze (systemd)"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$unit" "$work/quorvane@.service"
cd "$work"
report="$(systemd-analyze security --offline=true quorvane@.service 2>&1)" || true
rating="$(printf '%s\n' "$report" | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')"
echo "exposure: $rating"
if [ -z "$rating" ]; then
  printf '%s\n' "$report"
  exit 1
fi
if ! awk -v r="$rating" 'BEGIN { exit !(r <= 2.5) }'; then
  printf '%s\n' "$report" | grep '✗'
  echo "FAIL: exposure $rating is above 2.5"
  exit 1
fi
# The programs are read-only however the folder's owner is set.
for program in Quorvane libVarnholt32.so; do
  if ! grep -Eq "^ReadOnlyPaths=.*/opt/quorvane/%i/$program( |\$)" "$work/quorvane@.service"; then
    echo "FAIL: $program is not read-only to the service"
    exit 1
  fi
done
echo "PASS"

#!/usr/bin/env bash
# How long a screen reader waits for an application's answer before it gives the object up:
# bench/ReaderPatience holds its main thread for each of a row of times while reader-patience.py
# asks it about a row through libatspi, the library Orca asks through (Orca sets no timeout of its
# own), in a private session with its own accessibility bus and Xvfb display. The application is
# asked once it has run for SETTLE seconds (16 unless told): libatspi waits longer on an
# application in its first 15 s.
# Usage: bench/reader-patience.sh [build-dir] [held-ms...]   (build bench/ReaderPatience first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
shift || true
holds=("$@")
[ ${#holds[@]} -gt 0 ] || holds=(300 600 750 850 1000 2000 5000)
program=$build/bench/ReaderPatience
[ -x "$program" ] || { echo "reader-patience: build bench/ReaderPatience first" >&2; exit 1; }
export READER_PATIENCE_PROGRAM=$program READER_PATIENCE_SETTLE=${SETTLE:-16} \
  READER_PATIENCE_SCRIPT=$PWD/bench/reader-patience.py
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY AT_SPI_BUS_ADDRESS
exec dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  bus=$!
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 800x600x24 3>"$number" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
  display=$(cat "$number")
  rm -f "$number"
  status=0
  DISPLAY=":$display" /usr/bin/python3 "$READER_PATIENCE_SCRIPT" "$READER_PATIENCE_PROGRAM" \
    "$READER_PATIENCE_SETTLE" "$@" || status=$?
  kill "$xvfb" "$bus" 2>/dev/null
  exit "$status"' reader-patience "${holds[@]}" 2>&1 |
  grep -v -e '^dbus-daemon' -e 'SpiRegistry' -e XDG_RUNTIME_DIR

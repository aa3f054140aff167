#!/usr/bin/env bash
# The whole core under the loads it must carry, each pass of each case against a loopback stand-in
# of the provider over TLS (see bench/core/PollLoad.cpp); exits non-zero when a figure is not held.
# Takes a few minutes. Not part of ctest.
#   1. 3 projects of 60, 5 and 0 servers at 60 s, over HTTP/1.1 and over HTTP/2: at most 12 ms of
#      CPU per poll, none taking longer than 500 ms (a transfer left waiting showed as a whole
#      second), 8 threads, 4 connections (1 over HTTP/2) and none opened by a steady poll,
#      50 MB resident after 30 polls, growing less than 1 MB from poll 10 to poll 30.
#   2. 5 projects of 1000 servers at 30 s: at most 1,200 ms of CPU per pass and 130 MB resident
#      after 30 passes, growing at most 0.2 MB per pass from pass 10 on (freed pages go back to
#      the system each time resident memory has grown by 4 MB, so it saws by that much).
# Usage: bench/poll-load.sh [build-dir]
set -uo pipefail
cd "$(dirname "$0")/.."
load=${1:-build}/bench/PollLoad
status=0
run() {
  echo "== PollLoad $*"
  "$load" "$@" | tail -n 9 || status=1
  echo
}
steady=(--projects=60,5,0 --polls=30 --step=60 --pause=0.5 --max-cpu-ms=12 --max-wall-ms=500
  --max-threads=8 --max-new=0 --max-rss-mb=50 --max-growth-mb=0.05)
run "${steady[@]}" --max-open=4
run "${steady[@]}" --max-open=1 --http2
run --projects=1000,1000,1000,1000,1000 --polls=30 --step=30 --pause=0.5 --max-cpu-ms=1200 \
  --max-rss-mb=130 --max-growth-mb=0.2
exit $status

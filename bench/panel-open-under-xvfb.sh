#!/usr/bin/env bash
# How long the panel takes to open, as a user opens it: from the click on the tray item (or the
# `corvane --toggle` command) until the panel's window is mapped and drawn with the server list's
# rows on it. The application is the ordinary build, run under Xvfb beside a tray host (trayer), in
# a private D-Bus session with a keyring of its own (scripts/test-session), its provider clients
# sent to the loopback stand-in of bench/app-load-under-xvfb.sh: private mount and network
# namespaces point the API hosts at 127.0.0.1 and trust the stand-in's certificate. Each fleet is
# five projects (60 servers, then 1000); each is measured with the accessibility bus off, then with
# it on and Orca listening (started as scripts/screen-reader starts it, under a name of its own, in
# the run's own process namespace, so it runs beside any other Orca).
#
# How "drawn" is seen without a timed guess: the application runs with CORVANE_OPEN_TRACE naming a
# file (corvane/kit/OpenTrace.h; off, the trace costs nothing). It writes a line stamped with
# CLOCK_MONOTONIC when the panel is asked to open, after each paint of the panel's window has been
# handed to the display (the window is mapped by then: X sends the first expose only after the
# map) with the number of server rows painted in it, and, after the first paint with rows on it,
# where the opening's time went. The driver (bench/panel-open.py) reads CLOCK_MONOTONIC just
# before it runs xdotool's click (or the toggle command), so both ends are on one clock. The time
# reported includes starting xdotool (a few ms) or the toggle command (a process of its own that
# hands the request to the running one); the time from the application's hearing of the request is
# printed beside it. A picture of the screen with the open panel is kept for each run (one GetImage).
#
# For each fleet, reader and means (click, toggle) a fresh application is started; after its first
# poll has been applied (its CPU time stands still for a second) the panel is opened, closed and
# opened again (CORVANE_BENCH_OPENS times after the first, 20 by default); closing waits out the
# double-click guard (0.3 s) so that each press is an opening or a closing. It reports the first
# opening after start and the median and worst of the rest, and the median of each traced phase:
#   place   finding where the panel goes (the tray item's place, the desktop panel holding it)
#   show    the panel's window shown (what reads while it shows: panel, list, layout, below)
#   panel   the panel reading its model and updating its page
#   list    the server list reading its model and updating its rows
#   layout  the page's layouts settled before the window maps
#   paint   painting the window and handing it to the display
# The rest of an opening is the event loop between them (with a screen reader: the accessibility
# bridge telling the bus what was shown). CORVANE_BENCH_PROFILE=callgrind runs the application
# under valgrind's callgrind, counting only the panel's showing and its paints during an opening,
# and writes the functions that cost most, with their callees, to the output folder (the times
# are then valgrind's, not the application's). CORVANE_BENCH_PROFILE=callgrind-first counts the
# whole first opening instead, the event loop and the accessibility bridge included: the
# application starts under callgrind with counting off, the driver turns it on just before the
# press and off after the first paint with rows (set CORVANE_BENCH_OPENS=0 with it).
#
# Needs: root (unshare, mount), Xvfb, trayer, xdotool, python3; orca and at-spi2-core for the
# screen-reader runs (left out when missing), and the build's corvane, bench/PollLoad and
# tests/tray_host_check (which takes the picture).
# Usage: bench/panel-open-under-xvfb.sh [build-dir] [output-dir]
#   CORVANE_BENCH_FLEETS="12,12,12,12,12 200,200,200,200,200" (servers of each project, per fleet)
#   CORVANE_BENCH_READER="off on" (which runs: accessibility off, and on with Orca)
#   CORVANE_BENCH_MEANS="click toggle" (how the panel is opened)
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
script=$here/bench/panel-open-under-xvfb.sh

# The display, the accessibility bus and Orca as the screen-reader run sets them up.
# shellcheck source=scripts/screen-reader.d/session.sh
. "$here/scripts/screen-reader.d/session.sh"

case "${1:-}" in
--in-namespace)
  build=$2 out=$3
  ip link set lo up
  work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-panel-open.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  printf '127.0.0.1 localhost api.hetzner.cloud api.hetzner.com\n' >"$work/hosts"
  mount --bind "$work/hosts" /etc/hosts
  cp /etc/ssl/certs/ca-certificates.crt "$work/system.pem"
  cp "$work/system.pem" "$work/bundle.pem"
  mount --bind "$work/bundle.pem" /etc/ssl/certs/ca-certificates.crt
  for fleet in ${CORVANE_BENCH_FLEETS:-12,12,12,12,12 200,200,200,200,200}; do
    rm -f "$work/keep" "$work/server.log"
    mkfifo "$work/keep"
    "$build/bench/PollLoad" --serve --port=443 --certificate-out="$work/server.pem" \
      --projects="$fleet" <"$work/keep" >"$work/server.log" 2>&1 &
    server=$!
    exec 3>"$work/keep"
    await_tries 100 grep -q serving "$work/server.log" ||
      { echo "the stand-in did not start"; cat "$work/server.log"; exit 1; }
    # The same file rewritten (the bind mount shows its new content): this stand-in's certificate.
    cat "$work/system.pem" "$work/server.pem" >"$work/bundle.pem"
    scripts/test-session "$script" --in-session "$build" "$fleet" "$out"
    exec 3>&-
    wait "$server" || true
  done
  ;;
--in-session)
  build=$2 fleet=$3 out=$4
  "$build/bench/PollLoad" --seed-app --projects="$fleet" >/dev/null
  servers=$(($(echo "$fleet" | tr ',' '+')))
  # The session's programs' output goes beside the measures.
  work=$out
  trap end_started EXIT
  session_display || { echo "$session_problem"; exit 1; }
  run_bg trayer trayer --edge top --align right --widthtype pixel --width 200 --height 32
  await_tries 50 xdotool search --class trayer || { echo "trayer did not start"; exit 1; }

  for reader in ${CORVANE_BENCH_READER:-off on}; do
    if [ "$reader" = on ]; then
      if ! command -v orca >/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
        echo "$servers servers, screen reader: left out (orca or at-spi2-core missing)"
        continue
      fi
      # The reader's programs, ended after its runs: those started from here on.
      reader_from=${#pids[@]}
      session_a11y_bus || { echo "$session_problem"; exit 1; }
      session_orca_settings "$out/speech.log"
      # Under a name of its own, as the screen-reader run starts it: no launcher of the user's,
      # looking for other screen readers by name, takes it for one, and in the run's own process
      # namespace it sees none.
      session_orca own-name "$out/orca-debug.out" || { echo "$session_problem"; exit 1; }
      export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    fi
    for means in ${CORVANE_BENCH_MEANS:-click toggle}; do
      trace="$XDG_RUNTIME_DIR/open-trace-$reader-$means"
      : >"$trace"
      run="$servers-$reader-$means"
      wrap=() driver=()
      case "${CORVANE_BENCH_PROFILE:-}" in
      callgrind)
        wrap=(valgrind --tool=callgrind --callgrind-out-file="$out/callgrind-$run.out"
          '--toggle-collect=corvane::StatusBarController::show()'
          '--toggle-collect=corvane::OpenTrace::eventFilter(QObject*, QEvent*)')
        ;;
      callgrind-first)
        wrap=(valgrind --tool=callgrind --callgrind-out-file="$out/callgrind-$run.out"
          --instr-atstart=no)
        driver=(--count-first)
        ;;
      esac
      CORVANE_OPEN_TRACE="$trace" QT_QPA_PLATFORM=xcb ${wrap[@]+"${wrap[@]}"} "$build/corvane" \
        >"$out/corvane-$run.log" 2>&1 &
      app=$!
      python3 "$here/bench/panel-open.py" --trace="$trace" --app="$app" \
        --corvane="$build/corvane" --means="$means" --opens="${CORVANE_BENCH_OPENS:-20}" \
        --label="$servers servers, screen reader $reader, by $means" \
        --picture="$out/panel-$servers-$reader-$means.png" ${driver[@]+"${driver[@]}"} || true
      kill "$app" 2>/dev/null || true
      wait "$app" 2>/dev/null || true
      # The first opening's count is the one written out when its counting ended.
      for counted in "$out/callgrind-$run.out.1" "$out/callgrind-$run.out"; do
        [ -s "$counted" ] || continue
        callgrind_annotate --inclusive=yes "$counted" 2>/dev/null | head -80 \
          >"$out/profile-$run.txt" || true
        echo "    profile: $out/profile-$run.txt"
        break
      done
    done
    if [ "$reader" = on ]; then
      end_started "$reader_from"
      unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
    fi
  done
  ;;
*)
  [ "$(id -u)" = 0 ] || { echo "needs root (unshare, mount)"; exit 2; }
  build=$(realpath "${1:-build}")
  out=$(realpath -m "${2:-$build/panel-open}")
  mkdir -p "$out"
  unset DISPLAY WAYLAND_DISPLAY
  # Its own process namespace too: a program that looks for others by name (Orca does) finds
  # only the run's own.
  exec timeout --kill-after=10 1800 unshare --mount --net --pid --fork --mount-proc --kill-child \
    "$script" --in-namespace "$build" "$out"
  ;;
esac

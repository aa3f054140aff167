#!/usr/bin/env bash
# Runs the built application against the loopback stand-in of the provider that PollLoad uses, and
# reports once a minute (one poll at the default interval of 60 s): the process's CPU time in
# that minute, its threads, the TCP connections it holds to the API and those it opened, and its
# resident memory. The application is the ordinary build: private mount and network namespaces
# point the API hosts at 127.0.0.1 (/etc/hosts) and add the stand-in's certificate to the trusted
# bundle, so nothing but the loopback interface is reachable. It runs under Xvfb beside a tray
# host (trayer, when installed), in a private D-Bus session with a keyring of its own
# (scripts/test-session) that holds the projects' tokens.
# Needs: root (unshare, mount), xvfb, and the build's corvane and bench/PollLoad.
# Usage: bench/app-load-under-xvfb.sh [build-dir] [minutes] [servers,of,each,project] [lifelike]
# "lifelike" gives the projects what real ones carry (PollLoad --lifelike): long and hostile server
# names, servers off and starting, CPU and traffic alerts firing, a budget for each project, and
# the tray readout showing the busiest CPU beside the tray host.
#   bench/app-load-under-xvfb.sh build 5 60,5,0
#   bench/app-load-under-xvfb.sh build 5 60,5,0 lifelike
set -euo pipefail
cd "$(dirname "$0")/.."
script=$(pwd)/bench/app-load-under-xvfb.sh

case "${1:-}" in
--in-namespace)
  build=$2 minutes=$3 projects=$4 fleet=${5:-}
  ip link set lo up
  work=$(mktemp -d /tmp/corvane-app-load.XXXXXX)
  trap 'exec 3>&- || true; rm -rf "$work"' EXIT
  printf '127.0.0.1 localhost api.hetzner.cloud api.hetzner.com\n' >"$work/hosts"
  mount --bind "$work/hosts" /etc/hosts
  mkfifo "$work/keep"
  "$build/bench/PollLoad" --serve --port=443 --certificate-out="$work/server.pem" \
    --projects="$projects" ${fleet:+--lifelike} <"$work/keep" >"$work/server.log" 2>&1 &
  exec 3>"$work/keep"
  for _ in $(seq 100); do grep -q serving "$work/server.log" && break; sleep 0.1; done
  grep -q serving "$work/server.log" || { echo "the stand-in did not start"; cat "$work/server.log"; exit 1; }
  cat /etc/ssl/certs/ca-certificates.crt "$work/server.pem" >"$work/bundle.pem"
  mount --bind "$work/bundle.pem" /etc/ssl/certs/ca-certificates.crt
  scripts/test-session xvfb-run -a -s "-screen 0 1280x800x24" \
    "$script" --in-session "$build" "$minutes" "$projects" "$fleet"
  exec 3>&-
  wait
  cat "$work/server.log"
  ;;
--in-session)
  build=$2 minutes=$3 projects=$4 fleet=${5:-}
  "$build/bench/PollLoad" --seed-app --projects="$projects" ${fleet:+--lifelike}
  tray=
  if command -v trayer >/dev/null; then
    trayer --edge top --align right --widthtype pixel --width 200 --height 32 >/dev/null 2>&1 &
    tray=$!
    sleep 1
  fi
  notes=$(mktemp -d /tmp/corvane-app-load-notes.XXXXXX)
  trap 'rm -rf "$notes"' EXIT
  QT_QPA_PLATFORM=xcb "$build/corvane" >"$notes/corvane.log" 2>&1 &
  app=$!
  ticks=$(getconf CLK_TCK)
  cpu() { awk -v t="$ticks" '{ printf "%d", ($14 + $15) * 1000 / t }' "/proc/$app/stat"; }
  # Local ports of the established connections to port 443 (01BB).
  conns() { awk 'NR > 1 && $4 == "01" && $3 ~ /:01BB$/ { print $2 }' /proc/net/tcp | sort -u; }
  : >"$notes/seen"
  echo "minute  cpu_ms  threads  open_conns  new_conns  rss_mb"
  last=$(cpu)
  for minute in $(seq "$minutes"); do
    sleep 60
    kill -0 "$app" 2>/dev/null || { echo "corvane ended"; cat "$notes/corvane.log"; exit 1; }
    now=$(cpu)
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$app/status")
    rss=$(awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$app/status")
    open=$(conns | wc -l)
    new=$(conns | grep -v -x -F -f "$notes/seen" | wc -l || true)
    conns >>"$notes/seen"
    printf "%6d  %6d  %7d  %10d  %9d  %6s\n" "$minute" $((now - last)) "$threads" "$open" "$new" "$rss"
    last=$now
  done
  echo "threads by name:"
  cat /proc/"$app"/task/*/comm | sort | uniq -c
  kill "$app" ${tray:+"$tray"} 2>/dev/null || true

  wait "$app" 2>/dev/null || true
  ;;
*)
  build=$(realpath "${1:-build}")
  fleet=
  case "${4:-}" in
  "") ;;
  lifelike) fleet=lifelike ;;
  *) echo "unknown fleet ${4}: only lifelike" >&2; exit 2 ;;
  esac
  exec unshare --mount --net "$script" --in-namespace "$build" "${2:-5}" "${3:-60,5,0}" "$fleet"
  ;;
esac

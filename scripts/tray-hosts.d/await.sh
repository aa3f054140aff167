# shellcheck shell=bash
# The waits of the scripts that start a desktop (scripts/tray-hosts, scripts/screen-reader and
# what shares its session, scripts/screen-reader.d/session.sh), sourced. Each runs a command until
# it succeeds, its output dropped, and fails when its bound runs out; they differ in what the
# bound counts.

# Up to $1 tries, a tenth of a second apart: at least $1 tenths of a second, and longer when the
# command itself is slow (a busy machine stretches the wait with it).
await_tries() { # tries command...
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Up to $1 tenths of a second by the clock, however slow each try: a bound in time that another
# bound can be derived from.
await_tenths() { # tenths command...
  local tenths=$1 begun=$EPOCHREALTIME
  shift
  local bound=$((${begun/./} / 1000 + tenths * 100))
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    [ $((${EPOCHREALTIME/./} / 1000)) -ge "$bound" ] && return 1
    sleep 0.1
  done
}

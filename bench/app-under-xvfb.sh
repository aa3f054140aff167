#!/usr/bin/env bash
# Starts the built application under Xvfb beside real tray hosts, in a private D-Bus session with a
# keyring of its own, and reports for each host: time from launch until the host holds our item,
# resident memory with the panel closed and open, and the system calls of the idle process over
# 30 s (an idle application should make none). Hosts: trayer (XEmbed, no StatusNotifierWatcher on
# the bus) and xfce4-panel (its status tray is the StatusNotifierWatcher and shows our
# StatusNotifierItem). Writes screenshots of the tray and the open panel.
# Needs: trayer xfce4-panel xfconf xdotool x11-apps x11-utils strace imagemagick.
# Usage: bench/app-under-xvfb.sh [build-dir] [output-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-/tmp/corvane-bench}
mkdir -p "$out"

if [ "${1:-}" != "--inside" ]; then
  unset DISPLAY WAYLAND_DISPLAY
  exec timeout --kill-after=10 600 scripts/test-session \
    xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside "$(cd "$build" && pwd)" "$out"
fi
build=$2
out=$3
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
resident() { grep VmRSS "/proc/$1/status" | awk '{print $2, $3}'; }

# Waits up to 10 s for a command to succeed; prints the milliseconds since $start.
until_true() {
  while ! "$@" >/dev/null 2>&1; do
    sleep 0.01
    if [ $(( $(now_ms) - start )) -gt 10000 ]; then
      echo "never (10 s)"; return 1
    fi
  done
  echo "$(( $(now_ms) - start )) ms"
}

# Launch, wait for the host to show the item, measure, click at ($1, $2), measure again. The time
# until the item shows is taken over several launches (CORVANE_BENCH_LAUNCHES, 5): the median and
# the range.
measure() {
  local host=$1 x=$2 y=$3 times=() t
  shift 3
  for _ in $(seq "${CORVANE_BENCH_LAUNCHES:-5}"); do
    start=$(now_ms)
    QT_QPA_PLATFORM=xcb "$build/corvane" >/dev/null 2>&1 &
    app=$!
    t=$(until_true "$@") && times+=("${t% ms}")
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    sleep 0.5
  done
  if [ ${#times[@]} -gt 0 ]; then
    sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
    echo "$host: tray item shown after $(printf '%s\n' "${times[@]}" | sort -n |
      awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}') ms (median; launches: $sorted ms)"
  else
    echo "$host: tray item never shown (10 s)"
  fi
  start=$(now_ms)
  QT_QPA_PLATFORM=xcb "$build/corvane" >"$out/corvane-$host.log" 2>&1 &
  app=$!
  until_true "$@" >/dev/null || true
  sleep 2
  echo "$host: resident, panel closed: $(resident "$app")"
  xwd -root -silent | convert xwd:- -crop 1280x40+0+0 "$out/tray-$host.png"
  timeout 30 strace -f -p "$app" -o "$out/idle-$host.strace" >/dev/null 2>&1 || true
  echo "$host: system calls while idle for 30 s:" \
    "$(grep -c -v -E 'attached|detached|resumed>|restart_syscall' "$out/idle-$host.strace" || true)"
  xdotool mousemove "$x" "$y" click 1
  sleep 1.5
  echo "$host: resident, panel open: $(resident "$app")"
  xwd -root -silent | convert xwd:- "$out/panel-$host.png"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}

# ---- trayer: XEmbed ----
trayer --edge top --align right --widthtype pixel --width 200 --height 32 --transparent true \
  --alpha 0 --tint 0xdddddd >/dev/null 2>&1 &
tray=$!
sleep 1.5
# Every window below trayer's own: an embedded icon adds some.
children() {
  local n=0 id
  for id in $(xdotool search --class trayer); do
    n=$((n + $(xwininfo -tree -id "$id" | grep -c "^ *0x" || true)))
  done
  echo "$n"
}
before=$(children)
embedded() { [ "$(children)" -gt "$before" ]; }
# The icon sits at the right end of the tray.
measure trayer 1266 16 embedded
kill "$tray" 2>/dev/null || true
wait "$tray" 2>/dev/null || true

# ---- xfce4-panel: StatusNotifierItem ----
config="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
mkdir -p "$config"
cp scripts/tray-hosts.d/xfce4-panel.xml "$config/"
xfce4-panel --disable-wm-check >/dev/null 2>&1 &
panel=$!
items() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null
}
start=$(now_ms)
until_true items >/dev/null || echo "xfce4-panel offers no StatusNotifierWatcher"
sleep 1
registered() { items | grep -q StatusNotifierItem; }
# The status tray is the panel's only plugin, at its left end.
measure xfce4-panel 12 16 registered
kill "$panel" 2>/dev/null || true
wait "$panel" 2>/dev/null || true
echo "screenshots in $out"

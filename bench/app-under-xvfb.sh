#!/usr/bin/env bash
# Starts the built application under Xvfb beside a real XEmbed tray host (trayer), in a private
# D-Bus session with a keyring of its own, and reports: time until the tray holds our icon,
# resident memory with the panel closed and open, and the system calls of the idle process over
# 30 s (an idle application should make none). Writes screenshots of the tray and the open panel.
# Needs: trayer x11-apps x11-utils xdotool strace imagemagick (apt-get install them first).
# Usage: bench/app-under-xvfb.sh [build-dir] [output-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-/tmp/corvane-bench}
mkdir -p "$out"

if [ "${1:-}" != "--inside" ]; then
  exec scripts/test-session xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside "$build" "$out"
fi
build=$2
out=$3

trayer --edge top --align right --widthtype pixel --width 200 --height 32 --transparent false \
  --tint 0xdddddd >/dev/null 2>&1 &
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

start=$(date +%s%N)
QT_QPA_PLATFORM=xcb "$build/corvane" >"$out/corvane.log" 2>&1 &
app=$!
while [ "$(children)" -le "$before" ]; do
  sleep 0.01
  if [ $(( ($(date +%s%N) - start) / 1000000 )) -gt 10000 ]; then
    echo "no icon in the tray after 10 s"; break
  fi
done
echo "tray icon set after $(( ($(date +%s%N) - start) / 1000000 )) ms"
sleep 2
echo "resident, panel closed: $(grep VmRSS /proc/$app/status | awk '{print $2, $3}')"
xwd -root -silent | convert xwd:- "$out/tray.png"

timeout 30 strace -f -p "$app" -o "$out/idle.strace" >/dev/null 2>&1 || true
echo "system calls while idle for 30 s: $(grep -c -v -E 'attached|detached|resumed>|restart_syscall' "$out/idle.strace" || true)"

# The icon sits at the right end of the tray.
xdotool mousemove 1266 16 click 1
sleep 1.5
echo "resident, panel open: $(grep VmRSS /proc/$app/status | awk '{print $2, $3}')"
xwd -root -silent | convert xwd:- "$out/panel.png"

kill "$app" "$tray" 2>/dev/null || true
echo "screenshots in $out"

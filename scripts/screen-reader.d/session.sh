# shellcheck shell=bash disable=SC2034,SC2154 # sourced: its variables are the sourcing script's
# The pieces of a desktop session a screen reader needs, shared by scripts/screen-reader and
# scripts/screen-reader.d/bystander (sourced, not run): a throw-away HOME, a private D-Bus that
# starts no service by itself, an Xvfb display, the accessibility bus switched on, and Orca's
# settings with speech and braille off and what it would say written to a log. Each program is a
# child of the sourcing script, its output in $work/NAME.log, and end_started ends them all.
# The sourcing script sets $here (the checkout) and $work (a folder of its own).

# Waits up to $1 tenths of a second for a command to succeed.
await() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

pids=()
run_bg() { # log program args...
  local log=$1
  shift
  "$@" >"$work/$log.log" 2>&1 &
  pids+=($!)
}
# Ends every program run_bg started, and only those: asked first, killed after 5 s.
end_started() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for _ in $(seq 50); do
    local alive=no
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=yes; done
    [ "$alive" = no ] && break
    sleep 0.1
  done
  for pid in "${pids[@]}"; do
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# What went wrong, when one of the steps below returns 1.
session_problem=""
problem() {
  session_problem=$1
  return 1
}

session_home() {
  mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/home/.cache" "$work/run"
  chmod 700 "$work/run"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_RUNTIME_DIR="$work/run"
  # No settings service answers on the private bus: what Orca and the bus launcher read of
  # GNOME's settings comes from their defaults.
  export GSETTINGS_BACKEND=memory
}

has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
session_bus() {
  run_bg bus dbus-daemon --config-file="$here/scripts/tray-hosts.d/bus.conf" \
    --address="unix:path=$work/session-bus" --nofork
  await 50 test -S "$work/session-bus" || problem "the private bus did not start" || return 1
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session-bus"
}

# Xvfb on a display it picks itself among the free ones.
session_display() {
  : >"$work/display"
  Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  await 100 grep -q . "$work/display" || problem "Xvfb did not start" || return 1
  DISPLAY=":$(head -1 "$work/display")"
  export DISPLAY
  await 50 xdpyinfo || problem "Xvfb took no client" || return 1
}

# The accessibility bus, as a desktop session starts it, switched on before any application
# starts: Qt looks at org.a11y.Status once, when it starts, and stays silent when it is off.
a11y_enabled() {
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Get org.a11y.Status IsEnabled 2>/dev/null |
    grep -q true
}
session_a11y_bus() {
  run_bg at-spi-bus-launcher /usr/libexec/at-spi-bus-launcher --launch-immediately
  await 100 has_owner org.a11y.Bus || problem "at-spi-bus-launcher did not start" || return 1
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
  await 50 a11y_enabled || problem "the accessibility bus could not be switched on" || return 1
  await 100 gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress || problem "the accessibility bus has no address" || return 1
}

# Orca's settings in the throw-away HOME: speech and braille off, each utterance written to the log
# $1 as it comes. Orca writes its debug file through a buffer it never flushes, so the last words
# of a step could sit there unseen; its speech log, given a file handler here, does not.
session_orca_settings() {
  local speech=$1
  mkdir -p "$XDG_DATA_HOME/orca"
  cat >"$XDG_DATA_HOME/orca/orca-customizations.py" <<EOF
import logging
from orca import debug, settings

settings.enableSpeech = False
settings.enableBraille = False
settings.enableSound = False
settings.enableKeyEcho = False
_handler = logging.FileHandler("$speech", encoding="utf-8")
_handler.setFormatter(logging.Formatter("%(message)s"))
logging.getLogger("speech").addHandler(_handler)
if debug.debugFile:
    debug.debugFile.reconfigure(line_buffering=True)
EOF
  : >"$speech"
}
# Orca has started once its debug log $1 says it listens for events.
orca_ready() { grep -q "ORCA: Starting ATSPI registry" "$1"; }

# shellcheck shell=bash disable=SC2034,SC2154 # sourced: its variables are the sourcing script's
# The one set-up of a desktop session a screen reader needs, for every script that runs Orca
# (scripts/screen-reader, scripts/screen-reader.d/bystander and check-shared,
# bench/panel-open-under-xvfb.sh), sourced, not run: a throw-away HOME, a private D-Bus that
# starts no service by itself, an Xvfb display, the accessibility bus switched on, Orca's settings
# with speech on but silent and braille off, what it would say written to a log, and Orca started and waited
# for. Each program is a child of the sourcing script, its output in $work/NAME.log, and
# end_started ends them. The sourcing script sets $here (the checkout) and $work (a folder of its
# own). The steps return 1 with what went wrong in $session_problem.

# await_tries, await_tenths.
# shellcheck source=scripts/tray-hosts.d/await.sh
. "$here/scripts/tray-hosts.d/await.sh"

# The bounds, in seconds, of a screen-reader run and of the user's Orca that stands beside it
# (scripts/screen-reader.d/bystander): the bystander starts within its own bound, the walk is
# stopped as hung after its own (and killed 10 s after that), and the bystander answers within
# its own once asked. A whole run of scripts/screen-reader is bounded by their sum and a minute for
# the rest of its start and end, and the bystander waits that long for its question, whichever run
# it stands beside (its own, or a whole run beside it in check-shared).
walk_bound=3600
bystander_start_bound=300
bystander_answer_bound=90
run_bound=$((bystander_start_bound + walk_bound + 10 + bystander_answer_bound + 60))

pids=()
run_bg() { # log program args...
  local log=$1
  shift
  "$@" >"$work/$log.log" 2>&1 &
  pids+=($!)
}
# Ends the programs run_bg started, and only those: asked first, killed after 5 s. With $1, only
# those started from the $1-th on (${#pids[@]} read before starting them).
end_started() { # [from]
  local from=${1:-0} pid
  local ending=("${pids[@]:from}")
  for pid in "${ending[@]}"; do kill "$pid" 2>/dev/null || true; done
  for _ in $(seq 50); do
    local alive=no
    for pid in "${ending[@]}"; do kill -0 "$pid" 2>/dev/null && alive=yes; done
    [ "$alive" = no ] && break
    sleep 0.1
  done
  for pid in "${ending[@]}"; do
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  pids=("${pids[@]:0:from}")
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
}

has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
session_bus() {
  run_bg bus dbus-daemon --config-file="$here/scripts/tray-hosts.d/bus.conf" \
    --address="unix:path=$work/session-bus" --nofork
  await_tries 50 test -S "$work/session-bus" || problem "the private bus did not start" || return 1
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session-bus"
}

# Xvfb on a display it picks itself among the free ones.
session_display() {
  : >"$work/display"
  Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  await_tries 100 grep -q . "$work/display" || problem "Xvfb did not start" || return 1
  DISPLAY=":$(head -1 "$work/display")"
  export DISPLAY
  await_tries 50 xdpyinfo || problem "Xvfb took no client" || return 1
}

# The accessibility bus, as a desktop session starts it, switched on before any application
# starts: Qt looks at org.a11y.Status once, when it starts, and stays silent when it is off.
a11y_enabled() {
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Get org.a11y.Status IsEnabled 2>/dev/null |
    grep -q true
}
session_a11y_bus() {
  # No settings service answers on a private bus: what Orca and the bus launcher read of GNOME's
  # settings comes from their defaults.
  export GSETTINGS_BACKEND=memory
  run_bg at-spi-bus-launcher /usr/libexec/at-spi-bus-launcher --launch-immediately
  await_tries 100 has_owner org.a11y.Bus || problem "at-spi-bus-launcher did not start" || return 1
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
  await_tries 50 a11y_enabled || problem "the accessibility bus could not be switched on" || return 1
  await_tries 100 gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress || problem "the accessibility bus has no address" || return 1
}

# Prints how to reach the session from outside it, to listen and press keys by hand while it holds:
# the display, the session and system buses, the accessibility bus, Orca's speech log in the log
# folder $1, and the process $2 whose end ends the session (empty: Ctrl+C ends it).
session_reach() { # log-dir [process]
  local a11y
  a11y=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress 2>/dev/null | sed -n "s/^('\(.*\)',)$/\1/p")
  echo "screen-reader: the session holds; from another terminal:"
  echo "  export DISPLAY=$DISPLAY DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
  [ -z "${DBUS_SYSTEM_BUS_ADDRESS:-}" ] || echo "  export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS"
  [ -z "$a11y" ] || echo "  export AT_SPI_BUS_ADDRESS=$a11y"
  echo "  xdotool key Tab                 # a key, as the walk presses it"
  echo "  tail -f $1/speech.log   # what Orca says"
  if [ -n "${2:-}" ]; then
    echo "  kill $2                    # ends the session (or Ctrl+C where it runs)"
  else
    echo "  Ctrl+C where it runs ends the session"
  fi
}

# Orca's settings in the throw-away HOME: speech on but with no speech server, braille off, each
# utterance written to the log $1 as it comes. With speech off, Orca drops before its log what it
# says as a message ("selected", "Text unselected.", a focused control's new name or description),
# so the walk heard less than a user does. Orca writes its debug file through a buffer it never flushes, so the last words
# of a step could sit there unseen; its speech log, given a file handler here, does not. Orca's own
# hang check, which kills it when loading its settings takes more than 10 s, is off: on a busy
# machine that load took longer and Orca ended as it started ("TIMEOUT: something has hung" in its
# debug log); every wait on it is bounded by the scripts instead.
session_orca_settings() {
  local speech=$1
  mkdir -p "$XDG_DATA_HOME/orca"
  cat >"$XDG_DATA_HOME/orca/orca-customizations.py" <<EOF
import logging
from orca import debug, settings

# Speech on, as a user has it, with no speech server to speak through: Orca says as a message
# what it says only with speech on (a focused control's new name or description, "selected"), and
# every word still goes to the log.
settings.enableSpeech = True
settings.speechServerFactory = "corvane_no_speech_server"
settings.speechFactoryModules = []
settings.enableBraille = False
settings.enableSound = False
settings.enableKeyEcho = False
settings.timeoutTime = 0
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

# Starts Orca with braille off (speech as its settings above say) and its debug log at $2, and waits until it listens:
# "as-user" starts it as a user does (its launcher, by its name "orca"), "own-name" under a name of
# its own (scripts/screen-reader.d/corvane-reader), which no launcher looking for another screen
# reader takes for one. Its process id in $orca_pid, its output in $work/orca.log. An Orca that
# ends as it starts (a launcher the renaming does not know) is reported by what it said.
session_orca() { # as-user|own-name debug-log
  local launcher=orca
  [ "$1" = own-name ] && launcher="$here/scripts/screen-reader.d/corvane-reader"
  run_bg orca "$launcher" --disable braille --debug-file "$2"
  orca_pid=${pids[-1]}
  # shellcheck disable=SC2317 # run by await_tries
  orca_settled() { orca_ready "$1" || ! kill -0 "$orca_pid" 2>/dev/null; }
  await_tries 600 orca_settled "$2"
  if ! kill -0 "$orca_pid" 2>/dev/null; then
    local said
    said=$({ cat "$work/orca.log"; grep -h "TIMEOUT" "$2"; } 2>/dev/null | tail -5 | sed 's/^ *//')
    problem "Orca ended as it started (see orca.log and $(basename "$2")): $(paste -sd ' ' <<<"$said")"
  elif ! orca_ready "$2"; then
    problem "Orca did not start within 60 s (see orca.log and $(basename "$2"))"
  fi
}

# ---- the user's own Orca beside a run (scripts/screen-reader.d/bystander), in folder $1 ----
# Starts it, the command before it in the rest of the arguments (a namespace of its own), and
# waits until it is ready or has said why not. Its process id in $bystander.
bystander_start() { # dir [wrapper...]
  local dir=$1
  shift
  "$@" "$here/scripts/screen-reader.d/bystander" "$dir" >"$dir/bystander.log" 2>&1 &
  bystander=$!
  # shellcheck disable=SC2317 # run by await_tenths
  answered() { [ -e "$dir/ready" ] || [ -e "$dir/verdict" ]; }
  await_tenths $((bystander_start_bound * 10)) answered || true
  [ -e "$dir/ready" ] ||
    problem "$(cat "$dir/verdict" 2>/dev/null || echo "no word within $bystander_start_bound s")"
}
# Asks it whether it still runs and speaks, and prints its answer.
bystander_verdict() { # dir
  : >"$1/ask"
  await_tenths $((bystander_answer_bound * 10)) test -e "$1/verdict" || true
  cat "$1/verdict" 2>/dev/null || echo "no answer within $bystander_answer_bound s"
}

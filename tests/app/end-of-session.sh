#!/usr/bin/env bash
# The work is saved whichever way the session ends: SIGTERM (logout), SIGHUP
# (the terminal goes), and the display going away under the window.
# Each run starts in an empty work folder, so setup.ini and line.dat are there
# afterwards only when the program saved them on its way out.
#   tests/app/end-of-session.sh PATH-TO-HARKWELL
set -uo pipefail
program=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/harkwell-end-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAILED: $*"; [ -f "$run/stderr" ] && { echo "--- stderr:"; cat "$run/stderr"; }; failed=1; }

# Waits until the program handles SIGTERM itself (its window is up by then).
wait_ready() {
  local pid=$1
  for _ in $(seq 1 300); do
    local caught
    caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || return 1
    [ -n "$caught" ] && (( (16#$caught >> 14) & 1 )) && return 0
    sleep 0.1
  done
  return 1
}

# Waits for the program to end, at most 30 s; its exit status in $status.
wait_end() {
  local pid=$1
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; status=$?; return 0; }
    sleep 0.1
  done
  return 1
}

start() {
  run=$work/$1
  mkdir -p "$run/home" "$run/runtime"
  chmod 700 "$run/runtime"
  cd "$run" || exit 1
  env "${@:2}" HOME="$run/home" XDG_RUNTIME_DIR="$run/runtime" XDG_CACHE_HOME="$run/home/cache" \
    PULSE_SERVER="unix:$run/nothing" "$program" >/dev/null 2>"$run/stderr" &
  pid=$!
  pids+=("$pid")
}

saved() {
  [ "$(stat -c %s "$run/setup.ini" 2>/dev/null)" = 4376 ] && [ "$(stat -c %s "$run/line.dat" 2>/dev/null)" = 12 ]
}

# (SIGINT is ignored in a script's background jobs, and so by the program too.)
for signal in TERM HUP; do
  start "$signal" QT_QPA_PLATFORM=offscreen
  wait_ready "$pid" || { fail "SIG$signal: the program did not come up"; continue; }
  kill -"$signal" "$pid"
  wait_end "$pid" || { fail "SIG$signal: the program did not end"; continue; }
  [ "$status" = 0 ] || fail "SIG$signal: exit status $status after saving"
  saved || fail "SIG$signal: the work was not saved"
done

# The display goes away: the program ends from inside its toolkit.
if command -v Xvfb >/dev/null; then
  exec 3>"$work/display-number"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 1 100); do [ -s "$work/display-number" ] && break; sleep 0.1; done
  display=$(head -n 1 "$work/display-number")
  if [ -z "$display" ]; then
    fail "lost display: Xvfb did not start"
  else
    start display -u WAYLAND_DISPLAY DISPLAY=":$display" QT_QPA_PLATFORM=xcb
    if wait_ready "$pid"; then
      kill -KILL "$xvfb"
      wait_end "$pid" || fail "lost display: the program did not end"
      saved || fail "lost display: the work was not saved"
    else
      fail "lost display: the program did not come up"
    fi
  fi
else
  echo "no Xvfb: the lost display is not tried"
fi

[ "$failed" = 0 ] && echo "end of session: the work was saved every time"
exit "$failed"

#!/usr/bin/env bash
# window_move_test.sh PROGRAM-DIR
# Drags the main window by its background under a private X server, with a window
# manager that moves windows itself (openbox, _NET_WM_MOVERESIZE) and with none
# (the window follows the pointer): a drag moves the window by the pointer's
# travel, and a press and release with no time between (a touchpad's tap) leaves
# the window where it was, not following the pointer afterwards.
# Exits 77 (skipped) when Xvfb, openbox or xdotool is missing.
set -u
program=$1
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: needs $tool"; exit 77; }
done
# A sanitized build on X11: libxkbcommon-x11 copies names with strndup() from
# buffers that end without a zero, which the strict string check takes for an
# overflow (the program's own strings are checked by the offscreen tests).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0
. "$(dirname "$0")/private_xvfb.sh"
work=$(mktemp -d)
xpid= wmpid= app=
stop() {
  for pid in $app $wmpid $xpid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  app= wmpid= xpid=
}
trap 'stop; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A point on the window's background, between the year arrows and the closing buttons.
background=(100 12)

start() { # start WINDOW-MANAGER|none
  start_private_xvfb "$work" || { echo "Xvfb did not start"; return 1; }
  if [ "$1" != none ]; then
    "$1" >/dev/null 2>&1 & wmpid=$!
    for _ in $(seq 50); do xdotool search --name . >/dev/null 2>&1 && break; sleep 0.1; done
    sleep 0.5
  fi
  rm -rf "$work/run"; cp -a "$program/." "$work/run/"
  "$work/run/zizidoza" >"$work/log" 2>&1 & app=$!
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$app" --name ZIzidoza 2>/dev/null | head -n 1)
    [ -n "$window" ] && break; sleep 0.1
  done
  [ -n "$window" ] || { cat "$work/log"; return 1; }
  sleep 0.5
}

position() { xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p'; }

# The window's position, waiting for it to settle at `want` (the window manager
# moves it in its own time); the last one seen when it does not.
settledAt() { # settledAt WANT
  local seen
  for _ in $(seq 20); do seen=$(position); [ "$seen" = "$1" ] && break; sleep 0.1; done
  echo "$seen"
}

for manager in openbox none; do
  start "$manager" || { fail "$manager: no window appeared"; stop; continue; }
  before=$(position)
  x=${before%,*} y=${before#*,}

  xdotool mousemove --window "$window" "${background[@]}" mousedown 1 mouseup 1
  sleep 0.3
  xdotool mousemove_relative 60 40; sleep 0.3; xdotool mousemove_relative 20 20; sleep 0.5
  seen=$(settledAt "$before")
  [ "$seen" = "$before" ] || fail "$manager: after a tap the window followed the pointer to $seen from $before"

  xdotool mousemove --window "$window" "${background[@]}" mousedown 1
  sleep 0.3
  for _ in 1 2 3; do xdotool mousemove_relative 10 5; sleep 0.2; done
  xdotool mouseup 1
  sleep 0.3
  xdotool mousemove_relative 50 50; sleep 0.5
  want="$((x + 30)),$((y + 15))"
  seen=$(settledAt "$want")
  [ "$seen" = "$want" ] || fail "$manager: a drag of 30,15 took the window from $before to $seen"
  stop
done

[ "$failures" -eq 0 ] && echo "PASS: the window moves with a drag and stays after a tap"
[ "$failures" -eq 0 ]

# Sourced by the tests that need an X server of their own.
# start_private_xvfb WORK-DIR: starts Xvfb on a display no other server holds,
# waits until it takes clients, and sets DISPLAY and xpid (its process id);
# returns 1 when none could be started.
#
# Tests run side by side: two that each saw a display number free could both
# pick it. The server's lock file decides: the one that loses ends at once
# without announcing the display (-displayfd), and the next number is tried.
start_private_xvfb() {
  local work=$1 n
  for n in $(seq 120 199); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    : >"$work/display"
    Xvfb :$n -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xpid=$!
    # Slow to come on a busy machine.
    for _ in $(seq 1200); do
      [ "$(wc -l <"$work/display")" -ge 1 ] && break
      kill -0 "$xpid" 2>/dev/null || break
      sleep 0.05
    done
    if [ "$(wc -l <"$work/display")" -ge 1 ]; then
      export DISPLAY=:$n
      return 0
    fi
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    xpid=
  done
  return 1
}

#!/usr/bin/env bash
# atspi_test.sh PROGRAM-DIR
# Runs the program on a private X server and session bus with the accessibility
# bus, and reads its tree over AT-SPI (atspi_check.py), as a screen reader would.
# Exits 77 (skipped) when Xvfb, dbus-run-session, the AT-SPI bus or pyatspi is missing.
set -u
program=$1 here=$(cd "$(dirname "$0")" && pwd)
launcher=$(ls /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher 2>/dev/null | head -n 1)
for tool in Xvfb dbus-run-session faketime; do
  command -v "$tool" >/dev/null || { echo "SKIP: needs $tool"; exit 77; }
done
[ -n "$launcher" ] || { echo "SKIP: needs at-spi2-core"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: needs python3-pyatspi"; exit 77; }
work=$(mktemp -d) xpid=
trap 'kill "$xpid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
# The program connects at once: the server takes clients first.
. "$here/private_xvfb.sh"
start_private_xvfb "$work" || { echo "FAIL: Xvfb did not start"; exit 1; }
cp -a "$program/." "$work/run/" 2>/dev/null || { mkdir -p "$work/run" && cp -a "$program/." "$work/run/"; }
export ZZ_LAUNCHER=$launcher ZZ_RUN=$work/run ZZ_HERE=$here
# A sanitized build: faketime is preloaded before the sanitizer's runtime, which
# is let start all the same; libxkbcommon-x11 copies names with strndup() from
# buffers that end without a zero, which the strict string check takes for an
# overflow (the program's own strings are checked by the offscreen tests).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:strict_string_checks=0
# The clock at 15 January 2027, so that the cells' names are known.
dbus-run-session -- bash -c '
  "$ZZ_LAUNCHER" --launch-immediately >/dev/null 2>&1 & bus=$!
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 faketime "2027-01-15 09:00:00" "$ZZ_RUN/zizidoza" >"$ZZ_RUN.log" 2>&1 & app=$!
  timeout 60 /usr/bin/python3 "$ZZ_HERE/atspi_check.py"; rc=$?
  kill $app $bus 2>/dev/null
  exit $rc' 2>/dev/null
rc=$?
[ $rc -eq 0 ] || { echo "The program said:"; cat "$work/run.log"; }
[ $rc -eq 0 ] && echo "PASS: the accessibility tree over AT-SPI"
exit $rc

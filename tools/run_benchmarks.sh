#!/usr/bin/env bash
# Runs every benchmark of build/bench and prints its figures. Never fails on a number.
# bench_cubezap's second table (SDL's OpenGL renderer in a window) needs an X display: without
# DISPLAY, it gets a private Xvfb for its run (bench_window starts its own).
set -uo pipefail
cd "$(dirname "$0")/.."

xvfb_pid=""
xvfb_out=""
stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$xvfb_out" ] && rm -f "$xvfb_out"
  xvfb_pid=""
}
trap stop_xvfb EXIT

# Sets `display` to the X display to draw on: DISPLAY, or a private Xvfb started here (empty
# when neither).
find_x_display() {
  display="${DISPLAY:-}"
  [ -n "$display" ] && return
  command -v Xvfb >/dev/null || return
  xvfb_out="$(mktemp)"
  # -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
  Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$xvfb_out" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 50); do
    if [ -s "$xvfb_out" ]; then
      display=":$(head -n1 "$xvfb_out")"
      return
    fi
    sleep 0.1
  done
}

found=0
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "=== $(basename "$b") ==="
  display=""
  if [ "$(basename "$b")" = bench_cubezap ]; then
    find_x_display
    [ -n "$display" ] || echo "(no X display and no Xvfb: the OpenGL table is skipped)"
  fi
  # The display found for this one, if any; the others run in the environment as it is.
  env ${display:+DISPLAY="$display"} "$b" "$@" || echo "(benchmark $(basename "$b") exited with $?)"
  stop_xvfb
done
[ $found -eq 1 ] || echo "no benchmarks built"
exit 0

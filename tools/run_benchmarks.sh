#!/usr/bin/env bash
# Runs every benchmark of build/bench (of this checkout: the build dir beside this script's
# folder) and prints its figures. Never fails on a number, but fails (exit 1, naming them) when
# a benchmark could not measure: each exits non-zero when its setup fails (no connection, no
# display, no figures); one that exits 77 cannot measure on this machine at all (no root for
# its network namespaces) and is skipped. Arguments go to every benchmark.
# bench_cubezap's second table (SDL's OpenGL renderer in a window) needs an X display: without
# DISPLAY, it gets a private Xvfb for its run (bench_window, bench_window_cpu and
# bench_pointer_latency start their own).
set -uo pipefail
cd "$(dirname "$0")/.."

xvfb_pid=""
xvfb_out=""
xvfb_err=""
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -f ${xvfb_out:+"$xvfb_out"} ${xvfb_err:+"$xvfb_err"}
  xvfb_pid=""
  xvfb_out=""
  xvfb_err=""
}
trap stop_xvfb EXIT

# Sets `display` to the X display to draw on: DISPLAY, or a private Xvfb started here; when
# neither, `display` is empty and `no_display` says why.
find_x_display() {
  display="${DISPLAY:-}"
  no_display=""
  [ -n "$display" ] && return
  if ! command -v Xvfb >/dev/null; then
    no_display="DISPLAY is not set and Xvfb is not installed (apt-get install xvfb)"
    return
  fi
  xvfb_out="$(mktemp)"
  xvfb_err="$(mktemp)"
  # -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
  Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$xvfb_out" 2>"$xvfb_err" &
  xvfb_pid=$!
  # Up to 30 s: a loaded machine can take a while to start it.
  for _ in $(seq 300); do
    if [ -s "$xvfb_out" ]; then
      display=":$(head -n1 "$xvfb_out")"
      return
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  no_display="Xvfb did not start: $(tail -n 3 "$xvfb_err" | tr '\n' ' ')"
}

failed=()
found=0
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  name=$(basename "$b")
  echo "=== $name ==="
  display=""
  if [ "$name" = bench_cubezap ]; then
    find_x_display
    [ -n "$display" ] || echo "no X display for the OpenGL table: $no_display"
  fi
  # The display found for this one, if any; the others run in the environment as it is.
  env ${display:+DISPLAY="$display"} "$b" "$@"
  status=$?
  if [ $status -eq 77 ]; then
    # It cannot measure here (bench_position_loss without root): said why, not a failure.
    echo "skipped: $name (see its message above)"
  elif [ $status -ne 0 ]; then
    echo "FAIL: $name exited with status $status (see its messages above)"
    failed+=("$name")
  fi
  stop_xvfb
done
# The phone's CPU while driving, native beside the page in Chromium: a Node program (it drives
# the browser over DevTools as the page's tests do); needs node, the page in build-web/page and
# chromium, and says so (exit 77) when one is missing.
if command -v node >/dev/null; then
  echo "=== phone_cpu_bench.mjs ==="
  NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} node bench/phone_cpu_bench.mjs
  status=$?
  if [ $status -eq 77 ]; then
    echo "skipped: phone_cpu_bench.mjs (see its message above)"
  elif [ $status -ne 0 ]; then
    echo "FAIL: phone_cpu_bench.mjs exited with status $status (see its messages above)"
    failed+=("phone_cpu_bench.mjs")
  fi
else
  echo "skipped: phone_cpu_bench.mjs (node is not installed)"
fi
if [ $found -eq 0 ]; then
  echo "FAIL: no benchmarks in $(pwd)/build/bench: build them first (./run.sh build)" >&2
  exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAIL: ${#failed[@]} benchmark(s) could not measure: ${failed[*]}" >&2
  exit 1
fi
echo "every benchmark printed its figures"

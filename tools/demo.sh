#!/usr/bin/env bash
# The demo: the desktop and an emulated phone on this machine, each in its own window, side by
# side, with the phone already connected and its tutorial showing.
#   tools/demo.sh [--real-cursor] [--port N] [--discovery-port N] [--run-for SECONDS]
# Run through `./run.sh demo`, which builds first. Both instances keep their preferences and logs
# in a fresh folder that is removed at the end, so a user's own settings are never read or
# changed. The desktop announces itself on the loopback network only and the pair uses ports of
# its own, so the demo stays off the LAN and runs beside a real desktop.
#
# By default the desktop writes the pointer moves and clicks it would make to a file instead of
# moving this computer's cursor: on one screen the real cursor would follow the phone, and the
# desktop's clicks, landing where the phone aims, could hit the phone's own window and fire
# again. --real-cursor moves and clicks the real cursor all the same.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BINARY=${TILTAIM_BINARY:-$ROOT/build/tiltaim}

usage() {
  echo "usage: ./run.sh demo [--real-cursor] [--port N] [--discovery-port N] [--run-for SECONDS]" >&2
  exit 2
}

real_cursor=0
port=7787
discovery_port=47787
run_for=()
while [ $# -gt 0 ]; do
  case "$1" in
    --real-cursor) real_cursor=1 ;;
    --port | --discovery-port | --run-for)
      [ $# -ge 2 ] || usage
      case "$1" in
        --port) port=$2 ;;
        --discovery-port) discovery_port=$2 ;;
        --run-for) run_for=(--run-for "$2") ;;
      esac
      shift
      ;;
    *) usage ;;
  esac
  shift
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh demo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): the demo opens two" \
    "windows, so run it in a graphical session, or on a virtual screen with" \
    "xvfb-run -a -s '-screen 0 1920x1080x24' ./run.sh demo" >&2
  exit 1
fi
if [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
  echo "run.sh demo: cannot open the display '$DISPLAY': is the X server running, and may this" \
    "user reach it?" >&2
  exit 1
fi
if [ ! -x "$BINARY" ]; then
  echo "run.sh demo: $BINARY is missing: build it first (./run.sh build)" >&2
  exit 1
fi

# The screen, in pixels: the X screen where it can be read, else a common one.
screen_w=1920
screen_h=1080
if [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xdpyinfo >/dev/null; then
  dims=$(xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p' | head -n 1)
  if [ -n "$dims" ]; then read -r screen_w screen_h <<<"$dims"; fi
fi

# The desktop's scale, times 2: on X11 the windows open larger by the Xft.dpi resource's scale, in
# halves from 144 dpi, so the layout below is made in screen pixels and the sizes asked for are
# divided by it.
scale2=2
if [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xrdb >/dev/null; then
  dpi=$(xrdb -query 2>/dev/null | sed -n 's/^Xft\.dpi:[[:space:]]*\([0-9]*\).*/\1/p' | head -n 1)
  if [ -n "$dpi" ] && [ "$dpi" -ge 144 ]; then scale2=$((dpi * 2 / 96)); fi
fi

# Side by side: the desktop (16:9, at most 1280x720 at 96 dpi) on the left, the phone (9:16, at
# most 540x960) on its right, both below a band left for a title bar or a panel.
gap=16
top=48
phone_h=$((screen_h - top - 2 * gap))
[ "$phone_h" -gt $((960 * scale2 / 2)) ] && phone_h=$((960 * scale2 / 2))
[ "$phone_h" -lt 320 ] && phone_h=320
phone_w=$((phone_h * 9 / 16))
desktop_w=$((screen_w - phone_w - 3 * gap))
[ "$desktop_w" -gt $((1280 * scale2 / 2)) ] && desktop_w=$((1280 * scale2 / 2))
[ "$desktop_w" -lt 480 ] && desktop_w=480
desktop_h=$((desktop_w * 9 / 16))
phone_x=$((gap + desktop_w + gap))
# The sizes to ask for, in pixels at 96 dpi.
phone_size="$((phone_w * 2 / scale2))x$((phone_h * 2 / scale2))"
desktop_size="$((desktop_w * 2 / scale2))x$((desktop_h * 2 / scale2))"

dir=$(mktemp -d "${TMPDIR:-/tmp}/tiltaim-demo.XXXXXX")
desktop_pid=
phone_pid=
stop_both() {
  for pid in $desktop_pid $phone_pid; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in $desktop_pid $phone_pid; do wait "$pid" 2>/dev/null || true; done
  desktop_pid=
  phone_pid=
}
cleanup() {
  stop_both
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Shows the last lines of both logs, for a demo that could not start.
show_logs() {
  for role in desktop phone; do
    echo "--- $role (last lines) ---" >&2
    tail -n 15 "$dir/$role.out" >&2 || true
  done
}

if [ "$real_cursor" -eq 1 ]; then
  injector=auto
else
  injector=log:$dir/pointer.log
fi

cat >"$dir/phone_script.txt" <<'EOF'
# The demo's phone joins the demo's desktop the way a user does (it is the only computer heard on
# the demo's discovery port), then waits with the user at the tutorial's first step.
wait 30 guide ServerFound
call UINetworkScrollView.ButtonConnectToSelected
wait 15 scene Game
wait 10 log tutorial showing
EOF

# The two trust each other for this run (their keys are new, made in the throwaway folder), so
# the demo meets no pairing prompt.
if ! phone_key=$("$BINARY" phone --prefs "$dir/phone.prefs" --print-fingerprint 2>"$dir/key.out") ||
  ! desktop_key=$("$BINARY" desktop --prefs "$dir/desktop.prefs" --print-fingerprint 2>"$dir/key.out"); then
  echo "run.sh demo: cannot make the demo's keys: $(cat "$dir/key.out")" >&2
  exit 1
fi

common=(--verbose --port "$port" --discovery-port "$discovery_port" "${run_for[@]}")
"$BINARY" desktop "${common[@]}" --prefs "$dir/desktop.prefs" \
  --broadcast-address 127.255.255.255 --injector "$injector" --trust "$phone_key" \
  --window "$desktop_size" --window-position "$gap,$top" >"$dir/desktop.out" 2>&1 &
desktop_pid=$!
"$BINARY" phone "${common[@]}" --prefs "$dir/phone.prefs" --orientation emulated \
  --script "$dir/phone_script.txt" --trust "$desktop_key" \
  --window "$phone_size" --window-position "$phone_x,$top" >"$dir/phone.out" 2>&1 &
phone_pid=$!
echo "demo: desktop window ${desktop_w}x${desktop_h} at $gap,$top; phone window" \
  "${phone_w}x${phone_h} at $phone_x,$top; preferences and logs in $dir (removed at the end)"

# Up when the phone shows its tutorial; a window that could not open, or an instance that ended,
# fails the demo with what it said.
alive() { kill -0 "$1" 2>/dev/null; }
ready=0
for _ in $(seq 1 600); do
  if grep -q "running headless" "$dir/desktop.out" "$dir/phone.out" 2>/dev/null; then
    echo "run.sh demo: a window could not open:" >&2
    grep -h "running headless" "$dir/desktop.out" "$dir/phone.out" >&2 || true
    exit 1
  fi
  if grep -q "tutorial showing" "$dir/phone.out" 2>/dev/null; then
    ready=1
    break
  fi
  if ! alive "$desktop_pid" || ! alive "$phone_pid"; then break; fi
  sleep 0.1
done
if [ "$ready" -ne 1 ]; then
  echo "run.sh demo: the phone did not reach its tutorial (is port $port or $discovery_port in" \
    "use? try --port N --discovery-port N)" >&2
  show_logs
  exit 1
fi
echo "demo: ready: the phone is connected to the desktop and shows its tutorial."
echo "demo: in the phone's window the mouse is the finger; click it to give it the keys: the" \
  "arrows turn and tilt the emulated phone, Escape twice leaves."
if [ "$real_cursor" -eq 1 ]; then
  echo "demo: once the phone is calibrated this computer's cursor follows it, and its clicks land" \
    "where it aims (also on the phone's own window)."
else
  echo "demo: the desktop writes the pointer moves and clicks it would make to $dir/pointer.log" \
    "(--real-cursor moves this computer's cursor instead)."
fi
echo "demo: close either window, or press Ctrl-C here, to end the demo."

# The demo ends with either window.
status=0
wait -n "$desktop_pid" "$phone_pid" || status=$?
if alive "$desktop_pid" || alive "$phone_pid"; then echo "demo: one window closed; closing the other"; fi
stop_both
if [ "$status" -ne 0 ]; then
  echo "run.sh demo: an instance ended with code $status" >&2
  show_logs
fi
exit "$status"

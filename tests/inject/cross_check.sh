#!/usr/bin/env bash
# Cross-compiles the Windows mouse injector and its check program with mingw-w64, then runs the
# program under Wine when Wine is installed (against an Xvfb of 1280x800 it starts, unless DISPLAY
# is set; the primary monitor Windows reports must have that size; SetCursorPos under Wine moves
# the X pointer, which is checked with xdotool as well).
# Usage: tests/inject/cross_check.sh [OUTPUT_DIR]
# Exit code: 0 passed, 77 skipped (no cross compiler, outside CI), anything else failed. Under
# CI=true a missing cross compiler or Wine fails: CI installs both.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:-$(mktemp -d)}
CXX=${TILTAIM_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}

if ! command -v "$CXX" >/dev/null 2>&1; then
  if [ "${CI:-}" = "true" ]; then
    echo "FAILED: the cross compiler $CXX is not installed (apt-get install g++-mingw-w64-x86-64)"
    exit 1
  fi
  echo "SKIPPED: the cross compiler $CXX is not installed (apt-get install g++-mingw-w64-x86-64)"
  exit 77
fi

mkdir -p "$OUT"
EXE="$OUT/user32_cross_check.exe"
INJECT="$ROOT/src/platform/inject"
# Statically linked, so that Wine needs no mingw runtime DLLs beside it.
"$CXX" -std=c++20 -O1 -Wall -Wextra -Werror -I"$ROOT/src" -I"$ROOT/tests" \
  "$ROOT/tests/inject/user32_cross_check.cpp" \
  "$INJECT/user32_injector.cpp" "$INJECT/library_binding.cpp" "$INJECT/injector_factory.cpp" \
  "$INJECT/log_injector.cpp" \
  "$ROOT/src/core/log.cpp" \
  -static -o "$EXE"
echo "cross-compiled $EXE"

WINE=$(command -v wine64 || command -v wine || true)
if [ -z "$WINE" ]; then
  # CI installs wine64 (./run.sh test), so there a missing Wine is a broken set-up, not a skip.
  if [ "${CI:-}" = "true" ]; then
    echo "FAILED: wine is not installed, so the Windows injector cannot run (apt-get install wine64)"
    exit 1
  fi
  echo "wine is not installed: the Windows injector was compiled and linked, not run"
  exit 0
fi

XVFB_PID=""
SIZE=""
cleanup() {
  # Wine's server and desktop process outlive the program; end them before their X server.
  if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null 2>&1; then
    wineserver -k 2>/dev/null || true
  fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "FAILED: wine needs an X display; install xvfb (apt-get install xvfb)"
    exit 1
  fi
  FIFO="$OUT/xvfb-display"
  rm -f "$FIFO"
  mkfifo "$FIFO"
  # Not the usual 1920x1080 or 1024x768, so a size taken from anywhere else shows.
  SIZE=1280x800
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 ${SIZE}x24 3>"$FIFO" 2>/dev/null &
  XVFB_PID=$!
  read -r -t 20 number <"$FIFO" || { echo "FAILED: Xvfb did not start"; exit 1; }
  export DISPLAY=":$number"
fi

export WINEPREFIX="$OUT/wineprefix" WINEDEBUG=-all
"$WINE" "$EXE" $SIZE
if command -v xdotool >/dev/null 2>&1; then
  where=$(xdotool getmouselocation)
  case "$where" in
    "x:321 y:123 "*) echo "the X pointer is at 321,123" ;;
    *) echo "FAILED: the X pointer is not at 321,123 after SetCursorPos: $where"; exit 1 ;;
  esac
fi

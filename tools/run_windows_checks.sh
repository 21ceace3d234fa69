#!/usr/bin/env bash
# Runs the Windows build's check programs (tests/windows) under Wine, in a Wine prefix of their
# own inside the build folder. Usage: tools/run_windows_checks.sh BUILD_DIR
# Exit code: 0 all passed, 1 a check failed or Wine is missing under CI=true, 77 Wine is missing
# elsewhere (apt-get install wine64).
set -euo pipefail
BUILD=$(cd "$1" && pwd)
WINE=$(command -v wine64 || command -v wine || true)
if [ -z "$WINE" ]; then
  if [ "${CI:-}" = "true" ]; then echo "FAILED: wine is not installed (apt-get install wine64)"; exit 1; fi
  echo "skipped: wine is not installed (apt-get install wine64)"
  exit 77
fi
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
status=0
for check in "$BUILD"/tests/windows/*_check.exe; do
  echo "--- $(basename "$check")"
  "$WINE" "$check" || { echo "FAILED: $(basename "$check")"; status=1; }
done
# Wine's server outlives the programs; end it so the namespace can go.
command -v wineserver >/dev/null && wineserver -k 2>/dev/null || true
exit $status

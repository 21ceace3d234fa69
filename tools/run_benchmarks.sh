#!/usr/bin/env bash
# Runs every benchmark of build/bench and prints its figures. Never fails on a number.
set -uo pipefail
cd "$(dirname "$0")/.."
found=0
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "=== $(basename "$b") ==="
  "$b" "$@" || echo "(benchmark $(basename "$b") exited with $?)"
done
[ $found -eq 1 ] || echo "no benchmarks built"
exit 0

#!/usr/bin/env bash
# run_fuzzers.sh BUILD_DIR SECONDS: runs every fuzz target of BUILD_DIR/fuzz for SECONDS each, in
# parallel, starting from its committed seed corpus. Any crash fails the run.
set -euo pipefail
dir=$1
seconds=$2
cd "$(dirname "$0")/.."
pids=()
names=()
for target in "$dir"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$work" >"$dir/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: no crash ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/${names[$i]}.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz ${names[$i]}: FAILED, see $dir/${names[$i]}.log"
    tail -30 "$dir/${names[$i]}.log"
    status=1
  fi
done
exit $status

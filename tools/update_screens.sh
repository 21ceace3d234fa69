#!/usr/bin/env bash
# Takes the screenshots shown in the README again, into docs/screens/: runs the tests labelled
# "screens" (each draws its role's screens through the script action `screenshot`) with
# TILTAIM_SCREENS_DIR pointing there. Needs a build in build/ (./run.sh build).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs/screens
TILTAIM_SCREENS_DIR="$(pwd)/docs/screens" ctest --test-dir build -L screens --output-on-failure

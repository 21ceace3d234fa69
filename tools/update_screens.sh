#!/usr/bin/env bash
# Takes the screenshots shown in the README again, into docs/screens/: runs the screenshot tests
# of both roles (each draws its role's screens through the script action `screenshot`) with
# TILTAIM_SCREENS_DIR pointing there. Needs a build in build/ (./run.sh build).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs/screens
TILTAIM_SCREENS_DIR="$(pwd)/docs/screens" ctest --test-dir build -R Screenshots --output-on-failure

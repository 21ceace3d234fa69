#!/usr/bin/env bash
# Configures the Windows cross build (Release, Ninja) against the libraries' prefix that
# tools/build_windows_deps.sh printed. A build folder last configured against another prefix (an
# older list of libraries) is configured afresh: the pkg-config results cached in it name the old
# prefix's folders, which are gone, and CMake would refuse to generate.
# Usage: tools/configure_windows_build.sh BUILD_DIR DEPS_PREFIX [CMAKE ARGS...]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$1
DEPS=$2
shift 2
STAMP="$BUILD/tiltaim-windows-deps.txt"
fresh=()
if [ -f "$BUILD/CMakeCache.txt" ] && [ "$(cat "$STAMP" 2>/dev/null)" != "$DEPS" ]; then
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S "$ROOT" -B "$BUILD" -G Ninja --toolchain "$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTILTAIM_WINDOWS_DEPS="$DEPS" "$@"
echo "$DEPS" >"$STAMP"

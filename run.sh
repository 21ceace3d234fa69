#!/usr/bin/env bash
# tiltaim's one entry point: ./run.sh desktop|phone|demo|test|bench|build|package [ARGS...]
# Each verb first makes sure the Debian packages it needs are installed, then configures and builds
# (Release, into build/), then runs.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-ttf-dev libenet-dev
                libbox2d-dev libbullet-dev libx11-dev libxtst-dev libsodium-dev libxrandr-dev libxi-dev
                libsdl2-image-dev libfontconfig-dev fonts-dejavu-core libwebsockets-dev libuv1-dev
                libssl-dev libqrencode-dev)
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev xvfb xdotool xinput x11-utils x11-xserver-utils openbox zbar-tools
               nftables iproute2 clang libclang-rt-14-dev g++-mingw-w64-x86-64 wine64 emscripten
               dpkg-dev autoconf automake libtool chromium unzip)
BENCH_PACKAGES=(libbenchmark-dev)
# The Debian package: its man page, PNG icons and dependency list, and the checks of its test.
PACKAGE_PACKAGES=(help2man librsvg2-bin dpkg-dev lintian desktop-file-utils appstream debootstrap)
# The Windows packages: the cross compiler, what tools/build_windows_deps.sh builds the libraries
# with, the installer's compiler, the zip, and the tools that make the icon.
WINDOWS_PACKAGE_PACKAGES=(g++-mingw-w64-x86-64 dpkg-dev autoconf automake libtool nsis zip librsvg2-bin
                          icoutils)

need_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "run.sh: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null
    apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "run.sh: missing Debian packages; install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# configure_build DIR [CMAKE ARGS...]
configure_build() {
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

verb=${1:-}
[ $# -gt 0 ] && shift
case "$verb" in
  desktop | phone)
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]:0:3}" "${BENCH_PACKAGES[@]}"
    configure_build build
    exec build/tiltaim "$verb" "$@"
    ;;
  demo)
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]:0:3}" "${BENCH_PACKAGES[@]}" x11-utils \
      x11-xserver-utils
    configure_build build
    exec "$ROOT/tools/demo.sh" "$@"
    ;;
  build)
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]:0:3}" "${BENCH_PACKAGES[@]}"
    configure_build build
    ;;
  test)
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" \
      "${PACKAGE_PACKAGES[@]}" "${WINDOWS_PACKAGE_PACKAGES[@]}"
    exec "$ROOT/tools/run_tests.sh" "$@"
    ;;
  package)
    # Into dist/: the Debian package, with the phone's page when build-web/page was built; the
    # Windows zip and installer, from the mingw-w64 cross build (build-windows/) against the
    # libraries built from Debian's sources (fetched once, then cached).
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]:0:3}" "${BENCH_PACKAGES[@]}" \
      "${PACKAGE_PACKAGES[@]:0:3}" "${WINDOWS_PACKAGE_PACKAGES[@]}"
    configure_build build
    cpack --config build/CPackConfig.cmake
    windows_deps=$("$ROOT/tools/build_windows_deps.sh")
    "$ROOT/tools/configure_windows_build.sh" build-windows "$windows_deps" >/dev/null
    cmake --build build-windows -j "$JOBS"
    "$ROOT/tools/package_windows.sh" build-windows "$windows_deps" dist
    ;;
  bench)
    # xvfb: the window benchmarks draw on a private X server when there is no DISPLAY.
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]:0:3}" "${BENCH_PACKAGES[@]}" xvfb
    configure_build build
    exec "$ROOT/tools/run_benchmarks.sh" "$@"
    ;;
  *)
    echo "usage: ./run.sh desktop|phone [tiltaim options] | demo [demo options] | test | bench | build | package" >&2
    exit 2
    ;;
esac

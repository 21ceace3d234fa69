#!/usr/bin/env bash
# The whole test suite: the Release build's tests, the portable parts' tests built for
# WebAssembly, the same suite under AddressSanitizer and UndefinedBehaviourSanitizer, and the
# bounded fuzz runs, and the Windows cross build with its packages. (The Windows injector's run
# under Wine is a ctest test of the release suite, and so is tiltaim.exe's run under Wine beside
# the Linux phone, tests/e2e/desktop_under_wine_test.cpp, which is why the Windows build comes
# first.)
# Packages are installed by ./run.sh test before this runs. The builds run here; every test stage
# runs in a network namespace whose only interface is loopback (tools/in_loopback_namespace.sh),
# so a test cannot send a packet off this machine even when it forgets its loopback options.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)
FUZZ_SECONDS=${TILTAIM_FUZZ_SECONDS:-60}
status=0
passed=0
failed=0
LOGDIR=$(mktemp -d)

# run_ctest NAME DIR [ctest args]: runs a suite and adds its counts to the totals.
run_ctest() {
  local name=$1 dir=$2
  shift 2
  tools/in_loopback_namespace.sh ctest --test-dir "$dir" -j "$JOBS" --output-on-failure "$@" 2>&1 |
    tee "$LOGDIR/$name.log" || true
  local line total fails
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$LOGDIR/$name.log" | tail -1 || true)
  if [ -z "$line" ]; then
    echo "ctest $name: no summary line"; status=1; return
  fi
  fails=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
  total=$(echo "$line" | sed -E 's/.* tests failed out of ([0-9]+).*/\1/')
  passed=$((passed + total - fails))
  failed=$((failed + fails))
  [ "$fails" -eq 0 ] || status=1
}

# run_node_tests NAME DIR [VAR=VALUE...]: Node's test runner on DIR's *.test.mjs files, its
# counts added to the totals.
run_node_tests() {
  local name=$1 dir=$2
  shift 2
  tools/in_loopback_namespace.sh env "$@" node --test "$dir"/*.test.mjs 2>&1 |
    tee "$LOGDIR/$name.log" || true
  local passes fails
  passes=$(grep -E '^# pass [0-9]+' "$LOGDIR/$name.log" | tail -1 | awk '{print $3}')
  fails=$(grep -E '^# fail [0-9]+' "$LOGDIR/$name.log" | tail -1 | awk '{print $3}')
  if [ -z "$passes" ] || [ -z "$fails" ]; then
    echo "node tests $name: no summary line"; status=1; return
  fi
  passed=$((passed + passes))
  failed=$((failed + fails))
  [ "$fails" -eq 0 ] || status=1
}

step() { echo; echo "=== $* ==="; }

build() {
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

# Before any stage enters the loopback-only namespace: libsodium for WebAssembly, from Debian's
# source package (a finished build of the pinned version stays in the cache).
step "libsodium for WebAssembly"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
WEB_SODIUM=$(tools/build_web_libsodium.sh)
echo "$WEB_SODIUM"

# The Windows desktop's libraries come from Debian's source packages over the network, so they are
# built (or found in their cache) before any stage runs in its loopback-only namespace.
windows_deps=""
step "the Windows libraries, cross-built from Debian's source packages (cached)"
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  windows_deps=$(tools/build_windows_deps.sh) || { echo "FAILED: the Windows libraries did not build"; status=1; failed=$((failed + 1)); windows_deps=""; }
elif [ "${CI:-}" = "true" ]; then
  echo "FAILED: the cross compiler is missing (apt-get install g++-mingw-w64-x86-64)"
  status=1; failed=$((failed + 1))
else
  echo "skipped: no mingw-w64 cross compiler (apt-get install g++-mingw-w64-x86-64)"
fi
if [ -n "$windows_deps" ]; then
  step "Windows cross build"
  if tools/configure_windows_build.sh build-windows "$windows_deps" >/dev/null &&
    cmake --build build-windows -j "$JOBS"; then
    passed=$((passed + 1))
    step "the Windows backends' checks under Wine"
    set +e
    tools/in_loopback_namespace.sh tools/run_windows_checks.sh build-windows
    code=$?
    set -e
    case $code in
      0) passed=$((passed + 1)) ;;
      77) ;;
      *) status=1; failed=$((failed + 1)) ;;
    esac
    step "the Windows zip and installer, installed and uninstalled under Wine"
    windows_package_missing=()
    for t in makensis zip rsvg-convert icotool; do
      command -v "$t" >/dev/null || windows_package_missing+=("$t")
    done
    if [ ${#windows_package_missing[@]} -gt 0 ]; then
      why="the Windows packages need ${windows_package_missing[*]} (apt-get install nsis zip librsvg2-bin icoutils)"
      if [ "${CI:-}" = "true" ]; then
        echo "FAILED: $why"; status=1; failed=$((failed + 1))
      else
        echo "skipped: $why"
      fi
    elif tools/package_windows.sh build-windows "$windows_deps" dist >/dev/null; then
      set +e
      tools/in_loopback_namespace.sh tools/test_windows_packages.sh dist
      code=$?
      set -e
      case $code in
        0) passed=$((passed + 1)) ;;
        77) ;;
        *) status=1; failed=$((failed + 1)) ;;
      esac
    else
      echo "FAILED: the Windows packages"; status=1; failed=$((failed + 1))
    fi
  else
    echo "FAILED: the Windows cross build"; status=1; failed=$((failed + 1))
  fi
fi

step "release build and tests"
build build -DCMAKE_BUILD_TYPE=Release

# The Debian package's test needs a fresh Debian 12 tree and the package's dependencies from the
# archive: both are fetched here, before any stage enters the loopback-only namespace. Its tools
# are optional on a workstation; in CI a missing one fails the run.
package_tools=(lintian desktop-file-validate appstreamcli debootstrap help2man rsvg-convert cpack)
package_missing=()
for t in "${package_tools[@]}"; do command -v "$t" >/dev/null || package_missing+=("$t"); done
DEBIAN_ROOT=
if [ ${#package_missing[@]} -eq 0 ] && [ "$(id -u)" -eq 0 ]; then
  step "the Debian package's dependencies and a fresh Debian 12 tree"
  cpack --config build/CPackConfig.cmake >/dev/null
  if DEBIAN_ROOT=$(tools/prepare_debian_root.sh dist/tiltaim_"$(cat VERSION)"_amd64.deb); then :; else
    echo "could not prepare the Debian 12 tree"; DEBIAN_ROOT=; failed=$((failed + 1)); status=1
  fi
elif [ "${CI:-}" = true ]; then
  echo "the Debian package's test needs ${package_missing[*]:-root}"; failed=$((failed + 1)); status=1
else
  echo "skipping the Debian package's test: it needs ${package_missing[*]:-root}"
fi

run_ctest release build --timeout 300

step "the phone's portable parts built for WebAssembly, tests under Node"
# Emscripten's tools are Node programs that need Debian's Node modules (acorn), which a Node
# installed from elsewhere does not look for.
emcmake cmake -S "$ROOT" -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTILTAIM_WEB_SODIUM="$WEB_SODIUM" >/dev/null
cmake --build build-web -j "$JOBS"
run_ctest web build-web --timeout 300

step "the phone's page in headless Chromium"
# Node's own test runner drives the browser over the DevTools protocol (tests/web/browser.mjs);
# the page comes from build-web/page, the desktop from build/.
run_node_tests web-page tests/web TILTAIM_PAGE_DIR="$ROOT/build-web/page" \
  TILTAIM_BINARY="$ROOT/build/tiltaim"

if [ -n "$DEBIAN_ROOT" ]; then
  step "the Debian package (with the phone's page) in a fresh Debian 12 tree"
  cmake -S "$ROOT" -B build >/dev/null
  cpack --config build/CPackConfig.cmake >/dev/null
  if tools/in_loopback_namespace.sh tools/test_debian_package.sh \
    dist/tiltaim_"$(cat VERSION)"_amd64.deb "$DEBIAN_ROOT"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1)); status=1
  fi
fi

step "sanitizer build (address, undefined) and tests"
build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILTAIM_SANITIZE=address,undefined \
  -DTILTAIM_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$ROOT/tools/lsan_suppressions.txt:print_suppressions=0
# Mesa's GL drivers, which SDL loads for an accelerated renderer and unloads at exit, leak; once
# unloaded they cannot be named in a suppression. Under the sanitizers SDL draws in software; the
# release run above covers the accelerated path.
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_ctest sanitize build-sanitize --timeout 600
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION

if [ -d fuzz ] && command -v clang++ >/dev/null; then
  step "fuzzing every network decoder for ${FUZZ_SECONDS} s each"
  build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTILTAIM_FUZZ=ON -DTILTAIM_TESTS=OFF -DTILTAIM_BENCH=OFF
  if tools/in_loopback_namespace.sh tools/run_fuzzers.sh build-fuzz "$FUZZ_SECONDS"; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
fi

echo
[ $status -eq 0 ] || echo "some test stages FAILED (see above)"
echo "tests: $passed passed, $failed failed"
exit $status

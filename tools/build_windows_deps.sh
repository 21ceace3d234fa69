#!/usr/bin/env bash
# Cross-builds the Windows desktop's libraries with mingw-w64 from Debian's own source packages
# (tools/windows_deps.list pins them), into a cache outside the clone, and prints the prefix they
# were installed in. A prefix is kept for as long as the list and this script are unchanged, so a
# second run, or a fresh clone on the same machine, costs a hash.
# Usage: tools/build_windows_deps.sh            prints the prefix (building it first if needed)
# Environment: TILTAIM_WINDOWS_DEPS_CACHE  the cache folder (default
#              ${XDG_CACHE_HOME:-$HOME/.cache}/tiltaim/windows-deps)
#              TILTAIM_JOBS                parallel build jobs (default 6)
# Needs: g++-mingw-w64-x86-64, cmake, ninja-build, dpkg-dev, make, perl, autoconf, automake, libtool; and the Debian archive
# (deb.debian.org) when the sources are not cached yet. Nothing is fetched but those sources.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
LIST="$ROOT/tools/windows_deps.list"
CACHE=${TILTAIM_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tiltaim/windows-deps}
JOBS=${TILTAIM_JOBS:-6}
HOST=x86_64-w64-mingw32
CC=$HOST-gcc-posix
CXX=$HOST-g++-posix

for tool in "$CC" "$CXX" cmake ninja dpkg-source make autoreconf libtoolize; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "build_windows_deps: $tool is missing (apt-get install g++-mingw-w64-x86-64 cmake ninja-build dpkg-dev make autoconf automake libtool)" >&2
    exit 1
  }
done

KEY=$(cat "$LIST" "$0" | sha256sum | cut -c1-16)
PREFIX="$CACHE/$KEY/prefix"
if [ -f "$CACHE/$KEY/complete" ]; then
  echo "$PREFIX"
  exit 0
fi

SOURCES="$CACHE/sources"
WORK="$CACHE/$KEY/work"
rm -rf "$CACHE/$KEY"
mkdir -p "$SOURCES" "$WORK" "$PREFIX"
log() { echo "build_windows_deps: $*" >&2; }

# A private apt configuration with only the deb-src lines, so the machine's own lists and sources
# stay as they are. The security suite carries the fixed TLS and WebSocket libraries that Debian 12
# itself installs.
APT_DIR="$CACHE/apt"
mkdir -p "$APT_DIR/lists/partial"
cat >"$APT_DIR/sources.list" <<SOURCES
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian-security bookworm-security main
SOURCES
APT=(apt-get -q -o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o Dir::Etc::SourceParts=/dev/null
     -o "Dir::State::Lists=$APT_DIR/lists" -o Dir::Cache="$APT_DIR/cache" -o APT::Sandbox::User=root)
updated=false

# fetch PACKAGE VERSION: the unpacked source tree, with Debian's patches applied, in $WORK/PACKAGE.
fetch() {
  local package=$1 version=$2 upstream dsc
  upstream=${version#*:}
  dsc="$SOURCES/${package}_${upstream}.dsc"
  if [ ! -f "$dsc" ]; then
    if ! $updated; then
      "${APT[@]}" update >&2
      updated=true
    fi
    (cd "$SOURCES" && "${APT[@]}" source --download-only "$package=$version" >&2) || {
      echo "build_windows_deps: cannot fetch $package $version from bookworm; if the archive moved on, pin its current version in $LIST" >&2
      exit 1
    }
  fi
  dpkg-source --no-check -x "$dsc" "$WORK/$package" >/dev/null
}

# fetch_upstream PACKAGE VERSION: the upstream tarball of the source package alone (apt checks it
# against the archive's signed index), unpacked in $WORK/PACKAGE, for a package whose Debian part
# the archive's mirror does not serve.
fetch_upstream() {
  local package=$1 version=$2 upstream tarball
  upstream=${version#*:}
  upstream=${upstream%-*}
  tarball=$(ls "$SOURCES/${package}_${upstream}.orig.tar."* 2>/dev/null | head -1 || true)
  if [ -z "$tarball" ]; then
    if ! $updated; then
      "${APT[@]}" update >&2
      updated=true
    fi
    (cd "$SOURCES" && "${APT[@]}" source --download-only --tar-only "$package=$version" >&2) || {
      echo "build_windows_deps: cannot fetch $package $version from bookworm; if the archive moved on, pin its current version in $LIST" >&2
      exit 1
    }
    tarball=$(ls "$SOURCES/${package}_${upstream}.orig.tar."* | head -1)
  fi
  mkdir -p "$WORK/$package"
  tar -xf "$tarball" -C "$WORK/$package" --strip-components=1
}

TOOLCHAIN_ARGS=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows
                -DCMAKE_SYSTEM_PROCESSOR=x86_64 -DCMAKE_C_COMPILER=$CC -DCMAKE_CXX_COMPILER=$CXX
                -DCMAKE_RC_COMPILER=$HOST-windres "-DCMAKE_FIND_ROOT_PATH=/usr/$HOST;$PREFIX"
                -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
                -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
                "-DCMAKE_PREFIX_PATH=$PREFIX" "-DCMAKE_INSTALL_PREFIX=$PREFIX"
                -DCMAKE_INSTALL_LIBDIR=lib)

# cmake_build PACKAGE [CMAKE ARGS]
cmake_build() {
  local package=$1
  shift
  cmake -S "$WORK/$package" -B "$WORK/$package-build" --no-warn-unused-cli "${TOOLCHAIN_ARGS[@]}" "$@" >/dev/null
  cmake --build "$WORK/$package-build" -j "$JOBS" >/dev/null
  cmake --install "$WORK/$package-build" >/dev/null
}

build_libsodium() {
  (cd "$WORK/libsodium" && autoreconf -fi >/dev/null 2>&1 &&
    ./configure -q --host=$HOST CC=$CC --prefix="$PREFIX" --disable-shared --enable-static \
      --disable-dependency-tracking >/dev/null &&
    make -s -j "$JOBS" >/dev/null 2>&1 && make -s install >/dev/null)
}

# ENet's own build files are for its maintainers' systems; its seven sources build as they stand.
build_enet() {
  local src="$WORK/enet" objects=()
  for c in callbacks compress host list packet peer protocol win32; do
    $CC -O2 -I"$src/include" -c "$src/$c.c" -o "$WORK/enet-$c.o"
    objects+=("$WORK/enet-$c.o")
  done
  mkdir -p "$PREFIX/lib/pkgconfig" "$PREFIX/include/enet"
  $HOST-ar rcs "$PREFIX/lib/libenet.a" "${objects[@]}"
  cp "$src"/include/enet/*.h "$PREFIX/include/enet/"
  cat >"$PREFIX/lib/pkgconfig/libenet.pc" <<PC
prefix=$PREFIX
Name: libenet
Description: reliable UDP networking library
Version: ${ENET_VERSION%%+*}
Libs: -L\${prefix}/lib -lenet -lws2_32 -lwinmm
Cflags: -I\${prefix}/include
PC
}

build_box2d() {
  cmake_build box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF \
    -DBUILD_SHARED_LIBS=OFF
}

build_bullet() {
  cmake_build bullet -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF \
    -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON
}

build_freetype() {
  cmake_build freetype -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_libsdl2() {
  cmake_build libsdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
}

# PNG only, read and written by the library's own built-in code, so no libpng or zlib is shipped.
build_libsdl2-image() {
  cmake_build libsdl2-image -DBUILD_SHARED_LIBS=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON
  # Its package file asks for libpng even though this shared library carries its own PNG code.
  sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)/' \
    "$PREFIX/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
}

build_libsdl2-ttf() {
  cmake_build libsdl2-ttf -DBUILD_SHARED_LIBS=ON -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF
}

# The TLS library for the web listener and its certificates: the libraries only (build_libs and
# install_dev leave the command-line program and the manuals out), static, without tests or
# loadable providers.
build_openssl() {
  (cd "$WORK/openssl" &&
    ./Configure mingw64 --prefix="$PREFIX" --libdir=lib CC=$CC AR=$HOST-ar RANLIB=$HOST-ranlib \
      RC=$HOST-windres no-shared no-module no-tests no-zlib >/dev/null &&
    make -s -j "$JOBS" build_libs >/dev/null 2>&1 && make -s install_dev >/dev/null)
}

# The web listener's HTTPS and WebSocket server, on its plain poll-style service, which the frame
# loop's wait drives through the external-poll callbacks: no event library, no zlib (no
# compression extension is offered), no test programs. Debian builds it with the same warnings
# let through (OpenSSL 3 deprecates calls it still makes). Its own build leaves no package file
# on Windows; the one written here links what its static library needs.
build_libwebsockets() {
  cmake_build libwebsockets -DLWS_WITH_SHARED=OFF -DLWS_WITH_STATIC=ON \
    -DLWS_WITH_EXTERNAL_POLL=ON -DLWS_WITH_ZLIB=OFF -DLWS_WITH_BUNDLED_ZLIB=OFF \
    -DLWS_WITHOUT_EXTENSIONS=ON -DLWS_WITHOUT_TESTAPPS=ON -DLWS_WITH_MINIMAL_EXAMPLES=OFF \
    -DLWS_WITH_LIBUV=OFF -DLWS_IPV6=OFF -DLWS_SSL_CLIENT_USE_OS_CA_CERTS=OFF \
    "-DCMAKE_C_FLAGS=-Wno-error=deprecated-declarations -fno-strict-aliasing" \
    "-DLWS_OPENSSL_INCLUDE_DIRS=$PREFIX/include" \
    "-DLWS_OPENSSL_LIBRARIES:STRING=$PREFIX/lib/libssl.a;$PREFIX/lib/libcrypto.a;ws2_32;crypt32"
  cat >"$PREFIX/lib/pkgconfig/libwebsockets.pc" <<PC
prefix=$PREFIX
Name: libwebsockets
Description: WebSocket and HTTP server and client library
Version: ${version%%-*}
Libs: -L\${prefix}/lib -lwebsockets_static -lssl -lcrypto -lws2_32 -lcrypt32 -luserenv -lpsapi -liphlpapi
Cflags: -I\${prefix}/include
PC
}

# A DLL, as libqrencode is under the LGPL: a user can put another build of it beside the program.
# The compiler's runtime (winpthreads, for its thread safety) linked into it, as into the program.
build_qrencode() {
  cmake_build qrencode -Wno-dev -DBUILD_SHARED_LIBS=ON -DWITH_TOOLS=OFF -DWITH_TESTS=OFF \
    -DCMAKE_SHARED_LINKER_FLAGS=-static
  # Its install puts the DLL with the import library; programs find DLLs in bin/.
  mkdir -p "$PREFIX/bin"
  mv "$PREFIX/lib/libqrencode.dll" "$PREFIX/bin/"
}

# Packages built from their upstream tarball alone, because the archive's mirror answers 404 for
# their Debian part: qrencode's patches touch only its configure script and its command-line tool
# (qrenc), neither of which is built here.
UPSTREAM_ONLY=" qrencode "

while read -r package version; do
  case "$package" in '' | '#'*) continue ;; esac
  [ "$package" = enet ] && ENET_VERSION=$version
  log "$package $version"
  if [[ "$UPSTREAM_ONLY" == *" $package "* ]]; then
    fetch_upstream "$package" "$version"
  else
    fetch "$package" "$version"
  fi
  started=$SECONDS
  "build_$package"
  log "$package built in $((SECONDS - started)) s"
  rm -rf "$WORK/$package" "$WORK/$package-build"
done <"$LIST"
rm -rf "$WORK"
touch "$CACHE/$KEY/complete"
# Older prefixes belong to lists that are no longer current.
for old in "$CACHE"/*/; do
  case "$old" in "$CACHE/$KEY/" | "$SOURCES/" | "$APT_DIR/") ;; *) rm -rf "$old" ;; esac
done
echo "$PREFIX"

#!/usr/bin/env bash
# Builds libsodium for WebAssembly from Debian's source package, for the phone's page, into a
# cache outside the clone (one folder per pinned version), and prints that folder. A folder that
# holds a finished build of the pinned version is used as it is; a change of the pin builds anew.
#
#   tools/build_web_libsodium.sh        prints e.g. /root/.cache/tiltaim-web/libsodium-wasm-1.0.18-1+deb12u1
#
# Needs the network to Debian's archive on the first build only (the source package), and
# emscripten, dpkg-dev, autoconf, automake and libtool. TILTAIM_WEB_CACHE overrides the cache folder.
set -euo pipefail

VERSION=1.0.18-1+deb12u1
SUITE=bookworm
# A folder of its own: the cache folders of other tools of the project come and go.
CACHE=${TILTAIM_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tiltaim-web}
PREFIX=$CACHE/libsodium-wasm-$VERSION

if [ -f "$PREFIX/done" ] && [ -f "$PREFIX/lib/libsodium.a" ]; then
  echo "$PREFIX"
  exit 0
fi

# Emscripten's tools are Node programs that need Debian's Node modules (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$CACHE"
echo "deb-src http://deb.debian.org/debian $SUITE main" >"$work/sources.list"
apt_source=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o Dir::State::Lists="$work/lists" -o Debug::NoLocking=1)
{
  apt-get "${apt_source[@]}" update -qq
  # The source package of exactly the pinned version: its patches (security fixes) applied.
  (cd "$work" && apt-get "${apt_source[@]}" source --download-only "libsodium=$VERSION")
  (cd "$work" && dpkg-source -x ./libsodium_"$VERSION".dsc src)
} >&2

# The flags of the source's own dist-build/emscripten.sh: no threads, no stack protector, no
# assembly, no position-independent code; a static library only.
rm -rf "$PREFIX"
(
  cd "$work/src"
  # The upstream tarball is the repository's tree, without the generated configure script.
  autoreconf -fi >&2
  # A cross build: configure runs none of what it compiles (this Node takes no threads flag that
  # the toolchain would run them with).
  emconfigure ./configure --host=wasm32-unknown-emscripten --disable-shared --enable-static --prefix="$PREFIX" --without-pthreads \
    --disable-ssp --disable-asm --disable-pie CFLAGS="-Os" >&2
  emmake make -j"$(nproc 2>/dev/null || echo 2)" install >&2
)
touch "$PREFIX/done"
echo "$PREFIX"

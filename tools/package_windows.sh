#!/usr/bin/env bash
# Makes the Windows packages from the cross build: OUT/tiltaim-<version>-windows-x64.zip (the
# program, the DLLs it needs, its fonts, the licences, a README.txt) and
# OUT/tiltaim-<version>-setup-x64.exe (the same files behind an NSIS installer,
# packaging/windows/tiltaim.nsi).
# Usage: tools/package_windows.sh BUILD_DIR DEPS_PREFIX OUT_DIR
#   BUILD_DIR    the Windows build (cmake --toolchain cmake/mingw-w64-x86_64.cmake), with tiltaim.exe
#   DEPS_PREFIX  the prefix tools/build_windows_deps.sh printed; its cache keeps the libraries'
#                Debian source packages, whose debian/copyright files are the licences shipped
# Environment: TILTAIM_WEB_PAGE_DIR  the web build's page folder, shipped in web\ when it holds
#              index.html (default build-web/page)
# Needs: makensis (nsis), zip, x86_64-w64-mingw32-objdump (binutils-mingw-w64-x86-64),
# rsvg-convert (librsvg2-bin) and icotool (icoutils) for the icon.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 3 ] || { echo "usage: tools/package_windows.sh BUILD_DIR DEPS_PREFIX OUT_DIR" >&2; exit 2; }
BUILD=$(cd "$1" && pwd)
DEPS=$(cd "$2" && pwd)
mkdir -p "$3"
OUT=$(cd "$3" && pwd)
VERSION=$(head -n1 "$ROOT/VERSION")
HOST=x86_64-w64-mingw32
OBJDUMP=$HOST-objdump
SYSTEM_DLLS="$ROOT/packaging/windows/system_dlls.txt"
# The compiler's own runtime DLLs, for a program or library that links them dynamically.
RUNTIME_DIRS=(/usr/$HOST/lib /usr/lib/gcc/$HOST/*-posix)
# build_windows_deps.sh keeps the sources it fetched two folders above its prefixes.
SOURCES=$(cd "$DEPS/../.." && pwd)/sources

fail() { echo "package_windows: $*" >&2; exit 1; }
for tool in makensis zip "$OBJDUMP" rsvg-convert icotool; do
  command -v "$tool" >/dev/null ||
    fail "$tool is missing (apt-get install nsis zip binutils-mingw-w64-x86-64 librsvg2-bin icoutils)"
done
EXE="$BUILD/tiltaim.exe"
[ -f "$EXE" ] || fail "$EXE is missing: build the Windows program first (cmake --build $BUILD)"

# One time for every file and PE header, so that the same sources make the same packages: the
# last commit's unless SOURCE_DATE_EPOCH says otherwise (strip writes it into the PE headers).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || stat -c %Y "$ROOT/VERSION")
fi
export SOURCE_DATE_EPOCH

NAME=tiltaim-$VERSION-windows-x64
WORK="$BUILD/package-windows"
STAGE="$WORK/$NAME"
rm -rf "$WORK"
mkdir -p "$STAGE/licences"

# imports PE: the DLLs a program or DLL names in its import table, in lower case.
imports() { "$OBJDUMP" -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'; }
is_system_dll() { grep -qxF "$1" "$SYSTEM_DLLS" || [[ $1 == api-ms-win-* ]]; }
# find_dll NAME: the file of a DLL that is not Windows' own, from the libraries' prefix or the
# compiler's runtime (the names are matched without regard to case, as Windows does).
find_dll() {
  local dir
  for dir in "$DEPS/bin" "${RUNTIME_DIRS[@]}"; do
    [ -d "$dir" ] || continue
    find "$dir" -maxdepth 1 -iname "$1" -print -quit | grep . && return 0
  done
  return 1
}

# The program and, transitively, every DLL it needs that Windows does not have.
cp "$EXE" "$STAGE/"
$HOST-strip "$STAGE/tiltaim.exe"
pending=("$STAGE/tiltaim.exe")
while [ ${#pending[@]} -gt 0 ]; do
  pe=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $(imports "$pe"); do
    is_system_dll "$dll" && continue
    [ -n "$(find "$STAGE" -maxdepth 1 -iname "$dll")" ] && continue
    file=$(find_dll "$dll") ||
      fail "$(basename "$pe") imports $dll, which is neither Windows' own ($SYSTEM_DLLS) nor in $DEPS/bin or the compiler's runtime"
    cp "$file" "$STAGE/"
    $HOST-strip --strip-unneeded "$STAGE/$(basename "$file")"
    pending+=("$STAGE/$(basename "$file")")
  done
done

# The icon of the Start-menu entry, the installer and Apps & features, from the one SVG: the sizes
# Explorer asks for, the largest PNG-compressed as Windows Vista and later read it.
mkdir -p "$WORK/icon"
for size in 16 24 32 48 64 256; do
  rsvg-convert -w $size -h $size -o "$WORK/icon/$size.png" "$ROOT/packaging/linux/tiltaim.svg"
done
icotool -c -o "$STAGE/tiltaim.ico" "$WORK"/icon/{16,24,32,48,64}.png --raw="$WORK/icon/256.png"

# The fonts the Windows build puts beside its program; DejaVu Sans when it puts none.
mkdir -p "$STAGE/fonts"
if [ -d "$BUILD/fonts" ]; then
  cp "$BUILD"/fonts/* "$STAGE/fonts/"
else
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$STAGE/fonts/"
fi

# The phone's page for browsers, which the desktop serves from web\ beside it, when the web build
# made one (as in the Debian package). Its font is DejaVu Sans, whose licence follows.
PAGE=${TILTAIM_WEB_PAGE_DIR:-$ROOT/build-web/page}
if [ -f "$PAGE/index.html" ]; then
  mkdir -p "$STAGE/web"
  find "$PAGE" -maxdepth 1 -type f \( -name '*.html' -o -name '*.js' -o -name '*.wasm' -o -name '*.ttf' \
    -o -name '*.gz' \) -exec cp {} "$STAGE/web/" \;
fi

# The licences: tiltaim's; each library's debian/copyright, from the very source package it was
# built from; the compiler runtime's (libstdc++, libgcc, the mingw-w64 CRT and winpthreads, linked
# into the program) and the fonts', from their Debian packages' copyright files.
cp "$ROOT/packaging/linux/copyright" "$STAGE/licences/tiltaim.txt"
# upstream_licence PACKAGE VERSION TARBALL: for a library built from its upstream tarball alone
# (build_windows_deps.sh says which and why), the copyright lines of its README and its licence
# texts (COPYING, LICENSE).
upstream_licence() {
  local package=$1 version=$2 tarball=$3 dir
  dir="$WORK/upstream-$package"
  mkdir -p "$dir"
  tar -xf "$tarball" -C "$dir" --strip-components=1
  echo "$package $version, built from its upstream source; its copyright holders and licence:"
  echo
  find "$dir" -maxdepth 1 -type f -iname 'README*' -exec grep -h -i 'copyright (c)' {} + |
    sed 's/^[ *#/]*//' | LC_ALL=C sort -u
  find "$dir" -maxdepth 1 -type f \( -iname 'COPYING*' -o -iname 'LICEN[CS]E*' \) | LC_ALL=C sort |
    while read -r text; do echo; cat "$text"; done
  rm -rf "$dir"
}
while read -r package version; do
  case "$package" in '' | '#'*) continue ;; esac
  upstream=${version#*:}
  debian_tar=$(find "$SOURCES" -maxdepth 1 -name "${package}_$upstream.debian.tar.*" -print -quit)
  orig_tar=$(find "$SOURCES" -maxdepth 1 -name "${package}_${upstream%-*}.orig.tar.*" ! -name '*.asc' -print -quit)
  if [ -n "$debian_tar" ]; then
    tar -xOf "$debian_tar" debian/copyright >"$STAGE/licences/$package.txt"
  elif [ -n "$orig_tar" ]; then
    upstream_licence "$package" "$version" "$orig_tar" >"$STAGE/licences/$package.txt"
  else
    fail "no source of $package $version in $SOURCES: run tools/build_windows_deps.sh"
  fi
done <"$ROOT/tools/windows_deps.list"
for doc in gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev fonts-dejavu-core; do
  [ -f "/usr/share/doc/$doc/copyright" ] || fail "/usr/share/doc/$doc/copyright is missing (apt-get install $doc)"
  cp "/usr/share/doc/$doc/copyright" "$STAGE/licences/$doc.txt"
done
# Notepad and the like read these; Windows' own line ends keep them readable everywhere.
sed "s/@VERSION@/$VERSION/g; s/\$/\r/" "$ROOT/packaging/windows/README.txt.in" >"$STAGE/README.txt"

find "$STAGE" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# The zip: one folder, named after the package, with the files in a fixed order.
ZIP="$OUT/$NAME.zip"
rm -f "$ZIP"
(cd "$WORK" && find "$NAME" | LC_ALL=C sort | TZ=UTC zip -q -X -9 "$ZIP" -@)

# The installer's file lists: what it installs, and exactly that again for its uninstaller,
# deepest folders last.
LIST="$WORK/files"
: >"$LIST.install.nsh"
: >"$LIST.uninstall.nsh"
(cd "$STAGE" && find . -type d | LC_ALL=C sort) | while read -r dir; do
  rel=${dir#.}
  rel=${rel#/}
  win=${rel//\//\\}
  echo "SetOutPath \"\$INSTDIR${win:+\\$win}\"" >>"$LIST.install.nsh"
  find "$STAGE/$rel" -maxdepth 1 -type f | LC_ALL=C sort | while read -r file; do
    echo "File \"$file\"" >>"$LIST.install.nsh"
    echo "Delete \"\$INSTDIR${win:+\\$win}\\$(basename "$file")\"" >>"$LIST.uninstall.nsh"
  done
done
echo 'SetOutPath "$INSTDIR"' >>"$LIST.install.nsh"
(cd "$STAGE" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r dir; do
  win=${dir#./}
  echo "RMDir \"\$INSTDIR\\${win//\//\\}\"" >>"$LIST.uninstall.nsh"
done

SETUP="$OUT/tiltaim-$VERSION-setup-x64.exe"
makensis -V2 -NOCD -DVERSION="$VERSION" -DOUTFILE="$SETUP" -DSTAGE_LIST="$LIST" -DICON="$STAGE/tiltaim.ico" \
  -DSIZE_KB="$(du -sk "$STAGE" | cut -f1)" "$ROOT/packaging/windows/tiltaim.nsi" >&2
echo "$ZIP"
echo "$SETUP"

#!/usr/bin/env bash
# Checks the Windows packages that tools/package_windows.sh made:
# - the zip holds the program, every DLL that it or a DLL beside it imports (or the DLL is one of
#   Windows' own, packaging/windows/system_dlls.txt, which Wine has too), fonts, a licence for each
#   library built from tools/windows_deps.list, and README.txt;
# - under Wine, in a fresh prefix, the installer installs silently (/S) with exit code 0: the
#   zip's files are in Program Files\tiltaim and the program runs --help, the Start-menu shortcut
#   and the Apps & features (uninstall) key are there, and netsh was asked for the three firewall
#   rules; a second install over the first succeeds; the uninstaller (/S) then leaves none of them
#   and asks netsh to delete the rules.
# Wine's netsh (8.0) is a stub that takes any command, does nothing and exits 0, so the rules
# themselves cannot be seen: the test checks the commands the installer gave it, which Wine's
# "stub" debug line spells out.
# Usage: tools/test_windows_packages.sh DIST_DIR
# Exit code: 0 passed, 1 failed (or a tool is missing under CI=true), 77 a tool is missing elsewhere.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIST=$(cd "$1" && pwd)
VERSION=$(head -n1 "$ROOT/VERSION")
ZIP="$DIST/tiltaim-$VERSION-windows-x64.zip"
SETUP="$DIST/tiltaim-$VERSION-setup-x64.exe"
OBJDUMP=x86_64-w64-mingw32-objdump

WINE=$(command -v wine64 || command -v wine || true)
missing=()
{ [ -n "$WINE" ] && command -v wineserver >/dev/null; } || missing+=("wine (apt-get install wine64)")
command -v unzip >/dev/null || missing+=("unzip (apt-get install unzip)")
command -v "$OBJDUMP" >/dev/null || missing+=("$OBJDUMP (apt-get install binutils-mingw-w64-x86-64)")
if [ ${#missing[@]} -gt 0 ]; then
  needs=$(printf '%s, ' "${missing[@]}")
  if [ "${CI:-}" = "true" ]; then echo "FAILED: the Windows packages' test needs ${needs%, }"; exit 1; fi
  echo "skipped: the Windows packages' test needs ${needs%, }"
  exit 77
fi
for f in "$ZIP" "$SETUP"; do
  [ -f "$f" ] || { echo "FAILED: $f is missing (./run.sh package makes it)"; exit 1; }
done

WORK=$(mktemp -d)
export WINEPREFIX="$WORK/prefix" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG=-all
# No window is wanted, and none must land on the screen of whoever runs the tests.
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
status=0
check() { # check DESCRIPTION COMMAND...: runs the command, reports and counts a failure
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; status=1; fi
}
# A hung installer ends the test instead of the run; the wait is long, since a loaded machine and
# a first Wine start are slow.
LIMIT_S=600
run_wine() { timeout "$LIMIT_S" "$WINE" "$@"; }

echo "--- the zip"
unzip -q "$ZIP" -d "$WORK/zip"
NAME=tiltaim-$VERSION-windows-x64
UNPACKED="$WORK/zip/$NAME"
check "one folder $NAME in the zip" test "$(ls "$WORK/zip")" = "$NAME"
check "tiltaim.exe, README.txt and fonts in the zip" test -f "$UNPACKED/tiltaim.exe" -a \
  -f "$UNPACKED/README.txt" -a -n "$(ls "$UNPACKED/fonts/"*.ttf 2>/dev/null)"
while read -r package _; do
  case "$package" in '' | '#'*) continue ;; esac
  check "the licence of $package" grep -qi 'copyright' "$UNPACKED/licences/$package.txt"
done <"$ROOT/tools/windows_deps.list"
check "the compiler runtime's licences" test -s "$UNPACKED/licences/mingw-w64-x86-64-dev.txt" -a \
  -s "$UNPACKED/licences/gcc-mingw-w64-x86-64-posix-runtime.txt"

# A fresh prefix, so that what the uninstaller leaves behind is seen.
run_wine wineboot -i >/dev/null 2>&1
SYSTEM32="$WINEPREFIX/drive_c/windows/system32"
for pe in "$UNPACKED"/*.exe "$UNPACKED"/*.dll; do
  for dll in $("$OBJDUMP" -p "$pe" | sed -n 's/^\s*DLL Name: //p'); do
    lower=${dll,,}
    if [ -n "$(find "$UNPACKED" -maxdepth 1 -iname "$dll")" ]; then continue; fi
    if grep -qxF "$lower" "$ROOT/packaging/windows/system_dlls.txt" &&
      [ -n "$(find "$SYSTEM32" -maxdepth 1 -iname "$dll")" ]; then continue; fi
    echo "FAILED: $(basename "$pe") imports $dll, which is neither in the zip nor one of Windows' own"
    status=1
  done
done
echo "ok: checked every DLL that the zip's programs and DLLs import"

echo "--- the installer, silently"
INSTALL_LOG="$WORK/install.log"
code=0
WINEDEBUG=-all,fixme+netsh run_wine "$SETUP" /S 2>"$INSTALL_LOG" || code=$?
# The uninstaller copies itself elsewhere to run; waiting for the prefix's last process covers that.
wineserver -w
check "the installer exits with 0 (it exited with $code)" test "$code" -eq 0
DIR="$WINEPREFIX/drive_c/Program Files/tiltaim"
SHORTCUT="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/tiltaim.lnk"
KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tiltaim'
installed_files() { (cd "$1" && find . -type f | LC_ALL=C sort); }
check "the zip's files and the uninstaller are in Program Files\\tiltaim" \
  test "$( (installed_files "$UNPACKED"; echo ./uninstall.exe) | LC_ALL=C sort)" = "$(installed_files "$DIR" 2>/dev/null)"
check "the installed files are the zip's" diff -r -x uninstall.exe "$UNPACKED" "$DIR"
check "the Start-menu shortcut" test -f "$SHORTCUT"
# A shell link keeps its target and arguments as UTF-16 strings; without the zero bytes they read as text.
shortcut_text=$(tr -d '\0' <"$SHORTCUT" 2>/dev/null || true)
check "the shortcut opens tiltaim.exe desktop" grep -qF 'C:\Program Files\tiltaim\tiltaim.exe' <<<"$shortcut_text"
check "the shortcut gives the argument desktop" grep -qw 'desktop' <<<"$shortcut_text"
uninstall_entry=$(run_wine reg query "$KEY" /v QuietUninstallString 2>/dev/null || true)
check "the uninstall key names the silent uninstaller" grep -q 'uninstall.exe" /S' <<<"$uninstall_entry"
help=$(run_wine "C:\\Program Files\\tiltaim\\tiltaim.exe" --help 2>/dev/null) || help=
check "the installed tiltaim.exe runs --help" grep -q 'desktop' <<<"$help"

# check_netsh LOG VERB NAME [ARG...]: netsh was run with "advfirewall firewall VERB rule
# name=NAME" and each ARG.
check_netsh() {
  local log=$1 verb=$2 name=$3 line arg
  shift 3
  line=$(grep -F "fixme:netsh:wmain stub:" "$log" |
    grep -F "L\"advfirewall\" L\"firewall\" L\"$verb\" L\"rule\" L\"name=$name\"" | tail -1)
  [ -n "$line" ] || return 1
  for arg in "$@"; do grep -qF "L\"$arg\"" <<<"$line" || return 1; done
}
if grep -qF "fixme:netsh:wmain stub:" "$INSTALL_LOG"; then
  program='program=C:\\Program Files\\tiltaim\\tiltaim.exe'
  for rule in "game (UDP 7777)|UDP|7777" "discovery (UDP 47777)|UDP|47777" "browser phones (TCP 7778)|TCP|7778"; do
    IFS='|' read -r name protocol port <<<"$rule"
    check "netsh asked to let in tiltaim $name" check_netsh "$INSTALL_LOG" add "tiltaim $name" \
      dir=in action=allow "protocol=$protocol" "localport=$port" "$program" remoteip=localsubnet
  done
else
  echo "FAILED: Wine's netsh printed no stub line: if it now keeps firewall rules, check them with \"netsh advfirewall firewall show rule\""
  status=1
fi

echo "--- the installer again, over the first (a reinstall, or an upgrade)"
code=0
run_wine "$SETUP" /S 2>/dev/null || code=$?
wineserver -w
check "the second install exits with 0 (it exited with $code)" test "$code" -eq 0
check "one copy of the zip's files in Program Files\\tiltaim" \
  test "$( (installed_files "$UNPACKED"; echo ./uninstall.exe) | LC_ALL=C sort)" = "$(installed_files "$DIR" 2>/dev/null)"

echo "--- the uninstaller, silently"
UNINSTALL_LOG="$WORK/uninstall.log"
code=0
WINEDEBUG=-all,fixme+netsh run_wine "C:\\Program Files\\tiltaim\\uninstall.exe" /S 2>"$UNINSTALL_LOG" || code=$?
wineserver -w
check "the uninstaller exits with 0 (it exited with $code)" test "$code" -eq 0
check "Program Files\\tiltaim is gone" test ! -e "$DIR"
check "the Start-menu shortcut is gone" test ! -e "$SHORTCUT"
key_absent() { ! run_wine reg query "$KEY" >/dev/null 2>&1; }
check "the uninstall key is gone" key_absent
for name in "game (UDP 7777)" "discovery (UDP 47777)" "browser phones (TCP 7778)"; do
  check "netsh asked to delete the rule tiltaim $name" check_netsh "$UNINSTALL_LOG" delete "tiltaim $name"
done

[ $status -eq 0 ] && echo "the Windows packages: all checks passed"
exit $status

#!/usr/bin/env bash
# Checks the Debian package: lintian finds no error, its desktop entry and AppStream metadata
# validate, and it installs with apt into the fresh Debian 12 tree of prepare_debian_root.sh (laid
# over it, so the cached tree stays fresh), where `tiltaim --help` and `--version` run.
# Usage: test_debian_package.sh DEB ROOT. Needs root; the tree must already hold the package's
# dependencies in its apt cache (prepare_debian_root.sh DEB), since this runs without a network.
set -euo pipefail
deb=$(realpath "$1")
base=$2
version=$(cat "$(dirname "$0")/../VERSION")
work=$(mktemp -d)
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "--- lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

echo "--- desktop entry and AppStream metadata"
dpkg-deb -x "$deb" "$work/files"
desktop-file-validate "$work/files/usr/share/applications/tiltaim.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$work/files/usr/share/metainfo/io.github.tiltaim.metainfo.xml" ||
  fail "appstreamcli validate"
zcat "$work/files/usr/share/man/man1/tiltaim.1.gz" | grep -qF 'pairing\-window' ||
  fail "the man page lacks the options of --help"

echo "--- apt install into a fresh Debian 12 tree"
mkdir -p "$work/upper" "$work/overlay" "$work/root"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/overlay" "$work/root"
mounted+=("$work/root")
mount --bind /proc "$work/root/proc"
mounted+=("$work/root/proc")
cp "$deb" "$work/root/tmp/"
chroot "$work/root" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq "/tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt install"; }
chroot "$work/root" tiltaim --help | grep -q '^Usage: tiltaim desktop|phone' ||
  fail "tiltaim --help inside the tree"
got=$(chroot "$work/root" tiltaim --version)
[ "$got" = "tiltaim $version" ] || fail "tiltaim --version says '$got', VERSION says $version"
[ -f "$work/root/usr/share/applications/tiltaim.desktop" ] || fail "no desktop entry installed"
if [ -f "$work/root/usr/share/tiltaim/web/index.html" ]; then
  chroot "$work/root" test -s /usr/share/tiltaim/web/DejaVuSans.ttf ||
    fail "the phone's page has no font: its link to fonts-dejavu-core does not resolve"
fi
echo "PASS: the package installs and runs in Debian 12 ($(stat -c %s "$deb") bytes)"

#!/usr/bin/env bash
# A fresh Debian 12 tree for the package's install test, made once with debootstrap and kept
# outside the clone (TILTAIM_DEBIAN_ROOT, default /var/cache/tiltaim/bookworm-root). Given a .deb,
# also downloads into the tree's apt cache what that package depends on, so the install test itself
# needs no network. Prints the tree's path. Needs root and the Debian archive.
set -euo pipefail
ROOT_DIR=${TILTAIM_DEBIAN_ROOT:-/var/cache/tiltaim/bookworm-root}
MIRROR=${TILTAIM_DEBIAN_MIRROR:-http://deb.debian.org/debian}
deb=${1:-}

if [ ! -f "$ROOT_DIR/.tiltaim-ready" ]; then
  mkdir -p "$(dirname "$ROOT_DIR")"
  partial="$ROOT_DIR.partial"
  rm -rf "$partial"
  debootstrap --variant=minbase bookworm "$partial" "$MIRROR" >&2
  echo "deb $MIRROR bookworm main" >"$partial/etc/apt/sources.list"
  rm -rf "$ROOT_DIR"
  mv "$partial" "$ROOT_DIR"
  touch "$ROOT_DIR/.tiltaim-ready"
fi

if [ -n "$deb" ]; then
  cp "$deb" "$ROOT_DIR/tmp/tiltaim.deb"
  mount --bind /proc "$ROOT_DIR/proc"
  trap 'umount "$ROOT_DIR/proc"' EXIT
  chroot "$ROOT_DIR" sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --download-only /tmp/tiltaim.deb' >&2
  rm -f "$ROOT_DIR/tmp/tiltaim.deb"
fi
echo "$ROOT_DIR"

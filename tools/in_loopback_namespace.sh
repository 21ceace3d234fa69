#!/usr/bin/env bash
# in_loopback_namespace.sh CMD [ARGS...]: runs CMD in a network namespace of its own whose only
# interface is loopback (up), so nothing CMD starts can send a packet off this machine; network
# namespaces that CMD makes itself (the tests' labs, as root) are its own and keep working.
# As root this is `unshare --net`. Otherwise a user namespace maps the caller to root just long
# enough to bring loopback up, and a nested one maps the caller back, so CMD runs as the caller
# (tests that need root skip as they would outside). When no namespace can be made, it says why
# and runs CMD without one.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: tools/in_loopback_namespace.sh CMD [ARGS...]" >&2
  exit 2
fi

ip_program() {
  local candidate
  for candidate in /usr/sbin/ip /sbin/ip /usr/bin/ip /bin/ip; do
    [ -x "$candidate" ] && { echo "$candidate"; return; }
  done
  command -v ip || true
}

# Inside the new namespace: loopback up, then CMD (as the caller again when that was asked).
if [ "${1:-}" = "--inside" ]; then
  shift
  "$(ip_program)" link set lo up
  if [ -n "${TILTAIM_NAMESPACE_CALLER:-}" ]; then
    ids=$TILTAIM_NAMESPACE_CALLER
    unset TILTAIM_NAMESPACE_CALLER
    exec unshare --user --map-user="${ids%:*}" --map-group="${ids#*:}" -- "$@"
  fi
  exec "$@"
fi

if [ -z "$(ip_program)" ]; then
  echo "in_loopback_namespace: the ip program (Debian package iproute2) is missing, so loopback" \
    "cannot be brought up in a namespace; running '$*' WITHOUT one: its traffic is not kept on" \
    "this machine" >&2
  exec "$@"
fi
if [ "$(id -u)" -eq 0 ]; then
  flags=(--net)
else
  flags=(--user --map-root-user --net)
  export TILTAIM_NAMESPACE_CALLER="$(id -u):$(id -g)"
fi
if ! why=$(unshare "${flags[@]}" -- true 2>&1); then
  unset TILTAIM_NAMESPACE_CALLER
  echo "in_loopback_namespace: cannot make a network namespace (unshare ${flags[*]}: ${why:-failed});" \
    "running '$*' WITHOUT one: its traffic is not kept on this machine. Run as root, or allow" \
    "unprivileged user namespaces (sysctl kernel.unprivileged_userns_clone=1)" >&2
  exec "$@"
fi
exec unshare "${flags[@]}" -- bash "$(realpath "$0")" --inside "$@"

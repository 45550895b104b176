#!/usr/bin/env bash
# Driverless discovery needs multicast DNS-SD. So that none of it leaves the machine, this
# script makes its own network namespace with only loopback, and runs in it a private system
# bus, avahi-daemon, an IPP Everywhere printer (ippeveprinter) and, through test-services, a
# private print server; then COMMAND inside all of that. Everything is stopped and the
# namespace removed on every path.
#
#   driverless_test.sh TEST_SERVICES_SCRIPT -- COMMAND [ARGS...]
#
# COMMAND also sees PAGEWELL_DNSSD_PRINTER_NAME and PAGEWELL_DNSSD_PRINTER_LOCATION, the human
# name and location that the printer announces.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../testing/shell/stop_processes.sh"

if [ $# -lt 3 ] || [ "$2" != "--" ]; then
  echo "usage: $0 TEST_SERVICES_SCRIPT -- COMMAND [ARGS...]" >&2
  exit 2
fi
services=$1
shift 2

if [ "$(id -u)" -ne 0 ]; then
  if [ -z "${CI:-}" ]; then
    echo "driverless_test: needs root for a network namespace; skipped" >&2
    exit 77
  fi
  echo "driverless_test: needs root for a network namespace" >&2
  exit 1
fi

ns="pagewell-dnssd-$$"
dir=$(mktemp -d /tmp/pagewell-dnssd.XXXXXX)
chmod 0755 "$dir"
pids=()
ns_made=

cleanup() {
  local status=$?
  local pid
  stop_processes "${pids[@]}"
  # Whatever else still runs in the namespace (a backend left by the print server) goes too.
  if [ -n "$ns_made" ]; then
    for pid in $(ip netns pids "$ns" 2>/dev/null); do
      kill -KILL "$pid" 2>/dev/null || true
    done
    ip netns del "$ns" 2>/dev/null || true
  fi
  rm -rf "$dir"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

in_ns() { ip netns exec "$ns" "$@"; }

# Polls CHECK until it succeeds: gives up when the program PID that should bring it about has
# ended, or after SECONDS (a loaded machine can be slow), showing the programs' logs.
#   wait_for WHAT SECONDS PID CHECK [ARGS...]
wait_for() {
  local what=$1 seconds=$2 pid=$3
  shift 3
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "driverless_test: $what" >&2
      cat "$dir"/*.log >&2 2>/dev/null || true
      exit 1
    fi
    sleep 0.2
  done
}

ip netns add "$ns"
ns_made=yes
in_ns ip link set lo up
in_ns ip link set lo multicast on

# Private system bus.
cat >"$dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
bus_pid=$(in_ns dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid)
pids+=("$bus_pid")
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/system_bus_socket"
wait_for "the private system bus did not start" 60 "$bus_pid" test -S "$dir/system_bus_socket"

cat >"$dir/avahi.conf" <<'EOF'
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[publish]
publish-hinfo=no
publish-workstation=no
EOF
# The daemon keeps its process id file in a folder of its own, over the shared one, in the
# mount namespace that ip netns exec gives it: one in /run (the host's, another run's, or a
# stale one whose number came back) would make it refuse to start.
in_ns sh -c 'mkdir -p /run/avahi-daemon && mount -t tmpfs -o mode=0755 pagewell-avahi /run/avahi-daemon &&
  exec avahi-daemon -f "$1" --no-drop-root --no-chroot --no-rlimits' avahi "$dir/avahi.conf" \
  >"$dir/avahi.log" 2>&1 &
avahi_pid=$!
pids+=("$avahi_pid")
wait_for "avahi-daemon did not start" 60 "$avahi_pid" in_ns avahi-browse -a -t -p

export PAGEWELL_DNSSD_PRINTER_NAME="Studio printer"
export PAGEWELL_DNSSD_PRINTER_LOCATION="Upstairs workspace"
mkdir -p "$dir/spool"
port=$((20000 + RANDOM % 40000))
in_ns ippeveprinter -p "$port" -2 -d "$dir/spool" \
  -f application/pdf,image/pwg-raster,image/jpeg,text/plain \
  -l "$PAGEWELL_DNSSD_PRINTER_LOCATION" "$PAGEWELL_DNSSD_PRINTER_NAME" \
  >"$dir/ippeveprinter.log" 2>&1 &
printer_pid=$!
pids+=("$printer_pid")
announced() { in_ns ippfind -T 1 _ipps._tcp --name "^$PAGEWELL_DNSSD_PRINTER_NAME\$" --print | grep -q .; }
wait_for "the printer did not appear on DNS-SD" 120 "$printer_pid" announced

set +e
in_ns "$services" -- "$@"
status=$?
set -e
exit "$status"

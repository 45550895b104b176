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
  for pid in "${pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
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
for _ in $(seq 50); do
  [ -S "$dir/system_bus_socket" ] && break
  sleep 0.1
done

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
in_ns avahi-daemon -f "$dir/avahi.conf" --no-drop-root --no-chroot --no-rlimits \
  >"$dir/avahi.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  in_ns avahi-browse -a -t -p >/dev/null 2>&1 && break
  sleep 0.1
done

export PAGEWELL_DNSSD_PRINTER_NAME="Studio printer"
export PAGEWELL_DNSSD_PRINTER_LOCATION="Upstairs workspace"
mkdir -p "$dir/spool"
port=$((20000 + RANDOM % 40000))
in_ns ippeveprinter -p "$port" -2 -d "$dir/spool" \
  -f application/pdf,image/pwg-raster,image/jpeg,text/plain \
  -l "$PAGEWELL_DNSSD_PRINTER_LOCATION" "$PAGEWELL_DNSSD_PRINTER_NAME" \
  >"$dir/ippeveprinter.log" 2>&1 &
pids+=($!)
found=
for _ in $(seq 100); do
  if in_ns ippfind -T 1 _ipps._tcp --print 2>/dev/null | grep -q .; then
    found=yes
    break
  fi
  sleep 0.2
done
if [ -z "$found" ]; then
  echo "driverless_test: the printer did not appear on DNS-SD" >&2
  cat "$dir/avahi.log" "$dir/ippeveprinter.log" >&2 || true
  exit 1
fi

set +e
in_ns "$services" -- "$@"
status=$?
set -e
exit "$status"

#!/usr/bin/env bash
# A virtual desktop for one window test: an X server on the given display, a private session bus
# that knows the display (so the desktop portal and its file chooser can start on it), and the
# program. Meant to run as the first process of its own process and mount namespaces, so that
# everything started here (the portal services too) ends with it.
#
#   desktop_box.sh DISPLAY_NUMBER WITH_SESSION_BUS_SCRIPT PROGRAM [ARGS...]
set -euo pipefail
number=$1
with_bus=$2
shift 2

Xvfb ":$number" -screen 0 2600x1700x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 200); do
  [ -S "/tmp/.X11-unix/X$number" ] && break
  sleep 0.05
done
export DISPLAY=":$number"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
exec bash "$with_bus" "$@"

#!/usr/bin/env bash
# A virtual desktop for one window test: an X server on the given display, a private session bus
# that knows the display (so the desktop portal and its file chooser can start on it), and the
# program. Meant to run as the first process of its own process and mount namespaces, so that
# everything started here (the portal services too) ends with it.
#
#   desktop_box.sh DISPLAY_FILE WITH_SESSION_BUS_SCRIPT PROGRAM [ARGS...]
#
# The X server picks a free display number itself; it is written to DISPLAY_FILE once the
# server accepts connections.
set -euo pipefail
display_file=$1
with_bus=$2
shift 2

exec 3>"$display_file.picking"
Xvfb -displayfd 3 -screen 0 2600x1700x24 -nolisten tcp >/dev/null 2>&1 &
exec 3>&-
number=
for _ in $(seq 200); do
  number=$(tr -dc '0-9' <"$display_file.picking")
  [ -n "$number" ] && break
  sleep 0.05
done
[ -n "$number" ] || { echo "desktop_box: the X server did not start" >&2; exit 1; }
echo "$number" >"$display_file"
export DISPLAY=":$number"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
exec bash "$with_bus" "$@"

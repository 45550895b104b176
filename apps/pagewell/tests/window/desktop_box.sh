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

# The box ends by being killed, so the X server never removes its socket file: that file goes into
# a folder of the box's own mount namespace, which goes with it. Clients outside the box reach the
# server by its abstract socket, which needs no file.
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix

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

# The box ends by being killed, so its session bus never removes its socket: the socket goes into
# the test's own folder (removed with it), not into the shared temporary folder as a desktop's
# bus would put it. The bus starts with DISPLAY set, so what it starts (the portal) finds the
# display; with-session-bus then finds this bus and uses it.
folder=$(dirname "$display_file")
cat >"$folder/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$folder</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
# The desktop's portal and its GTK chooser are started on the bus while the program starts: on a
# busy machine their first start can take longer than a test waits for a chooser to appear.
exec dbus-run-session --config-file="$folder/session-bus.conf" -- bash -c '
  for name in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.gtk; do
    (timeout 60 gdbus call --session --dest "$name" --object-path /org/freedesktop/portal/desktop \
      --method org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 &)
  done
  exec bash "$@"' desktop-box "$with_bus" "$@"

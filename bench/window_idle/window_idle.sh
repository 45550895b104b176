#!/usr/bin/env bash
# How much of a core the program takes while a person only looks at it: starts it in a private
# virtual display, lets it settle, then reads its CPU time from /proc over a quiet interval.
#
#   bench/window_idle/window_idle.sh CASE [PROGRAM]
#
# CASE is one of
#   dashboard     the real start against the print server in CUPS_SERVER (run it under
#                 scripts/test-services); two queues are added first so the dashboard has printers
#   loading       the real start against a print server that accepts and never answers, so the
#                 loading screen (its moving bar) stays up
#   scene:NAME    the preview scene NAME
# PROGRAM defaults to build/bin/pagewell; HELPERS (build/bin) is where this benchmark's two helper
# programs are. SETTLE_SECONDS (3) and MEASURE_SECONDS (10) change the intervals; SCREENSHOT=FILE.png
# keeps the display's picture at the end of the measurement.
# Prints one JSON object: the case, the seconds measured and the share of one core.
set -euo pipefail

case_name=${1:?usage: $0 dashboard|loading|scene:NAME [PROGRAM]}
program=${2:-build/bin/pagewell}
settle=${SETTLE_SECONDS:-3}
measure=${MEASURE_SECONDS:-10}
[ -x "$program" ] || { echo "window_idle: $program is not built" >&2; exit 2; }
# The helpers built with it: silent_server and xwd_png.
helpers=${HELPERS:-build/bin}

work=$(mktemp -d /tmp/window-idle.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to the descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp -fbdir "$work" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
display=$(head -n1 "$work/display")
[ -n "$display" ] || { echo "window_idle: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

args=()
case "$case_name" in
  dashboard)
    [ -n "${CUPS_SERVER:-}" ] || { echo "window_idle: dashboard needs CUPS_SERVER (scripts/test-services)" >&2; exit 2; }
    for q in Office_Laser Kitchen_Inkjet; do
      lpadmin -p "$q" -E -v file:///dev/null >/dev/null 2>&1 || true
    done
    lpadmin -d Office_Laser >/dev/null 2>&1 || true
    ;;
  loading)
    # Accepts connections into its backlog and never reads them: every request waits.
    "$helpers/silent_server" >"$work/port" &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
    export CUPS_SERVER="127.0.0.1:$(head -n1 "$work/port")"
    ;;
  scene:*) args=(--scene "${case_name#scene:}") ;;
  *) echo "window_idle: unknown case $case_name" >&2; exit 2 ;;
esac

DISPLAY=":$display" "$program" "${args[@]}" >"$work/program.log" 2>&1 &
program_pid=$!
pids=("$program_pid" "${pids[@]}")

cpu_ticks() {
  # Fields 14 and 15 (user and system time) after the command name, which may hold spaces.
  local stat
  stat=$(cat "/proc/$program_pid/stat")
  stat=${stat##*) }
  awk '{print $12 + $13}' <<<"$stat"
}

sleep "$settle"
kill -0 "$program_pid" 2>/dev/null || { echo "window_idle: the program ended early" >&2; cat "$work/program.log" >&2; exit 1; }
before=$(cpu_ticks)
sleep "$measure"
after=$(cpu_ticks)
if [ -n "${SCREENSHOT:-}" ]; then
  "$helpers/xwd_png" "$work/Xvfb_screen0" "$SCREENSHOT"
fi
hz=$(getconf CLK_TCK)
awk -v c="$case_name" -v s="$measure" -v t=$((after - before)) -v hz="$hz" \
  'BEGIN { printf "{\"case\": \"%s\", \"seconds\": %d, \"cpu_percent\": %.2f}\n", c, s, 100.0 * t / hz / s }'

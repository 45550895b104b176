#!/usr/bin/env bash
# The program's action service end to end: the real program on a virtual display with a
# private session bus, against the private print server of scripts/test-services, called the
# way any other process of the user would call it (gdbus).
#
#   actions_bus_test.sh PAGEWELL WINDOW_SHOT [SHOT_DIR]
#
# SHOT_DIR, when given, keeps the screenshots. Outside test-services the test is skipped
# (status 77), except in CI. Everything it starts is stopped, and its queues removed, on
# every path.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../sdk/testing/shell/stop_processes.sh"

pagewell=$1
window_shot=$2
keep=${3:-}

if [ -z "${PAGEWELL_TEST_SERVICES:-}" ]; then
  echo "actions_bus_test: needs scripts/test-services" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
for tool in dbus-run-session xvfb-run xdotool gdbus jq lpadmin lpstat lp tesseract; do
  if ! command -v "$tool" >/dev/null; then
    echo "actions_bus_test: $tool is missing" >&2
    [ -n "${CI:-}" ] && exit 1
    exit 77
  fi
done

# --- outer part: a private bus and display around the inner part ----------------------------
if [ "${ACTIONS_BUS_TEST_INNER:-}" != 1 ]; then
  export ACTIONS_BUS_TEST_INNER=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$0" "$@"
fi

# --- inner part ------------------------------------------------------------------------------
dir=$(mktemp -d /tmp/pagewell-actions-bus.XXXXXX)
prefix="bus_$$"
ready="${prefix}_ready"
held="${prefix}_held"
pids=()
queues=()

cleanup() {
  local status=$?
  stop_processes "${pids[@]}"
  for q in "${queues[@]}"; do
    lpadmin -x "$q" 2>/dev/null || true
  done
  if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$dir"/*.png "$dir"/*.json "$keep"/ 2>/dev/null || true
  fi
  rm -rf "$dir"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "actions_bus_test: $*" >&2
  exit 1
}

make_queue() {
  lpadmin -p "$1" -E -v "$2" -m drv:///sample.drv/generic.ppd || fail "cannot make queue $1"
  queues+=("$1")
}

# Hexadecimal of the text's bytes, as the resource ids carry it.
hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }

# A method call on the service; prints gdbus's answer.
call() {
  local method=$1
  shift
  timeout 20 gdbus call --session --dest org.pagewell.Pagewell --object-path /org/pagewell/Pagewell \
    --method "org.pagewell.Actions.$method" "$@"
}

# The one string of ListResources' answer (a GVariant text), as plain JSON.
tree() {
  call ListResources | perl -CS -0777 -ne '
    /^\((["\x27])(.*)\1,\)\s*$/s or die "not one string: $_";
    my $s = $2;
    $s =~ s/\\(u([0-9a-fA-F]{4})|.)/defined $2 ? chr(hex $2) : $1 eq "n" ? "\n" : $1 eq "t" ? "\t" : $1/ge;
    print $s;'
}

# A text as a GVariant string literal for gdbus.
literal() { printf "'%s'" "$(printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e "s/'/\\\\'/g")"; }

shot() {
  "$window_shot" "$window" "$dir/$1.png" || fail "no screenshot $1"
}

printer_state() { lpstat -p "$1" 2>/dev/null | head -1; }

make_queue "$ready" file:///dev/null
make_queue "$held" "${PAGEWELL_TEST_HOLD_BACKEND:-pagewell-hold}:/"
echo "A letter for the action service test." >"$dir/letter.txt"
job_line=$(lp -d "$held" -t "Bus test letter" "$dir/letter.txt") || fail "cannot print"
job_id=$(sed -n 's/^request id is \([^ ]*\) .*/\1/p' <<<"$job_line")
[ -n "$job_id" ] || fail "no job id in: $job_line"
# A title whose bytes are not UTF-8, as any client may send one; the window shows it with
# replacement characters and its layout report stays readable JSON.
lp -d "$held" -t "$(printf 'Bad\xff\xfe title')" "$dir/letter.txt" >/dev/null || fail "cannot print the bad title"

VASK_UI_LAYOUT_REPORT="$dir/layout.json" "$pagewell" >"$dir/pagewell.out" 2>"$dir/pagewell.err" &
pids+=($!)

window=$(timeout 20 xdotool search --sync --name '^Pagewell$' | head -1) || fail "the window did not appear"

# The service answers once the window runs; the tree holds the test's printers and job once the
# first refresh is in.
listed=
for _ in $(seq 100); do
  if json=$(tree 2>/dev/null) &&
    jq -e --arg a "pagewell.printer.$(hex "$ready")" --arg b "pagewell.printer.$(hex "$held")" \
      '.[0].children | map(.id) | index($a) != null and index($b) != null' <<<"$json" >/dev/null; then
    listed=yes
    break
  fi
  sleep 0.1
done
[ -n "$listed" ] || fail "ListResources never showed the test queues: ${json:-no answer}; $(cat "$dir/pagewell.err")"
echo "$json" >"$dir/tree-before.json"

# The dashboard with its eight actions, the test's printers and job as its children, the
# dashboard's controls after it.
jq -e '.[0].id == "pagewell.dashboard" and (.[0].actions | length) == 8' <<<"$json" >/dev/null ||
  fail "no dashboard resource: $json"
jq -e --arg id "pagewell.job.$(hex "$job_id")" \
  '.[0].children[] | select(.id == $id) | .kind == "pagewell.job" and .title == "Bus test letter"
     and (.actions | map(.name) | index("cancel") != null)' <<<"$json" >/dev/null ||
  fail "the test job $job_id is not listed: $json"
jq -e --arg id "pagewell.printer.$(hex "$ready")" --arg q "$ready" \
  '.[0].children[] | select(.id == $id) | .actions[] | select(.name == "toggle-enabled")
     | .title == "Pause printer" and .payload == ("\"pause\\u0000" + $q + "\"")' <<<"$json" >/dev/null ||
  fail "the ready queue does not offer to pause: $json"
jq -e '[.[1:][] | .kind] | length > 0 and all(. == "vask.control" or . == "vask.control.segmented")' \
  <<<"$json" >/dev/null || fail "no control resources after the dashboard: $json"
jq -e '.[1:] | map(.id) | index("vask.control:pagewell.queue") != null' <<<"$json" >/dev/null ||
  fail "the dashboard's queue button is not listed: $json"

shot dashboard

# Invoke: the dashboard's "open-queue" action; the answer comes after the screen was rebuilt and
# drawn, so the next screenshot shows the queue.
answer=$(call Invoke pagewell.dashboard open-queue '')
[ "$answer" = "('handled', '')" ] || fail "open-queue answered $answer"
shot queue
jq -e '.widgets | map(.label) | index("Bad\ufffd\ufffd title") != null' "$dir/layout.json" >/dev/null ||
  fail "the queue's layout report does not show the bad title replaced: $(head -c 2000 "$dir/layout.json")"
cmp -s "$dir/dashboard.png" "$dir/queue.png" && fail "the screenshot did not change after open-queue"
text=$(OMP_THREAD_LIMIT=1 tesseract "$dir/queue.png" stdout 2>/dev/null)
grep -q "Print queue" <<<"$text" || fail "the screenshot does not show the queue: $text"
grep -q "Bus test letter" <<<"$text" || fail "the queue does not show the test job: $text"
after=$(tree)
echo "$after" >"$dir/tree-after.json"
jq -e '.[1:] | map(.id) | index("vask.control:pagewell.queue") == null' <<<"$after" >/dev/null ||
  fail "the tree read after the answer still holds the dashboard's controls"

# Bad payloads get their failure texts and change nothing.
ready_before=$(printer_state "$ready")
held_before=$(printer_state "$held")
controls_before=$(tree | jq -c '[.[1:][] | .id]')
answer=$(call InvokeOperation 1 pagewell.operation "$(literal "not json")")
[[ "$answer" =~ ^\(\'failed\',\ [\'\"]invalid\ Pagewell\ operation:\  ]] || fail "a payload that is not JSON answered $answer"
answer=$(call InvokeOperation 1 pagewell.operation "$(literal "\"pause\\u0000\"")")
[ "$answer" = "('failed', 'Pagewell resource is no longer available')" ] || fail "an empty name answered $answer"
answer=$(call InvokeOperation 1 pagewell.operation "$(literal "\"$(head -c 66560 /dev/zero | tr '\0' a)\"")")
[[ "$answer" == "('failed', 'the payload is too long: 66562 bytes, at most 65536 are accepted')" ]] ||
  fail "a 65 KiB payload answered $answer"
deep=$(printf '[%.0s' $(seq 33))$(printf ']%.0s' $(seq 33))
answer=$(call InvokeOperation 1 pagewell.operation "$(literal "$deep")")
[ "$answer" = "('failed', 'the payload is nested too deeply: more than 32 levels of arrays and objects')" ] ||
  fail "a 33-deep payload answered $answer"
answer=$(call Invoke pagewell.dashboard no-such-action '')
[ "$answer" = "('failed', 'no such action')" ] || fail "an unknown action answered $answer"
answer=$(call Invoke pagewell.nothing open-queue '')
[ "$answer" = "('failed', 'no such resource')" ] || fail "an unknown resource answered $answer"
sleep 0.5
[ "$(printer_state "$ready")" = "$ready_before" ] || fail "a refused call changed a queue: $(printer_state "$ready")"
[ "$(printer_state "$held")" = "$held_before" ] || fail "a refused call changed a queue: $(printer_state "$held")"
[ "$(tree | jq -c '[.[1:][] | .id]')" = "$controls_before" ] || fail "a refused call changed the screen"
kill -0 "${pids[0]}" 2>/dev/null || fail "the window went away: $(cat "$dir/pagewell.err")"

# A control's action goes through the control itself: the queue screen's back button.
answer=$(call Invoke vask.control:pagewell.back invoke '')
[ "$answer" = "('handled', '')" ] || fail "the back button answered $answer"
tree | jq -e '.[1:] | map(.id) | index("vask.control:pagewell.queue") != null' >/dev/null ||
  fail "the back button did not bring the dashboard back"
shot back

# InvokeOperation: "pause" with a queue name pauses that queue on the print server.
case "$(printer_state "$ready")" in
  *disabled*) fail "the ready queue is paused before the test" ;;
esac
answer=$(call InvokeOperation 1 pagewell.operation "$(literal "\"pause\\u0000$ready\"")")
[ "$answer" = "('handled', '')" ] || fail "pause answered $answer"
paused=
for _ in $(seq 100); do
  case "$(printer_state "$ready")" in
    *disabled*) paused=yes; break ;;
  esac
  sleep 0.1
done
[ -n "$paused" ] || fail "the queue was not paused: $(printer_state "$ready")"

# A second copy finds the name taken: it runs without the service and says so once.
"$pagewell" --frames 2 >/dev/null 2>"$dir/second.err" || fail "a second copy failed: $(cat "$dir/second.err")"
[ "$(grep -c 'The action service is off' "$dir/second.err")" = 1 ] &&
  grep -q 'org.pagewell.Pagewell is already owned' "$dir/second.err" ||
  fail "a second copy did not say once that the name is taken: $(cat "$dir/second.err")"

# Without a session bus (none named, or one that cannot be reached) the window works and says
# so once.
for bus in unset unix:path=/nonexistent/pagewell-bus; do
  if [ "$bus" = unset ]; then
    env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR "$pagewell" --frames 2 --screenshot "$dir/nobus.png" \
      >/dev/null 2>"$dir/nobus.err" || fail "no bus: $(cat "$dir/nobus.err")"
  else
    DBUS_SESSION_BUS_ADDRESS=$bus "$pagewell" --frames 2 --screenshot "$dir/nobus.png" \
      >/dev/null 2>"$dir/nobus.err" || fail "unreachable bus: $(cat "$dir/nobus.err")"
  fi
  [ -s "$dir/nobus.png" ] || fail "no frame drawn without a bus ($bus)"
  [ "$(wc -l <"$dir/nobus.err")" = 1 ] && grep -q '^The action service is off: ' "$dir/nobus.err" ||
    fail "without a bus ($bus) the program said: $(cat "$dir/nobus.err")"
  rm -f "$dir/nobus.png"
done

grep -q 'The action service is off' "$dir/pagewell.err" && fail "the first copy reported: $(cat "$dir/pagewell.err")"

# A preview scene exports the service too; its operations act on the scene's own state.
kill -TERM "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
"$pagewell" --scene queue >/dev/null 2>"$dir/scene.err" &
pids+=($!)
scene=
for _ in $(seq 100); do
  if scene=$(tree 2>/dev/null); then break; fi
  sleep 0.1
done
jq -e '.[0].id == "pagewell.dashboard" and (.[1:] | map(.id) | index("vask.control:pagewell.back") != null)' \
  <<<"$scene" >/dev/null || fail "the queue scene does not list its tree: ${scene:-no answer}; $(cat "$dir/scene.err")"
answer=$(call Invoke pagewell.dashboard open-history '')
[ "$answer" = "('handled', '')" ] || fail "open-history in the scene answered $answer"

# A segmented control's "select" without an index picks its first segment: the same picture as
# an explicit index 0, another than the scene's own choice.
kill -TERM "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
"$pagewell" --scene scan >/dev/null 2>"$dir/scan.err" &
pids+=($!)
for _ in $(seq 100); do
  tree 2>/dev/null | jq -e '.[1:] | map(.id) | index("vask.control:pagewell.scan.resolution.select") != null' \
    >/dev/null 2>&1 && break
  sleep 0.1
done
window=$(timeout 20 xdotool search --sync --name '^Pagewell$' | head -1) || fail "the scan scene did not appear"
resolution=vask.control:pagewell.scan.resolution.select
shot scan-own
answer=$(call Invoke "$resolution" select '{}')
[ "$answer" = "('handled', '')" ] || fail "select without an index answered $answer"
shot scan-no-index
answer=$(call Invoke "$resolution" select '{"index": 1}')
[ "$answer" = "('handled', '')" ] || fail "select 1 answered $answer"
answer=$(call Invoke "$resolution" select '{"index": 0}')
[ "$answer" = "('handled', '')" ] || fail "select 0 answered $answer"
shot scan-first
cmp -s "$dir/scan-no-index.png" "$dir/scan-first.png" || fail "select without an index did not pick the first segment"
cmp -s "$dir/scan-own.png" "$dir/scan-first.png" && fail "the scene's own choice looks like the first segment"
answer=$(call Invoke "$resolution" select '{"index": 3}')
[[ "$answer" == "('failed', "* ]] || fail "an index past the segments answered $answer"
echo "actions_bus_test: passed"

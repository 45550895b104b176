# Shell helpers that the test scripts share; source this file, do not run it.

# Stops the given processes: asks each to end, gives each up to five seconds, then kills it, and
# reaps those that are this shell's own children. Safe to call with no processes, or with ones
# that have already ended.
#   stop_processes PID...
stop_processes() {
  local pid
  for pid in "$@"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "$@"; do
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

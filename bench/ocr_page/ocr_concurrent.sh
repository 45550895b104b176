#!/usr/bin/env bash
# ocr_concurrent.sh OCR_PAGE N IMAGE LANGCODE
# Starts N runs of the ocr_page command on IMAGE at the same moment, as several scans recognised
# side by side, and prints each run's stage times (or its failure), then the batch's wall time.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 OCR_PAGE N IMAGE LANGCODE" >&2
  exit 2
fi
ocr_page=$1 n=$2 image=$3 lang=$4
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

start=$(date +%s%N)
pids=()
for i in $(seq "$n"); do
  "$ocr_page" "$image" "$lang" > "$out/$i.json" 2> "$out/$i.err" &
  pids+=($!)
done
failed=0
for i in $(seq "$n"); do
  if ! wait "${pids[$((i - 1))]}"; then failed=$((failed + 1)); fi
done
end=$(date +%s%N)

for i in $(seq "$n"); do
  if [ -s "$out/$i.json" ]; then
    # Everything but the recognised text.
    sed -e 's/,"text":.*}$/}/' "$out/$i.json"
  else
    echo "{\"failed\":\"$(tr -d '"\n' < "$out/$i.err")\"}"
  fi
done
echo "{\"runs\":$n,\"failed\":$failed,\"wall_ms\":$(( (end - start) / 1000000 )),\"loadavg\":\"$(cut -d' ' -f1-3 /proc/loadavg)\"}"

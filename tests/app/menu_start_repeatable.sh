#!/usr/bin/env bash
# A run started from the menu at a fixed frame time is repeatable, although the city is loaded in
# the background while frames go on (the navigation mesh is baked on worker threads, for however
# long the machine takes): two runs with the same seed end in the same state hash, and so does the
# replay of one's recorded input.
set -euo pipefail
taxi=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() {
  local name=$1
  shift
  rm -rf "$dir/data"; mkdir -p "$dir/data"
  "$taxi" --headless --seconds 12 --fixed-dt 0.02 --seed 2 --data-dir "$dir/data" --print-hash "$@" \
    > "$dir/$name.log" 2>&1 || { cat "$dir/$name.log"; exit 1; }
  grep -E '^state-hash [0-9a-f]{16}$' "$dir/$name.log"
}
first=$(run first --autopilot)
# The city ran: the bot's line at quit comes from the city, not the menu.
grep -q "Autopilot: after 12 s" "$dir/first.log" || { echo "the city never started"; cat "$dir/first.log"; exit 1; }
second=$(run second --autopilot --record-input "$dir/run.input")
[ "$first" = "$second" ] || { echo "same seed, different ends: $first / $second"; exit 1; }
grep -qE '^[0-9]+ touch-down ' "$dir/run.input" || { echo "the start button's touch is not in the recording"; exit 1; }
replayed=$(run replayed --replay-input "$dir/run.input")
[ "$replayed" = "$first" ] || { echo "replay ended elsewhere: $first / $replayed"; exit 1; }
echo "menu start repeatable: ok ($first)"
